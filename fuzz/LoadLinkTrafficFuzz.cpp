// "tijdflow" / "tijdflow.sec": loadLinkTraffic, and loadSectionTraffic with its count check. The
// first line of the input is the count of "schakels.sec" (0 or more); then the file.
#include <climits>

#include "FuzzInput.h"
#include "messages/SectionTravelTimes.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto sectionLinkCount = input.takeWholeNumber(0, INT_MAX);
  if (!sectionLinkCount) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"tijdflow"}, files);
  dir.writeFiles({"tijdflow.sec"}, files);

  fuzz::readsOrFails([&] {
    const auto traffic = loadLinkTraffic(dir.path() + "tijdflow");
    fuzz::check(!traffic.empty(), "loadLinkTraffic returned no link 0");
  });
  fuzz::readsOrFails([&] {
    const auto traffic = loadSectionTraffic(dir.path(), static_cast<int>(*sectionLinkCount));
    fuzz::check(traffic.size() == static_cast<std::size_t>(*sectionLinkCount) + 1,
                "loadSectionTraffic returned another count");
  });
  return 0;
}
