// netsel's list: buildNetworkList on "variant" and "filebib" (the two files of the input), then
// every entry of the list and the current one.
#include "FuzzInput.h"
#include "network/SelectionList.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(2);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"variant", "filebib"}, files);

  SelectionList list;
  if (!fuzz::readsOrFails(
          [&] { list = buildNetworkList(dir.path() + "variant", dir.path() + "filebib"); }))
    return 0;
  for (int number = 1; number <= list.totalCount(); ++number) {
    const NetworkEntry entry = list.entry(number);
    fuzz::check(number <= list.knownCount() || entry.name.size() <= 8,
                "a candidate's name is longer than eight characters");
  }
  fuzz::readsOrFails([&] { list.currentEntry(); });
  return 0;
}
