// The data reader on any file: the first line of the input names the reads to make, in turn
// ("n" number, "i" integer, "l" long, "t" text; other characters are ignored), and they repeat
// over the rest of the input, the file, until it is at end or a read fails. Every number read
// is then written in the suite's number form and must read back as nearly the same number.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "shell/DataReader.h"
#include "shell/NumberForm.h"

using namespace qelt;

namespace {

// Seven significant digits, and the float nearest to them.
bool isNearlyEqual(double read, double written) {
  return std::fabs(read - written) <= 1e-6 * std::fabs(written) || std::fabs(read) < 1e-37;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  std::string reads;
  for (char c : input.takeLine().value_or("n")) {
    if (c == 'n' || c == 'i' || c == 'l' || c == 't') reads += c;
  }
  if (reads.empty()) reads = "n";
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  if (!files.empty()) dir.write("data", files[0]);

  std::vector<double> numbers;
  fuzz::readsOrFails([&] {
    DataReader reader(dir.path() + "data");
    // Every read takes at least one character or fails, so the file bounds the reads.
    for (std::size_t n = 0; !reader.atEnd(); ++n) {
      switch (reads[n % reads.size()]) {
        case 'n': {
          const float value = reader.readNumber();
          fuzz::check(std::isfinite(value), "a number read is not finite");
          numbers.push_back(value);
          break;
        }
        case 'i':
          numbers.push_back(reader.readInteger());
          break;
        case 'l':
          numbers.push_back(reader.readLong());
          break;
        default: {
          const std::string text = reader.readText();
          fuzz::check(text.find_first_of("\r\n") == std::string::npos,
                      "a text read holds a line end");
        }
      }
    }
  });
  if (numbers.empty()) return 0;

  std::string written;
  for (double number : numbers) written += formatNumber(number) + "\r\n";
  dir.write("written", written);
  fuzz::mustRead(
      [&] {
        DataReader reader(dir.path() + "written");
        for (double number : numbers) {
          const float value = reader.readNumber();
          fuzz::check(isNearlyEqual(value, number), "a number written reads back as another");
        }
        fuzz::check(reader.atEnd(), "the numbers written read back as more numbers");
      },
      "a number written does not read back");
  return 0;
}
