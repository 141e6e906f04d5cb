// "schakels.tmp": loadSectionTable. The first line of the input is the section count (the count
// of "schakels.sec": 0 or more).
#include <climits>

#include "FuzzInput.h"
#include "network/RoadNetwork.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto sectionCount = input.takeWholeNumber(0, INT_MAX);
  if (!sectionCount) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  if (!files.empty()) dir.write("schakels.tmp", files[0]);

  fuzz::readsOrFails([&] {
    const auto sections =
        loadSectionTable(dir.path() + "schakels.tmp", static_cast<int>(*sectionCount));
    fuzz::check(sections.size() == static_cast<std::size_t>(*sectionCount) + 1,
                "the table does not hold the sections asked for");
  });
  return 0;
}
