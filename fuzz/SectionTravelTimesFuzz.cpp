// The sectioned travel times: buildSectionTravelTimes on "tijdflow", "schakels.sec" (of which it
// reads the count) and "schakels.tmp", the three files of the input. What it writes must read
// back with the count of "schakels.sec".
#include "FuzzInput.h"
#include "messages/SectionTravelTimes.h"
#include "shell/DataReader.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(3);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"tijdflow", "schakels.sec", "schakels.tmp"}, files);

  if (!fuzz::readsOrFails([&] { buildSectionTravelTimes(dir.path()); })) return 0;
  fuzz::mustRead(
      [&] {
        DataReader sectioned(dir.path() + "schakels.sec");
        const int count = nearestInteger(sectioned.readNumber());
        loadSectionTraffic(dir.path(), count);
      },
      "\"tijdflow.sec\" does not read back");
  return 0;
}
