// "transmit": readTransmitRecords, and writeTransmitRecord on what it read. The first line of
// the input is the record to replace (1..4); then the file. The file written must read back
// whole, with the replaced record and the others as they were (to seven digits).
#include <cmath>

#include "FuzzInput.h"
#include "messages/TransmissionParams.h"

using namespace qelt;

namespace {

bool isNearlyEqual(float read, float written) {
  return std::fabs(read - written) <= 1e-6f * std::fabs(written) || std::fabs(read) < 1e-37f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto recordNumber = input.takeWholeNumber(1, transmitRecordCount);
  if (!recordNumber) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"transmit"}, files);

  TransmitRecords records{};
  if (!fuzz::readsOrFails([&] { records = readTransmitRecords(dir.path()); })) return 0;
  // The replacing record: the record before it, as a message program writes what it read.
  const std::size_t replaced = static_cast<std::size_t>(*recordNumber - 1);
  records[replaced] = records[(replaced + 3) % 4];
  fuzz::mustRead(
      [&] {
        writeTransmitRecord(dir.path(), static_cast<int>(*recordNumber), records[replaced][0],
                            records[replaced][1], records[replaced][2]);
        const TransmitRecords readBack = readTransmitRecords(dir.path());
        for (std::size_t r = 0; r < records.size(); ++r)
          for (std::size_t v = 0; v < 3; ++v)
            fuzz::check(isNearlyEqual(readBack[r][v], records[r][v]),
                        "a value of \"transmit\" reads back as another");
      },
      "\"transmit\" does not read back whole");
  return 0;
}
