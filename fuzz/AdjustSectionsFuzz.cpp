// The section-length adjustment: adjustSections on "knopen" and "schakels". The first line of the
// input is the section length in km; then the two files. A finished adjustment leaves a
// sectioned network and a section table that read back with its counts, and no scratch file.
// The work grows with the sections asked for (a link of 1000 km in sections of 1 m is a
// million sections): inputs asking for more than a few thousand are skipped.
#include <charconv>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "network/AdjustSections.h"
#include "network/RoadNetwork.h"

using namespace qelt;

namespace {

constexpr long long mostSections = 5000;

// The sections adjustSections will make, as it counts them; 0 when the network does not load
// (the adjustment then fails too).
long long sectionsAskedFor(const std::string& workDir, float sectionLengthKm) {
  long long total = 0;
  try {
    const RoadNetwork network = loadRoadNetwork(workDir, ValueForm::real);
    for (int l = 1; l <= network.linkCount(); ++l) {
      const float sections = network.links[l].lengthKm / sectionLengthKm;
      if (sections > 1.0e6f) break;  // adjustSections refuses this link and stops
      if (sections > mostSections) return mostSections + 1;
      const int n = nearestInteger(sections);
      total += n == 0 ? 1 : std::max(n, 0);
    }
  } catch (const FatalError&) {
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string lengthText(input.takeLine().value_or(""));
  float sectionLengthKm = 0;
  const auto [end, error] =
      std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), sectionLengthKm);
  if (error != std::errc() || end != lengthText.data() + lengthText.size()) return -1;
  const auto files = input.takeFiles(2);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"knopen", "schakels"}, files);
  if (sectionLengthKm > 0 && sectionsAskedFor(dir.path(), sectionLengthKm) > mostSections)
    return -1;

  SectionSummary summary;
  if (!fuzz::readsOrFails([&] { summary = adjustSections(dir.path(), sectionLengthKm); })) return 0;
  fuzz::check(!fuzz::exists(dir.path() + "knopen.tmp"), "the node scratch file is left");
  fuzz::mustRead(
      [&] {
        const RoadNetwork sectioned = loadSectionedNetwork(dir.path(), ValueForm::real);
        fuzz::check(sectioned.nodeCount() == summary.nodeCount &&
                        sectioned.linkCount() == summary.sectionCount,
                    "the sectioned network reads back with other counts");
        loadSectionTable(dir.path() + "schakels.tmp", summary.sectionCount);
      },
      "the sectioned network does not read back");
  return 0;
}
