// The study file with toml++: every key checked against the keys its table may hold, every value
// against its type and its dialog's limits.
#include "commands/study/StudyFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "commands/study/StepCache.h"
#include "commands/study/StudyLimits.h"
#include "radio/BaseStations.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"
#include "shell/WorkDirs.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

// The root holds the names of the sub-tables beside its plain keys, so readTable checks it against
// this list and not against studyKeys() alone.
const std::vector<std::string> topLevelKeys = {"home",         "network",    "section_km",
                                               "analyses",     "assignment", "radio",
                                               "transmission", "simulation", "layout"};
const std::vector<std::string> layoutKeys = {"name", "stations"};
const std::vector<std::string> stationKeys = {"x", "y", "height_m", "gain", "channel"};

// Reports the faults of one study file.
class Checker {
 public:
  explicit Checker(std::string fileName) : fileName_(std::move(fileName)) {}

  [[noreturn]] void fail(const toml::source_region& where, const std::string& key,
                         const std::string& problem) const {
    throw StudyFileError(fileName_ + ": line " + std::to_string(where.begin.line) + ": " + key +
                         ": " + problem);
  }

  void checkKeys(const toml::table& table, const std::string& prefix,
                 const std::vector<std::string>& known) const {
    for (auto&& [key, node] : table) {
      const std::string name(key.str());
      if (std::find(known.begin(), known.end(), name) != known.end()) continue;
      const std::string nearest = nearestName(name, known);
      fail(key.source(), prefix + name,
           "unknown key" +
               (nearest.empty() ? std::string() : "; did you mean \"" + prefix + nearest + "\"?"));
    }
  }

  // An integer is taken as well, so height_m = 30 needs no decimal point. It skips the range check
  // because a 64-bit integer is far below the largest float; one beyond 2^24 may be rounded.
  float number(const toml::node& node, const std::string& key) const {
    if (const auto* value = node.as_floating_point()) return checkedFloat(*value, key);
    if (const auto* value = node.as_integer()) return static_cast<float>(value->get());
    fail(node.source(), key, std::string("a number is needed, not ") + typeName(node));
  }

  // A number or a non-empty list of numbers, each with the source line of its value.
  std::vector<std::pair<float, toml::source_region>> numbers(const toml::node& node,
                                                             const std::string& key) const {
    std::vector<std::pair<float, toml::source_region>> result;
    if (const auto* list = node.as_array()) {
      if (list->empty()) fail(node.source(), key, "an empty list gives no scenario");
      // Each item keeps its own place, so a bad value in a list spread over several lines is
      // reported at its own line. A list inside the list is refused by number.
      for (const toml::node& item : *list) result.emplace_back(number(item, key), item.source());
    } else {
      result.emplace_back(number(node, key), node.source());
    }
    return result;
  }

  std::string text(const toml::node& node, const std::string& key) const {
    if (const auto* value = node.as_string()) return value->get();
    fail(node.source(), key, std::string("a text in quotes is needed, not ") + typeName(node));
  }

 private:
  // TOML can write inf and nan, which the first test stops. The limit 3.4e38 lies just under the
  // largest float, about 3.4028e38, so the cast cannot overflow.
  float checkedFloat(const toml::value<double>& value, const std::string& key) const {
    const double v = value.get();
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38)
      fail(value.source(), key, "the number is beyond a single-precision real");
    return static_cast<float>(v);
  }

  static std::string typeName(const toml::node& node) {
    switch (node.type()) {
      case toml::node_type::string:
        return "a text";
      case toml::node_type::boolean:
        return "a boolean";
      case toml::node_type::array:
        return "a list";
      case toml::node_type::table:
        return "a table";
      case toml::node_type::date:
      case toml::node_type::time:
      case toml::node_type::date_time:
        return "a date or time";
      default:
        return "a number";
    }
  }

  std::string fileName_;
};

std::string trimmed(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The network of `name` in `home`: a known one of "variant", else a candidate of "filebib".
std::optional<NetworkSource> findNetwork(const fs::path& home, const std::string& name,
                                         std::vector<std::string>& names) {
  // names collects what was passed on the way. When nothing matches it holds the names of both
  // files, from which readStudyFile draws its suggestion. The settings are read first because the
  // import directory of the second search comes from them.
  WorkDirs dirs;
  readSettings(dirs, (home / "instel").string());
  const NetworkList known = readNetworkList((home / "variant").string());
  for (const NetworkEntry& entry : known.entries) {
    const std::string entryName = trimmed(entry.name);
    names.push_back(entryName);
    // "variant" is searched first, so a network in both files is taken from there and not
    // imported.
    if (entryName == name) {
      NetworkSource source;
      source.name = name;
      source.workDir = networkDirectory(directoryText(home), entryName);
      return source;
    }
  }
  std::error_code error;
  if (!fs::exists(home / "filebib", error)) return std::nullopt;
  DataReader filebib((home / "filebib").string());
  while (!filebib.atEnd()) {
    const std::string candidate = trimmed(filebib.readText().substr(0, 8));
    names.push_back(candidate);
    if (candidate == name) {
      NetworkSource source;
      source.name = name;
      source.isImport = true;
      fs::path import = dirs.import;
      source.importDir = import.is_absolute() ? import : home / import;
      return source;
    }
  }
  return std::nullopt;
}

// Keeps the order of first appearance and drops repeats: 1, 2, 1 is stored as 1, 2.
void addValue(std::vector<float>& values, float value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

void readKeyValues(const Checker& checker, const toml::node& node, StudyKey key, StudyFile& study) {
  const std::string name = qualifiedName(key);
  auto& values = study.values[static_cast<std::size_t>(key)];
  for (const auto& [entry, where] : checker.numbers(node, name)) {
    // The limits are tested on what enteredValue makes of the number, and repeats are found on it
    // too, so two entries that come out equal count once.
    const float value = enteredValue(key, entry);
    if (auto refusal = valueRefusal(key, value)) checker.fail(where, name, *refusal);
    addValue(values, value);
  }
}

// Keys are checked before values, so a misspelt key is reported ahead of a bad value. The values
// are then fetched in the order of studyKeys(), whatever their order in the file; a key that is
// absent leaves its list empty for readStudyFile to fill.
void readTable(const Checker& checker, const toml::table& table, std::string_view tableName,
               StudyFile& study) {
  std::vector<std::string> known;
  for (const StudyKeyInfo& info : studyKeys()) {
    if (info.table == tableName) known.emplace_back(info.name);
  }
  const std::string prefix = tableName.empty() ? "" : std::string(tableName) + ".";
  checker.checkKeys(table, prefix, tableName.empty() ? topLevelKeys : known);
  for (const StudyKeyInfo& info : studyKeys()) {
    if (info.table != tableName) continue;
    if (const toml::node* node = table.get(info.name))
      readKeyValues(checker, *node, info.key, study);
  }
}

// Needs the chosen analyses, because a position must lie in the window of each of them. x and y
// are required; the other keys have defaults.
StudyStation readStation(const Checker& checker, const toml::node& node, const std::string& key,
                         const std::vector<Analysis>& analyses) {
  const toml::table* table = node.as_table();
  if (!table) checker.fail(node.source(), key, "a station is a table { x = ..., y = ... }");
  checker.checkKeys(*table, key + ".", stationKeys);
  StudyStation station;
  for (const char* coordinate : {"x", "y"}) {
    const toml::node* value = table->get(coordinate);
    if (!value) checker.fail(node.source(), key + "." + coordinate, "the station needs it");
    (coordinate[0] == 'x' ? station.x : station.y) = checker.number(*value, key + "." + coordinate);
  }
  for (Analysis analysis : analyses) {
    if (!isInsidePlacementWindow(station.x, station.y, radioProgramOf(analysis))) {
      checker.fail(
          node.source(), key,
          "the position is outside the map window of " + std::string(analysisName(analysis)));
    }
  }
  // Gives the value and its node. A missing key and a typed 0 both give the default, but only the
  // missing key gives a null node.
  const auto entry = [&](const char* name, float defaultValue) {
    const toml::node* value = table->get(name);
    if (!value) return std::pair<float, const toml::node*>(defaultValue, nullptr);
    const float typed = checker.number(*value, key + "." + name);
    return std::pair<float, const toml::node*>(typed == 0 ? defaultValue : typed, value);
  };
  const auto check = [&](const std::pair<float, const toml::node*>& value, const char* name,
                         const std::optional<std::string>& refusal) {
    // A refusal is reported at the node, so the defaults of missing keys have to be values that
    // the refusal functions accept.
    if (refusal) checker.fail(value.second->source(), key + "." + name, "the value " + *refusal);
    return value.first;
  };
  const auto height = entry("height_m", defaultStationHeightM);
  station.heightM = check(height, "height_m", stationHeightRefusal(height.first));
  const auto gain = entry("gain", defaultStationGain);
  station.gain = check(gain, "gain", stationGainRefusal(gain.first));
  // The dialog has no default channel: it asks until it gets one, so 0 is refused.
  const toml::node* channel = table->get("channel");
  station.channel = channel ? checker.number(*channel, key + ".channel") : defaultListedChannel;
  if (auto refusal = stationChannelRefusal(station.channel))
    checker.fail(channel->source(), key + ".channel", "the channel " + *refusal);
  return station;
}

// Runs after the analyses are known, since stations and their number are judged for each of them.
// node is null when the file has no layout; root then gives the message its place.
void readLayouts(const Checker& checker, const toml::node* node, const toml::table& root,
                 StudyFile& study) {
  if (!node) checker.fail(root.source(), "layout", "the study needs at least one [[layout]]");
  const toml::array* layouts = node->as_array();
  if (!layouts || !layouts->is_array_of_tables() || layouts->empty())
    checker.fail(node->source(), "layout", "write each layout as a [[layout]] table");
  for (std::size_t i = 0; i < layouts->size(); ++i) {
    const toml::table& table = *(*layouts)[i].as_table();
    const std::string key = "layout[" + std::to_string(i + 1) + "]";
    checker.checkKeys(table, key + ".", layoutKeys);
    StudyLayout layout;
    if (const toml::node* name = table.get("name")) {
      layout.name = checker.text(*name, key + ".name");
      for (const StudyLayout& earlier : study.layouts) {
        if (earlier.name == layout.name)
          checker.fail(name->source(), key + ".name", "another layout has this name");
      }
    } else {
      layout.name = "layout-" + std::to_string(i + 1);
    }
    const toml::node* stations = table.get("stations");
    if (!stations) checker.fail(table.source(), key + ".stations", "the layout is empty");
    const toml::array* list = stations->as_array();
    if (!list) checker.fail(stations->source(), key + ".stations", "a list of stations is needed");
    if (list->empty()) checker.fail(stations->source(), key + ".stations", "the layout is empty");
    for (std::size_t s = 0; s < list->size(); ++s) {
      layout.stations.push_back(readStation(
          checker, (*list)[s], key + ".stations[" + std::to_string(s + 1) + "]", study.analyses));
    }
    for (Analysis analysis : study.analyses) {
      const RadioProgram program = radioProgramOf(analysis);
      // The count is judged once per analysis, by its radio program; one refusal is enough to
      // reject the layout.
      if (auto refusal = stationCountRefusal(static_cast<int>(layout.stations.size()), program)) {
        checker.fail(stations->source(), key + ".stations",
                     std::string(analysisName(analysis)) + ": " + *refusal);
      }
    }
    study.layouts.push_back(std::move(layout));
  }
}

}  // namespace

// Serves the "did you mean" hints on keys, networks and analyses. Returns the candidate with the
// fewest single-letter changes to word, the earliest of equals, or an empty text when none is
// close enough.
std::string nearestName(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  // The comparison below is strict, so the largest distance accepted is 3 or half the length,
  // whichever is more: 3 for a word of 4 letters, 5 for one of 10.
  std::size_t bestDistance = std::max<std::size_t>(3, word.size() / 2) + 1;
  for (const std::string& candidate : candidates) {
    // Levenshtein distance over one row.
    std::vector<std::size_t> row(candidate.size() + 1);
    // Row 0: turning an empty word into the first j letters takes j insertions.
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= word.size(); ++i) {
      // One row serves for two: entries left of j already belong to letter i, those from j on
      // still to letter i - 1. diagonal saves the old row[j - 1], which has just been overwritten.
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= candidate.size(); ++j) {
        const std::size_t above = row[j];
        // The three ways are dropping a letter of word, inserting one of the candidate, and
        // matching or replacing. "gian" against "gain" comes to 2, two replaced letters.
        row[j] = std::min(
            {row[j] + 1, row[j - 1] + 1, diagonal + (word[i - 1] == candidate[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    if (row.back() < bestDistance) {
      bestDistance = row.back();
      best = candidate;
    }
  }
  return best;
}

// The order of the parts matters: home before network, which is looked up in it, and the analyses
// before the layouts, which are judged by them. Faults in the content of the study file come out
// as StudyFileError.
StudyFile readStudyFile(const fs::path& path) {
  const std::string fileName = path.string();
  const Checker checker(fileName);
  toml::table root;
  try {
    root = toml::parse_file(fileName);
  } catch (const toml::parse_error& error) {
    const auto& where = error.source().begin;
    if (where.line == 0) throw StudyFileError(fileName + ": " + std::string(error.description()));
    throw StudyFileError(fileName + ": line " + std::to_string(where.line) + ": " +
                         std::string(error.description()));
  }

  StudyFile study;
  study.path = path;
  readTable(checker, root, "", study);

  // Made absolute first, because a bare "study.toml" has an empty parent path. A relative home
  // then counts from the study file's directory: from /a/runs, "../home" becomes /a/home.
  const fs::path base = fs::absolute(path).parent_path();
  study.home = base;
  if (const toml::node* home = root.get("home")) {
    study.home = (base / checker.text(*home, "home")).lexically_normal();
    std::error_code error;
    if (!fs::exists(study.home / "instel", error) || !fs::exists(study.home / "variant", error))
      checker.fail(home->source(), "home",
                   study.home.string() + " is not a home made by qelt init");
  }

  const toml::node* network = root.get("network");
  if (!network) checker.fail(root.source(), "network", "the study must name its network");
  const std::string networkName = checker.text(*network, "network");
  std::vector<std::string> names;
  std::optional<NetworkSource> source;
  try {
    source = findNetwork(study.home, networkName, names);
  } catch (const FatalError& error) {
    // A FatalError from the home's files becomes a fault at the network key, so the message still
    // names the study line that led there.
    checker.fail(network->source(), "network",
                 std::string("the home cannot be read: ") + error.what());
  }
  if (!source) {
    const std::string nearest = nearestName(networkName, names);
    checker.fail(network->source(), "network",
                 "\"" + networkName +
                     "\" is neither in the home's \"variant\" nor in its "
                     "\"filebib\"" +
                     (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?"));
  }
  study.network = *source;

  if (const toml::node* analyses = root.get("analyses")) {
    const toml::array* list = analyses->as_array();
    if (!list) checker.fail(analyses->source(), "analyses", "a list of analyses is needed");
    if (list->empty()) checker.fail(analyses->source(), "analyses", "the list is empty");
    // Flags instead of a list: repeats fall together, and the loop below takes the analyses in the
    // order of allAnalyses, not of the file. The index is the enum value, so these values must
    // stay below allAnalyses.size().
    std::vector<bool> chosen(allAnalyses.size(), false);
    std::vector<std::string> known;
    for (Analysis analysis : allAnalyses) known.emplace_back(analysisName(analysis));
    for (const toml::node& item : *list) {
      const std::string name = checker.text(item, "analyses");
      const auto analysis = analysisNamed(name);
      if (!analysis) {
        const std::string nearest = nearestName(name, known);
        checker.fail(item.source(), "analyses",
                     "unknown analysis \"" + name + "\"" +
                         (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?"));
      }
      chosen[static_cast<std::size_t>(*analysis)] = true;
    }
    for (Analysis analysis : allAnalyses) {
      if (chosen[static_cast<std::size_t>(analysis)]) study.analyses.push_back(analysis);
    }
  } else {
    study.analyses.assign(allAnalyses.begin(), allAnalyses.end());
  }

  for (std::string_view tableName : {"assignment", "radio", "transmission", "simulation"}) {
    const toml::node* node = root.get(tableName);
    if (!node) continue;
    const toml::table* table = node->as_table();
    if (!table) checker.fail(node->source(), std::string(tableName), "a [table] is needed");
    readTable(checker, *table, tableName, study);
  }
  // Afterwards every key in studyKeys() has at least one value, so later code need not ask whether
  // it was given. This has to follow the tables, or the default would stay in the list beside the
  // typed values.
  for (const StudyKeyInfo& info : studyKeys()) {
    auto& values = study.values[static_cast<std::size_t>(info.key)];
    if (values.empty()) values.push_back(info.defaultValue);
  }

  readLayouts(checker, root.get("layout"), root, study);
  return study;
}

}  // namespace qelt::study
