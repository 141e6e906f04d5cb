// Message files ("wfS.xy", "sorts" and the sort's chunks): readMessageRecord until the file is at
// end or a read fails. Every record read is written again and must read back as nearly the same
// (its whole numbers exactly, where they have at most the seven digits of the number form).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "messages/MessageRecord.h"
#include "shell/DataWriter.h"

using namespace qelt;

namespace {

bool isNearlyEqual(double read, double written) {
  return std::fabs(read - written) <= 1e-6 * std::fabs(written) || std::fabs(read) < 1e-37;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"wfs.xy"}, files);

  std::vector<MessageRecord> records;
  fuzz::readsOrFails([&] {
    DataReader file(dir.path() + "wfs.xy");
    while (!file.atEnd()) records.push_back(readMessageRecord(file));
  });
  if (records.empty()) return 0;
  fuzz::mustRead(
      [&] {
        DataWriter out(dir.path() + "written");
        for (const MessageRecord& record : records) writeMessageRecord(out, record);
        out.close();
        DataReader in(dir.path() + "written");
        for (const MessageRecord& record : records) {
          const MessageRecord back = readMessageRecord(in);
          const bool exact =
              std::abs(record.vehicle) <= maxExactCount && std::abs(record.speed) <= maxExactCount;
          fuzz::check((!exact || (back.vehicle == record.vehicle && back.speed == record.speed)) &&
                          isNearlyEqual(back.time, record.time) &&
                          isNearlyEqual(back.x, record.x) && isNearlyEqual(back.y, record.y),
                      "a message record reads back as another");
        }
      },
      "a message record written does not read back");
  return 0;
}
