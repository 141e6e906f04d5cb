/*
 * Turns fields into CSV text and back: csvTable joins lines made by csvLine, and csvFields undoes
 * the quoting that csvLine applies.
 */
#include "commands/study/CsvText.h"

namespace qelt::study {

std::string csvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line += '"';
    for (char c : field) {
      // A quote inside a quoted field is doubled, so 5" becomes "5""" in the line.
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line + "\n";
}

std::string csvTable(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows) {
  std::string table = csvLine(header);
  for (const auto& row : rows) table += csvLine(row);
  return table;
}

std::vector<std::string> csvFields(const std::string& line) {
  // Starting with one field makes an empty line give one empty field, and a trailing comma gives
  // an empty last one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\n') {
      // Outside quotes the line end is dropped; inside them it belongs to the field.
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace qelt::study
