/*
 * Turns a study into its list of scenarios and gives each one a stable id. expandScenarios counts
 * through all combinations of values per analysis, has canonicalParameters write each as text, and
 * digests that text with the network digest and the program version. The network digest is worked
 * out separately by networkDigest and passed in, so the network's files need not be read again for
 * each scenario.
 */
#include "commands/study/StudyScenarios.h"

#include <set>

#include "commands/study/PlainNumber.h"
#include "commands/study/StepCache.h"
#include "commands/study/StudyDigest.h"
#include "shell/DataFilePath.h"
#include "shell/Version.h"

namespace qelt::study {

namespace {

std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') result += '\\';
    result += c;
  }
  return result + "\"";
}

// Turns the odometer `at` over `sizes`, the last place fastest; false after the last combination.
bool nextCombination(std::vector<std::size_t>& at, const std::vector<std::size_t>& sizes) {
  for (std::size_t k = at.size(); k-- > 0;) {
    // With sizes 2 and 3, the position (0, 2) overflows in its last place, which goes back to 0,
    // and carries to give (1, 0). After (1, 2) every place has gone back to 0 and the result is
    // false.
    if (++at[k] < sizes[k]) return true;
    at[k] = 0;
  }
  return false;
}

}  // namespace

std::string networkDigest(const NetworkSource& network) {
  Digest digest;
  // The kind of source and the name go in before the contents, so an import and a working
  // directory differ in digest even with the same name.
  digest.add(network.isImport ? "import" : "known").add(network.name);
  if (network.isImport) {
    for (const char* extension : {".net", ".hbt"})
      digest.addFile(network.importDir / "file" / (network.name + extension));
  } else {
    for (const char* name : networkFileNames)
      digest.addFile(dataFilePath(directoryText(network.workDir), name));
  }
  return digest.hex();
}

float valueOf(const Scenario& scenario, StudyKey key) {
  return *scenario.values[static_cast<std::size_t>(key)];
}

std::string canonicalParameters(const StudyFile& study, Analysis analysis,
                                const ScenarioValues& values, const StudyLayout& layout) {
  std::string text = "analysis = \"" + std::string(analysisName(analysis)) + "\"\n";
  text += "network = " + quoted(study.network.name) + "\n";
  std::string_view table;
  for (const StudyKeyInfo& info : studyKeys()) {
    const auto& value = values[static_cast<std::size_t>(info.key)];
    if (!value) continue;
    // Writes a table heading whenever the table changes, so studyKeys must list the keys of one
    // table next to each other; otherwise a heading would appear twice. Keys without a value add
    // neither a line nor a heading.
    if (info.table != table) {
      table = info.table;
      text += "\n[" + std::string(table) + "]\n";
    }
    text += std::string(info.name) + " = " + tomlNumber(*value) + "\n";
  }
  text += "\n[[layout]]\nname = " + quoted(layout.name) + "\nstations = [\n";
  for (const StudyStation& station : layout.stations) {
    text += "  { x = " + tomlNumber(station.x) + ", y = " + tomlNumber(station.y) +
            ", height_m = " + tomlNumber(station.heightM) + ", gain = " + tomlNumber(station.gain);
    // The channel is written for polling only, so changing it leaves the ids of the other analyses
    // as they were.
    if (analysis == Analysis::polling) text += ", channel = " + tomlNumber(station.channel);
    text += " },\n";
  }
  return text + "]\n";
}

std::vector<Scenario> expandScenarios(const StudyFile& study, const std::string& networkDigestHex) {
  std::vector<Scenario> scenarios;
  std::set<std::string> ids;
  for (Analysis analysis : study.analyses) {
    std::vector<StudyKey> used;
    for (const StudyKeyInfo& info : studyKeys()) {
      if (usesKey(analysis, info.key)) used.push_back(info.key);
    }
    std::vector<std::size_t> sizes;
    for (StudyKey key : used) sizes.push_back(study.values[static_cast<std::size_t>(key)].size());
    std::vector<std::size_t> at(used.size(), 0);
    // The body runs before the first step of the odometer, so an analysis without keys still gets
    // one scenario per layout. Each used key needs at least one value, because index 0 is read
    // before any size is compared.
    do {
      ScenarioValues values;
      for (std::size_t k = 0; k < used.size(); ++k) {
        const std::size_t key = static_cast<std::size_t>(used[k]);
        values[key] = study.values[key][at[k]];
      }
      for (std::size_t l = 0; l < study.layouts.size(); ++l) {
        Scenario scenario;
        scenario.analysis = analysis;
        scenario.values = values;
        scenario.layout = static_cast<int>(l);
        scenario.parameters = canonicalParameters(study, analysis, values, study.layouts[l]);
        scenario.id = Digest()
                          .add(scenario.parameters)
                          .add(networkDigestHex)
                          .add(qeltVersion)
                          .hex()
                          .substr(0, 16);
        // Equal parameters give equal ids, for example when a value is listed twice. Only the
        // first such scenario is kept, since the id also names its directory.
        if (ids.insert(scenario.id).second) scenarios.push_back(std::move(scenario));
      }
    } while (nextCombination(at, sizes));
  }
  return scenarios;
}

}  // namespace qelt::study
