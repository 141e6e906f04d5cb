// The result files as CSV tables: a header row naming each column with its unit, then one row
// per record, CR LF line ends (RFC 4180).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/export/ResultFiles.h"

namespace qelt {

// The rows of one CSV file as they are added, fields separated by commas. Numbers are written in
// the shortest form that reads back as the same single-precision value, so a value equals the
// source's within the number form of the data files.
class CsvText {
 public:
  explicit CsvText(const std::vector<std::string_view>& header);
  CsvText& add(float value);
  CsvText& add(int value);
  CsvText& add(std::string_view text);  // a text without commas, quotes or line ends
  CsvText& addEmpty();
  void endRow();

  int rowCount() const { return rows_; }
  const std::string& text() const { return text_; }

 private:
  void separate();
  std::string text_;
  bool rowStarted_ = false;
  int rows_ = 0;
};

// One file the export wrote: its name in the output directory, and what it holds.
struct ExportedFile {
  std::string name;
  std::string what;
};

// The label of the speed class a speed falls in, in km/h ("<=10", "10-20", ..., ">100").
std::string speedClassLabel(float speedKmh);

// Writes the CSV tables of what `files` holds into `outDir` (ending with "/"): "nodes.csv" and
// "links.csv" (with the assignment's flow, travel time and flow/capacity where "tijdflow" is
// there), "section-nodes.csv" and "section-links.csv" (with "tijdflow.sec", the message density
// where "transmit" allows it and "thrtable.out"), "messages.csv" ("wfS.xy") and
// "sorted-messages.csv" ("sorts"). Returns the files written, in that order.
std::vector<ExportedFile> writeCsvTables(const ResultFiles& files, const std::string& outDir);

}  // namespace qelt
