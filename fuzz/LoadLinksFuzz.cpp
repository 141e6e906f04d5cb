// "schakels" / "schakels.sec": loadLinks in both value forms. The first line of the input is the
// node count the links are checked against (a count of "knopen": 0 or more).
#include <climits>
#include <cmath>

#include "FuzzInput.h"
#include "network/RoadNetwork.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto nodeCount = input.takeWholeNumber(0, INT_MAX);
  if (!nodeCount) return -1;
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  if (!files.empty()) dir.write("schakels", files[0]);
  const std::string path = dir.path() + "schakels";

  for (const ValueForm form : {ValueForm::real, ValueForm::integer16}) {
    fuzz::readsOrFails([&] {
      const std::vector<Link> links = loadLinks(path, static_cast<int>(*nodeCount), form);
      fuzz::check(!links.empty(), "loadLinks returned no link 0");
      for (std::size_t l = 1; l < links.size(); ++l) {
        fuzz::check(links[l].from >= 1 && links[l].from <= *nodeCount && links[l].to >= 1 &&
                        links[l].to <= *nodeCount,
                    "a link end is not a node");
        if (form == ValueForm::integer16)
          fuzz::check(links[l].capacity == std::nearbyint(links[l].capacity),
                      "a 16-bit capacity is not whole");
      }
    });
  }
  return 0;
}
