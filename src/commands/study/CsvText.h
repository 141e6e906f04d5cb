// CSV as the study writes it: a header row, fields separated by commas, a field quoted only where
// it holds a comma, a quote or a line end, LF line ends.
#pragma once

#include <string>
#include <vector>

namespace qelt::study {

std::string csvLine(const std::vector<std::string>& fields);
std::string csvTable(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows);
// The fields of one line that csvLine wrote.
std::vector<std::string> csvFields(const std::string& line);

}  // namespace qelt::study
