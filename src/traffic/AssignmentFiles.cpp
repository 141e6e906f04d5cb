// Writing the assignment's result files.
#include "traffic/AssignmentFiles.h"

#include <cassert>
#include <cstring>

namespace qelt {

// Turns route trees, flows and times into the text of the result files. The caller works out one
// field width from the node count and passes it with each tree to appendRouteTreeLine, which
// extends the caller's string. Flows go to a writer that the caller opens and closes, whereas the
// two functions taking a path open, fill and close their own file. Index 0 of the arrays is a
// placeholder, so output starts at index 1.
std::string routeTreeFileName(int treeNumber) {
  return "BN." + std::to_string(treeNumber);
}

int routeTreeFieldWidth(int nodeCount) {
  int digits = 1;
  for (int rest = nodeCount; rest >= 10; rest /= 10) ++digits;
  return digits < 3 ? 3 : digits;
}

namespace {

// The fields "  0 " to "999 " of the three-digit width, ready to copy.
struct ThreeDigitFields {
  char text[1000][4];
  ThreeDigitFields() {
    for (int value = 0; value < 1000; ++value) {
      char* field = text[value];
      field[0] = value >= 100 ? static_cast<char>('0' + value / 100) : ' ';
      field[1] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
      field[2] = static_cast<char>('0' + value % 10);
      field[3] = ' ';
    }
  }
};

}  // namespace

// The tree's pred must hold at least its entry 0: the size is unsigned, so an empty vector would
// wrap in the subtraction.
void appendRouteTreeLine(const RouteTree& tree, int width, std::string& line) {
  static const ThreeDigitFields threeDigitFields;
  const std::size_t start = line.size();
  const std::size_t fieldCount = tree.pred.size() - 1;
  const auto fieldSize = static_cast<std::size_t>(width) + 1;
  // Blanks are laid down first, so the digit loop below need not write padding or the separator.
  line.resize(start + fieldCount * fieldSize, ' ');
  char* field = line.data() + start;
  for (std::size_t j = 1; j <= fieldCount; ++j, field += fieldSize) {
    int value = tree.pred[j];
    assert(value >= 0);
    if (width == 3 && value < 1000) {
      std::memcpy(field, threeDigitFields.text[value], 4);
      continue;
    }
    // Digits go in from the right: 57 at width 4 puts 7 at offset 3 and 5 at offset 2. The
    // do-while still writes one digit for 0.
    char* digit = field + width - 1;
    do {
      *digit-- = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
  }
}

void writeFlows(DataWriter& file, std::span<const float> flows) {
  for (std::size_t i = 1; i < flows.size(); ++i) file.writeNumber(flows[i]);
}

void writeDelayFile(const std::string& path, std::span<const float> times) {
  DataWriter file(path);
  const std::size_t linkCount = times.size() - 1;
  file.writeNumber(static_cast<double>(linkCount));
  for (std::size_t i = 1; i <= linkCount; ++i) {
    file.writeNumber(static_cast<double>(i), Separator::zone);
    file.writeNumber(times[i]);
  }
  file.close();
}

void writeTijdflowFile(const std::string& path, const AssignmentNetwork& network,
                       std::span<const float> times, std::span<const float> flows) {
  DataWriter file(path);
  file.writeNumber(network.linkCount);
  for (int i = 1; i <= network.linkCount; ++i) {
    file.writeNumber(network.from[i], Separator::zone);
    file.writeNumber(network.to[i], Separator::zone);
    file.writeNumber(times[i], Separator::zone);
    file.writeNumber(flows[i]);
  }
  file.close();
}

}  // namespace qelt
