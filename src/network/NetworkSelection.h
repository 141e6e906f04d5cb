// The writing steps of network selection, for netsel and for callers without a screen: a
// known network made current, an import candidate imported and listed, and the current network
// cut into sections with the length then recorded in "variant". The dialogs' checks beside them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "network/AdjustSections.h"
#include "network/ImportNetwork.h"
#include "shell/WorkDirs.h"

namespace qelt {

// The section-length entry is whole metres; 0 (also an empty entry) keeps the present length.
inline constexpr std::int32_t keepSectionLengthEntry = 0;

// Nothing when the dialog takes the entry, else why not ("cannot be negative").
std::optional<std::string> sectionLengthRefusal(std::int32_t metres);
// The section length in km an accepted entry gives: the present length for 0, else metres / 1000.
float sectionLengthKmFromEntry(std::int32_t metres, float presentKm);

// The explanation of an import: an empty one is stored as this.
inline constexpr const char* noExplanation = "no explanation";
// Nothing when the dialog takes the explanation, else why not: a comma would split it into two
// fields of "variant".
std::optional<std::string> explanationRefusal(std::string_view explanation);
std::string explanationFromEntry(std::string entered);

// Nothing when an import candidate of "filebib" may be chosen, else why not: its name becomes a
// directory name, so it must be plain (isPlainName).
std::optional<std::string> candidateRefusal(std::string_view name);

// Network `number` (1..N) of `known` (home's "variant" as read) made current: its network files
// are read first, so that broken ones are a FatalError with "variant" as it was; then "variant"
// is rewritten with the index `number`.
void chooseKnownNetwork(const std::string& home, const NetworkList& known, int number);

// The import of candidate `name` (from "filebib") into home: importNetwork, then the new entry
// (the name as given, 0.5 km, the explanation `askExplanation` gives, after
// explanationFromEntry) listed last and current in home's "variant" after the `known` entries,
// then finishImport. `askExplanation` is called once the files are imported and must return a
// text that explanationRefusal takes. An import that does not end in "variant" leaves no
// directory behind. Returns the list as written. The caller changes the current directory
// where it must (netsel does, to home).
NetworkList importCandidateNetwork(const std::string& home, const std::string& importDir,
                                   const NetworkList& known, std::string_view name,
                                   const std::function<std::string()>& askExplanation);
NetworkList importCandidateNetwork(const std::string& home, const std::string& importDir,
                                   const NetworkList& known, std::string_view name,
                                   const std::string& explanation);

// What the adjustment screen shows. Every method does nothing unless overridden.
class SectionAdjustmentObserver {
 public:
  virtual ~SectionAdjustmentObserver() = default;
  // After the network is read, before the first link is cut.
  virtual void adjustmentStarted(float /*sectionLengthKm*/, int /*linkCount*/) {}
  // Before link `link` (1..L) is cut.
  virtual void linkStarted(int /*link*/) {}
  // After the last link, before the sectioned files are written.
  virtual void linksAdjusted() {}
};

// netsel's last step on home's "variant" as `known` holds it (names padded): the current
// network (the home itself for the empty entry of index 0) is cut into sections of
// sectionLengthKm (adjustSections), then "variant" is rewritten with that length as the current
// entry's and the current network's import is finished. A run stopped in between leaves the
// length that the files on disk were cut to; one stopped after it replaced the first sectioned
// file leaves the mark of an unfinished netsel run (MarkedRun::netsel), cleared at the end.
SectionSummary adjustCurrentNetwork(const std::string& home, NetworkList known,
                                    float sectionLengthKm,
                                    SectionAdjustmentObserver* observer = nullptr);

// The selection of a known network of home's "variant" with a section length in one call, as
// netsel makes it when it is chosen by number (or kept with 0): chooseKnownNetwork, then
// adjustCurrentNetwork on "variant" read again. `name` is compared without its padding blanks; a
// name that is not listed is a FatalError naming "variant".
SectionSummary selectNetwork(const std::string& home, std::string_view name, float sectionLengthKm);

}  // namespace qelt
