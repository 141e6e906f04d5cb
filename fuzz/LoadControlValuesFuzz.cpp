// "stuur.var": loadControlValues.
#include "FuzzInput.h"
#include "network/RoadNetwork.h"

using namespace qelt;

// The directory lasts across inputs, so clear comes first: empty input writes no file, and an old
// "stuur.var" would otherwise be read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  if (!files.empty()) dir.write("stuur.var", files[0]);
  fuzz::readsOrFails([&] { loadControlValues(dir.path() + "stuur.var"); });
  return 0;
}
