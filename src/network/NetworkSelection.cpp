// Recording the choice, import and section length of a network in "variant".
#include "network/NetworkSelection.h"

#include <filesystem>
#include <system_error>

#include "network/RoadNetwork.h"
#include "network/SelectionList.h"
#include "shell/FatalError.h"
#include "shell/RunMarks.h"

namespace qelt {

namespace {

// Only trailing blanks go; leading ones still count in a comparison. The result views the caller's
// characters, so it must not outlive them.
std::string_view withoutPadding(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

std::optional<std::string> sectionLengthRefusal(std::int32_t metres) {
  if (metres >= 0) return std::nullopt;
  return "cannot be negative";
}

float sectionLengthKmFromEntry(std::int32_t metres, float presentKm) {
  if (metres == keepSectionLengthEntry) return presentKm;
  // An entry of 250 gives 0.25 km. The sign is not tested here, so sectionLengthRefusal has to
  // come first.
  return static_cast<float>(metres) / 1000.0f;
}

std::optional<std::string> explanationRefusal(std::string_view explanation) {
  if (explanation.find(',') == std::string_view::npos) return std::nullopt;
  return "cannot hold a comma";
}

std::optional<std::string> candidateRefusal(std::string_view name) {
  if (isPlainName(name)) return std::nullopt;
  return "is not a plain name: letters, digits, _, -";
}

std::string explanationFromEntry(std::string entered) {
  return entered.empty() ? noExplanation : entered;
}

void chooseKnownNetwork(const std::string& home, const NetworkList& known, int number) {
  // Entries are stored from 0 but numbered from 1. A number of 0 wraps to a huge index, which at()
  // answers with std::out_of_range before anything is written.
  const NetworkEntry& entry = known.entries.at(static_cast<std::size_t>(number - 1));
  // The loaded network is dropped; the call is made only for the FatalError it throws on bad
  // files, so it must stay ahead of writeNetworkList.
  loadRoadNetwork(networkDirectory(home, entry.name), ValueForm::real);
  NetworkList chosen = known;
  chosen.currentIndex = static_cast<float>(number);
  writeNetworkList(home + "variant", chosen);
}

NetworkList importCandidateNetwork(const std::string& home, const std::string& importDir,
                                   const NetworkList& known, std::string_view name,
                                   const std::function<std::string()>& askExplanation) {
  const ImportedNetwork imported = importNetwork(home, importDir, name);
  NetworkList list = known;
  try {
    // The question is asked inside the try, so an exception thrown by askExplanation also removes
    // the imported directory.
    const std::string explanation = explanationFromEntry(askExplanation());
    list.entries.push_back({std::string(name), 0.5f, explanation});
    // The new entry is already in the list, so its count is the new entry's number: with three
    // known networks the index becomes 4.
    list.currentIndex = static_cast<float>(list.count());
    writeNetworkList(home + "variant", list);
    finishImport(imported.workDir);
  } catch (...) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, which would replace the
    // exception being passed on.
    std::filesystem::remove_all(imported.workDir, ignored);
    throw;
  }
  return list;
}

NetworkList importCandidateNetwork(const std::string& home, const std::string& importDir,
                                   const NetworkList& known, std::string_view name,
                                   const std::string& explanation) {
  // Capturing by reference is enough, because the function is called before this call returns.
  return importCandidateNetwork(home, importDir, known, name, [&] { return explanation; });
}

SectionSummary adjustCurrentNetwork(const std::string& home, NetworkList known,
                                    float sectionLengthKm, SectionAdjustmentObserver* observer) {
  // Stands in for a missing observer, so the steps below can notify without testing for null.
  SectionAdjustmentObserver silent;
  SectionAdjustmentObserver& watch = observer ? *observer : silent;
  const int current = selectedEntryNumber(known.currentIndex);
  // An index outside 1..count selects no entry: the directory is then the one for an empty name,
  // no entry's length changes and finishImport is skipped.
  const bool hasCurrent = current >= 1 && current <= known.count();
  const std::string workDir = networkDirectory(
      home, hasCurrent ? known.entries[static_cast<std::size_t>(current - 1)].name : "");
  // This changes only the by-value copy; the length reaches the disk with writeNetworkList, after
  // finish() has succeeded.
  if (hasCurrent)
    known.entries[static_cast<std::size_t>(current - 1)].sectionLengthKm = sectionLengthKm;

  SectionAdjustment adjustment(workDir, sectionLengthKm);
  watch.adjustmentStarted(sectionLengthKm, adjustment.linkCount());
  // The observer hears of each link before it is cut, so nextLink() must be asked before
  // adjustNextLink() is called.
  while (!adjustment.isDone()) {
    watch.linkStarted(adjustment.nextLink());
    adjustment.adjustNextLink();
  }
  watch.linksAdjusted();
  // The mark has to be on disk before finish() starts replacing files, or an interruption there
  // would go unnoticed.
  markRunUnfinished(workDir, MarkedRun::netsel);
  const SectionSummary summary = adjustment.finish();

  // The section length goes to "variant" once the sectioned files are written.
  writeNetworkList(home + "variant", known);
  // The current network is listed now, also one whose import was killed before its marker went.
  if (hasCurrent) finishImport(workDir);
  // Cleared last, so an exception from any step after the mark was set leaves it in place.
  markRunFinished(workDir, MarkedRun::netsel);
  return summary;
}

SectionSummary selectNetwork(const std::string& home, std::string_view name,
                             float sectionLengthKm) {
  const std::string variantPath = home + "variant";
  NetworkList known = readNetworkList(variantPath);
  padNetworkNames(known);
  int number = 0;
  // The loop runs on after a match, so of several entries with the same name the last is taken: if
  // 2 and 5 match, number is 5. A value of 0 afterwards means none matched.
  for (int k = 1; k <= known.count(); ++k)
    if (withoutPadding(known.entries[static_cast<std::size_t>(k - 1)].name) == withoutPadding(name))
      number = k;
  if (number == 0)
    throw FatalError(variantPath,
                     "no network \"" + std::string(withoutPadding(name)) + "\" is listed");
  chooseKnownNetwork(home, known, number);
  // chooseKnownNetwork writes its own copy, so this list still holds the old index until it is
  // read again. The fresh names need padding once more for adjustCurrentNetwork.
  known = readNetworkList(variantPath);
  padNetworkNames(known);
  return adjustCurrentNetwork(home, known, sectionLengthKm);
}

}  // namespace qelt
