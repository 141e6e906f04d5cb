// The bad-input matrix: every input file of every program, broken in each way that makes sense
// for it, must end the program with status 1 and one line on standard error naming the program,
// the file and the place, and must leave every file of the home as it was.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// How far the pipeline has run on the sample network in a prepared home; otherCurrent is the
// imported home with a second network imported after it, which is now the current one.
enum class Stage { fresh, imported, assigned, analysed, simulated, otherCurrent };

enum class Fault { missing, empty, truncated, letter, tooWide, countTooLarge, nodeOutOfRange };

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::missing:
      return "missing";
    case Fault::empty:
      return "empty";
    case Fault::truncated:
      return "truncated in a record";
    case Fault::letter:
      return "a letter in a number";
    case Fault::tooWide:
      return "a value beyond 16 bits";
    case Fault::countTooLarge:
      return "a count beyond its records";
    case Fault::nodeOutOfRange:
      return "a node out of range";
  }
  return "";
}

// A field of a data file: its line and its number on that line, both from 1; -1 stands for the
// last line, or the last field of the line.
struct Place {
  int line = 0;
  int field = 0;
};

// A file as the pipeline leaves it on the sample network, and where each fault goes in it.
struct FileShape {
  std::string path = {};  // relative to the home
  // The line cut after its first field (dropped when it has only one); 0: the middle, -1: last.
  int cutLine = 0;
  Place number = {};            // a number field that every reader of the file reads
  Place wide = {};              // a field that some readers read as a 16-bit integer
  Place count = {};             // the count of the records that follow
  Place node = {};              // a node (or link, or entry) number
  std::string nodeReport = {};  // what the report says of that number set to 9999
};

const std::map<std::string, FileShape>& fileShapes() {
  static const std::map<std::string, FileShape> shapes = [] {
    const std::vector<FileShape> list = {
        {.path = "instel", .cutLine = 2},
        {.path = "variant",
         .cutLine = 4,
         .number = {1, 1},
         .wide = {4, 1},
         .count = {1, 1},
         .node = {2, 1},
         .nodeReport = "the current network 9999 is not in the list of 1 networks"},
        {.path = "menu", .number = {1, 1}},
        {.path = "filebib"},
        // Line 53 holds the link count; a larger one takes the control numbers for link 165.
        {.path = "import/file/sample.net",
         .number = {100, 5},
         .count = {53, 1},
         .node = {100, 2},
         .nodeReport = "link 47: node 9999 is not a node of the network (1 to 50)"},
        {.path = "import/file/sample.hbt", .number = {100, 3}},
        {.path = "sample/knopen", .number = {2, 2}, .wide = {2, 1}, .count = {1, 1}},
        {.path = "sample/schakels",
         .number = {2, 5},
         .wide = {2, 4},
         .count = {1, 1},
         .node = {2, 2},
         .nodeReport = "link 1: node 9999 is not a node of the network (1 to 50)"},
        {.path = "sample/stuur.var", .cutLine = 1, .number = {1, 2}},
        {.path = "sample/odmatrix", .cutLine = 2, .number = {2, 3}},
        {.path = "sample/tijdflow", .number = {2, 3}, .count = {1, 1}},
        {.path = "sample/delay",
         .number = {2, 2},
         .count = {1, 1},
         .node = {2, 1},
         .nodeReport = "record 1 names link 9999"},
        // One line of two counts after the import, two lines after the simulation.
        {.path = "sample/number.mes", .cutLine = -1, .number = {-1, -1}, .count = {-1, -1}},
        {.path = "sample/bn.1",
         .number = {2, 5},
         .node = {2, 5},
         .nodeReport = "the route from origin 2 reaches node 5 from node 9999"},
        {.path = "sample/bn.20"},
        {.path = "sample/transmit", .cutLine = 3, .number = {1, 2}},
        {.path = "sample/knopen.sec", .number = {2, 2}, .wide = {2, 1}, .count = {1, 1}},
        {.path = "sample/schakels.sec",
         .number = {2, 5},
         .wide = {2, 4},
         .count = {1, 1},
         .node = {2, 2},
         .nodeReport = "link 1: node 9999 is not a node of the network (1 to 2212)"},
        {.path = "sample/schakels.tmp",
         .number = {2, 4},
         .node = {2, 3},
         .nodeReport = "line 2, field 3: link number 9999 is not a link"},
        {.path = "sample/tijdflow.sec", .number = {2, 3}, .count = {1, 1}},
        {.path = "sample/wfa.10", .cutLine = 1, .number = {1, 2}},
        {.path = "sample/wfs.xy", .number = {2, 2}},
        {.path = "sample/sorts", .number = {2, 2}},
    };
    std::map<std::string, FileShape> byPath;
    for (const FileShape& shape : list) byPath[shape.path] = shape;
    return byPath;
  }();
  return shapes;
}

// A program run from its own start in a prepared home, with keys that take the sound home
// through the whole run (so every file it reads is read) and end at a menu.
struct ProgramRun {
  std::string id;
  std::string program;
  Stage stage;
  std::string keys;
};

// The propagation screens with their defaults (thranal, pollthr), and thrsim's way to them.
const std::string propagationKeys = "\n\n\n\n\n\n\n\n\n";
const std::string twoStationKeys = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";
const std::string threeStationKeys =
    "9{Left}{Left}{Left}{Left}+\n\n1\n"
    "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}+\n\n1\n"
    "{Left}{Left}{Left}{Left}{Down}{Down}{Down}+\n\n2\nC";

const std::vector<ProgramRun>& programRuns() {
  static const std::vector<ProgramRun> runs = {
      {"mainmenu", "mainmenu", Stage::imported, "\n6\n"},
      {"setdirs", "setdirs", Stage::imported, "9\nq\n"},
      // The current network chosen again with its section length, then the splash screen.
      {"netsel", "netsel", Stage::imported, "1\n\nq\n"},
      // The sample network chosen in place of the current one.
      {"netsel-other", "netsel", Stage::otherCurrent, "1\n\nq\n"},
      // The sample network imported into a fresh home.
      {"netsel-import", "netsel", Stage::fresh, "1\nMy town\n\nq\n"},
      {"flowasg", "flowasg", Stage::imported, "\n\n\n\n\n\nq\n"},
      // The traffic map, then msganal with its defaults, back to the main menu.
      {"msgmenu", "msgmenu", Stage::assigned, "1\n\n\n\n\n\n3\nq\n"},
      {"msganal", "msganal", Stage::assigned, "\n\n\n\n3\nq\n"},
      // msgsim with its defaults; msgsort follows and starts the message menu.
      {"msgsim", "msgsim", Stage::assigned, "x\n\n\n\n3\nq\n"},
      {"msgsort", "msgsort", Stage::simulated, "3\nq\n"},
      {"thranal", "thranal", Stage::analysed,
       propagationKeys + "\n\n\n" + twoStationKeys + "n\n" + "\n" + "3\nq\n"},
      {"pollthr", "pollthr", Stage::analysed,
       propagationKeys + "\n\n\n" + threeStationKeys + "\nn\n\n\n" + "q\n"},
      {"thrsim", "thrsim", Stage::simulated, "\n" + propagationKeys + "+\n\nC" + "\n\n" + "3\nq\n"},
  };
  return runs;
}

const ProgramRun& programRun(const std::string& id) {
  for (const ProgramRun& run : programRuns())
    if (run.id == id) return run;
  throw std::logic_error("no program run " + id);
}

// One line of the matrix: a program run, a file it reads, the faults applied to it one at a
// time, and, where the report rightly names another file or says more, what it names.
struct Row {
  std::string run;
  std::string file;
  std::vector<Fault> faults;
  std::string reportedFile = {};  // the file the report names, when not `file`
  std::string report = {};        // what the report says, when not the fault's own words
};

using F = Fault;
const std::vector<Fault> textFileFaults = {F::missing, F::empty, F::truncated};
const std::vector<Fault> valueFaults = {F::missing, F::empty, F::truncated, F::letter};
const std::vector<Fault> countedFaults = {F::missing, F::empty, F::truncated, F::letter,
                                          F::countTooLarge};

std::vector<Fault> plus(std::vector<Fault> faults, std::initializer_list<Fault> more) {
  faults.insert(faults.end(), more);
  return faults;
}

// Faults that cannot apply are left out:
// - a value beyond 16 bits where the program reads the field as a real or a 32-bit integer
//   (netsel's network files and the import files, "odmatrix", "delay", the route trees, the
//   message files and "number.mes", which msgsort reads as 32-bit integers);
// - a letter where the field is a text ("instel", "filebib", names and explanations);
// - a node out of range where the numbers are not used as node numbers ("tijdflow" and
//   "tijdflow.sec" carry the end nodes along, "schakels.tmp" the section nodes);
// - a count beyond its records where no count stands in the file ("odmatrix", ".hbt", the
//   route trees), where it counts nothing that is read (msgsim reads the message count of the
//   run before and writes its own), or where it is not one: thrsim takes the messages up to
//   the end line of "sorts" and shows no more than it holds;
// - an empty "filebib": it is a valid list of no networks;
// - mainmenu reads "variant" whole but selects no entry, so an index beyond the list is no
//   fault there; thrmenu reads no file at all.
std::vector<Row> matrixRows() {
  std::vector<Row> rows;
  const std::vector<std::string> allButThrmenu = {"mainmenu", "setdirs", "netsel", "flowasg",
                                                  "msgmenu",  "msganal", "msgsim", "msgsort",
                                                  "thranal",  "pollthr", "thrsim"};
  for (const std::string& run : allButThrmenu) {
    rows.push_back({run, "instel", textFileFaults});
    if (run == "setdirs") continue;
    std::vector<Fault> variantFaults = countedFaults;
    if (run != "mainmenu") variantFaults.push_back(F::nodeOutOfRange);
    if (run == "msgsort") variantFaults.push_back(F::tooWide);  // it reads 16-bit integers
    rows.push_back({run, "variant", variantFaults});
  }
  rows.push_back({"mainmenu", "menu", {F::missing, F::empty, F::letter}});

  rows.push_back({"netsel", "filebib", {F::missing}});
  // Read when the network is chosen, before "variant" names it the current one.
  rows.push_back({"netsel-other", "sample/knopen", countedFaults});
  rows.push_back({"netsel-other", "sample/schakels", plus(countedFaults, {F::nodeOutOfRange})});
  rows.push_back({"netsel-import",
                  "import/file/sample.net",
                  {F::missing, F::empty, F::truncated, F::letter, F::nodeOutOfRange}});
  rows.push_back({"netsel-import",
                  "import/file/sample.net",
                  {F::countTooLarge},
                  {},
                  "link 165: node 0 is not a node of the network (1 to 50)"});
  rows.push_back({"netsel-import", "import/file/sample.hbt", {F::missing, F::empty, F::letter}});
  rows.push_back({"netsel-import",
                  "import/file/sample.hbt",
                  {F::truncated},
                  {},
                  "trip counts after its leading number; the 50 nodes need 2500"});

  // The unsectioned network as the 16-bit readers read it.
  const auto network16 = [&](const std::string& run) {
    rows.push_back({run, "sample/knopen", plus(countedFaults, {F::tooWide})});
    rows.push_back({run, "sample/schakels", plus(countedFaults, {F::tooWide, F::nodeOutOfRange})});
    rows.push_back({run, "sample/stuur.var", valueFaults});
  };
  const auto sectioned16 = [&](const std::string& run) {
    rows.push_back({run, "sample/knopen.sec", plus(countedFaults, {F::tooWide})});
    rows.push_back(
        {run, "sample/schakels.sec", plus(countedFaults, {F::tooWide, F::nodeOutOfRange})});
    rows.push_back({run, "sample/stuur.var", valueFaults});
    rows.push_back({run, "sample/tijdflow.sec", countedFaults});
    rows.push_back({run, "sample/transmit", valueFaults});
  };

  network16("flowasg");
  rows.push_back({"flowasg", "sample/odmatrix", valueFaults});

  network16("msgmenu");
  rows.push_back({"msgmenu", "sample/tijdflow", countedFaults});

  rows.push_back({"msganal", "sample/tijdflow", countedFaults});
  rows.push_back({"msganal",
                  "sample/schakels.sec",
                  {F::missing, F::empty, F::truncated, F::letter, F::tooWide, F::nodeOutOfRange}});
  // msganal takes the count of "schakels.sec" first and reads that many sections of
  // "schakels.tmp", which then ends early.
  rows.push_back({"msganal", "sample/schakels.sec", {F::countTooLarge}, "sample/schakels.tmp"});
  rows.push_back({"msganal", "sample/schakels.tmp", plus(valueFaults, {F::nodeOutOfRange})});
  rows.push_back({"msganal", "sample/knopen.sec", plus(countedFaults, {F::tooWide})});
  rows.push_back({"msganal", "sample/stuur.var", valueFaults});
  rows.push_back({"msganal", "sample/transmit", valueFaults});

  network16("msgsim");
  rows.push_back({"msgsim", "sample/odmatrix", valueFaults});
  rows.push_back({"msgsim", "sample/delay", plus(countedFaults, {F::nodeOutOfRange})});
  rows.push_back({"msgsim", "sample/number.mes", valueFaults});
  rows.push_back({"msgsim", "sample/bn.1", plus(valueFaults, {F::nodeOutOfRange})});
  rows.push_back({"msgsim", "sample/bn.20", {F::missing, F::truncated}});
  rows.push_back({"msgsim", "sample/transmit", valueFaults});

  rows.push_back({"msgsort", "sample/number.mes", valueFaults});
  // The count of messages stands in "number.mes"; "wfs.xy" then ends early.
  rows.push_back({"msgsort", "sample/number.mes", {F::countTooLarge}, "sample/wfs.xy"});
  rows.push_back({"msgsort", "sample/wfs.xy", valueFaults});

  sectioned16("thranal");
  sectioned16("pollthr");

  rows.push_back({"thrsim", "sample/number.mes", valueFaults});
  network16("thrsim");
  rows.push_back({"thrsim", "sample/tijdflow", countedFaults});
  rows.push_back({"thrsim", "sample/wfa.10", valueFaults});
  rows.push_back({"thrsim", "sample/sorts", valueFaults});
  return rows;
}

// Copies a home (program links stay links) and points its "instel" at the copy.
void copyHome(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove(to / "keys.script");
  fs::remove_all(to / "shots");
  writeFile(to / "instel", to.string() + "/\r\n" + to.string() + "/import/\r\n");
}

std::string stageName(Stage stage) {
  switch (stage) {
    case Stage::fresh:
      return "fresh";
    case Stage::imported:
      return "imported";
    case Stage::assigned:
      return "assigned";
    case Stage::analysed:
      return "analysed";
    case Stage::simulated:
      return "simulated";
    case Stage::otherCurrent:
      return "other-current";
  }
  return "";
}

// The prepared homes, each made once per run of the test binary from the one before it.
std::map<Stage, fs::path>& preparedHomes() {
  static std::map<Stage, fs::path> homes;
  return homes;
}

const fs::path& preparedHome(Stage stage) {
  std::map<Stage, fs::path>& homes = preparedHomes();
  if (auto found = homes.find(stage); found != homes.end()) return found->second;
  fs::path home;
  if (stage == Stage::fresh) {
    home = initHome("badinput-fresh");
  } else {
    // The stage each is made from, and the program and keys that make it.
    struct Step {
      Stage from;
      std::string program;
      std::string keys;
    };
    const std::map<Stage, Step> steps = {
        {Stage::imported, {Stage::fresh, "mainmenu", std::string(importSampleKeys) + "q\n"}},
        {Stage::assigned, {Stage::imported, "mainmenu", "\n2\n\n\n\n\n\n\nq\n"}},
        {Stage::analysed, {Stage::assigned, "msganal", "\n\n\n\n3\nq\n"}},
        {Stage::simulated, {Stage::analysed, "msgsim", "x\n\n\n\n3\nq\n"}},
        // Candidate 2 of the selection screen, the copy of the sample network named "second".
        {Stage::otherCurrent, {Stage::imported, "mainmenu", "\n1\n2\nOther\n\nq\n"}},
    };
    const Step& step = steps.at(stage);
    const fs::path& earlier = preparedHome(step.from);
    home = freshDirectory("badinput-" + stageName(stage));
    fs::remove(home);
    copyHome(earlier, home);
    if (stage == Stage::otherCurrent) {
      for (const char* ext : {".net", ".hbt"})
        fs::copy_file(home / "import" / "file" / ("sample" + std::string(ext)),
                      home / "import" / "file" / ("second" + std::string(ext)));
      writeFile(home / "filebib", readFile(home / "filebib") + "second   net\r\n");
    }
    const RunResult result = runScript(home, step.program, step.keys);
    if (result.status != 0)
      throw std::runtime_error("preparing the " + stageName(stage) + " home: " + result.err);
    fs::remove(home / "keys.script");
    fs::remove_all(home / "shots");
  }
  return homes[stage] = home;
}

// Every entry of a home with its bytes (a link by its target, a directory as such), but the
// test's own key script.
std::map<std::string, std::string> snapshot(const fs::path& home) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), home).string();
    if (name == "keys.script") continue;
    if (it->is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entries[name] = "directory";
    } else {
      entries[name] = readFile(it->path());
    }
  }
  return entries;
}

std::string changedEntries(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [name, bytes] : before) {
    auto now = after.find(name);
    if (now == after.end())
      changes += " removed " + name + ";";
    else if (now->second != bytes)
      changes += " changed " + name + ";";
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) changes += " added " + name + ";";
  return changes;
}

// The lines of a text, each with its line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// Start and length of each field of a line: fields end at blanks, commas and line ends.
std::vector<std::pair<std::size_t, std::size_t>> fieldSpans(const std::string& line) {
  const auto isEnd = [](char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
  };
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t at = 0;;) {
    while (at < line.size() && isEnd(line[at])) ++at;
    if (at >= line.size()) return spans;
    std::size_t end = at;
    while (end < line.size() && !isEnd(line[end])) ++end;
    spans.push_back({at, end - at});
    at = end;
  }
}

// The lines of a file with the field of one place in them.
struct FieldAt {
  std::vector<std::string>& lines;
  Place place;  // resolved: no -1
  std::size_t start = 0;
  std::size_t length = 0;

  std::string text() const { return line().substr(start, length); }
  void replace(const std::string& replacement) { line().replace(start, length, replacement); }
  std::string& line() const { return lines.at(static_cast<std::size_t>(place.line - 1)); }
};

FieldAt fieldAt(std::vector<std::string>& lines, Place place) {
  if (place.line == -1) place.line = static_cast<int>(lines.size());
  if (place.line < 1 || place.line > static_cast<int>(lines.size()))
    throw std::logic_error("no line " + std::to_string(place.line));
  const auto spans = fieldSpans(lines[static_cast<std::size_t>(place.line - 1)]);
  if (place.field == -1) place.field = static_cast<int>(spans.size());
  if (place.field < 1 || place.field > static_cast<int>(spans.size()))
    throw std::logic_error("no field " + std::to_string(place.field) + " on line " +
                           std::to_string(place.line));
  const auto [start, length] = spans[static_cast<std::size_t>(place.field - 1)];
  return {lines, place, start, length};
}

std::string fieldPlace(Place place) {
  return "line " + std::to_string(place.line) + ", field " + std::to_string(place.field);
}

std::string pastTheEnd(int line) {
  return "read past the end of the data (after line " + std::to_string(line) + ")";
}

// The fault applied to the file at `path`; returns what the report must say of the place.
std::string applyFault(const fs::path& path, const FileShape& shape, Fault fault) {
  if (fault == Fault::missing) {
    fs::remove(path);
    return "file not found";
  }
  if (fault == Fault::empty) {
    writeFile(path, "");
    return "read past the end of the data (the file is empty)";
  }
  std::vector<std::string> lines = linesOf(readFile(path));
  const int lineCount = static_cast<int>(lines.size());
  std::string place;
  switch (fault) {
    case Fault::truncated: {
      const int cut = shape.cutLine == 0    ? (lineCount + 1) / 2
                      : shape.cutLine == -1 ? lineCount
                                            : shape.cutLine;
      FieldAt first = fieldAt(lines, {cut, 1});
      const bool keepsAField = fieldSpans(first.line()).size() >= 2;
      first.line().resize(keepsAField ? first.start + first.length : 0);
      lines.resize(static_cast<std::size_t>(cut));
      place = pastTheEnd(keepsAField ? cut : cut - 1);
      break;
    }
    case Fault::letter: {
      FieldAt field = fieldAt(lines, shape.number);
      const std::string number = field.text();
      const std::string lettered = number.substr(0, 1) + "x" + number.substr(1);
      field.replace(lettered);
      place = fieldPlace(field.place) + ": \"" + lettered + "\" is not a number";
      break;
    }
    case Fault::tooWide: {
      FieldAt field = fieldAt(lines, shape.wide);
      field.replace("40000");
      place = fieldPlace(field.place) + ": \"40000\" is too large for a 16-bit field";
      break;
    }
    case Fault::countTooLarge: {
      FieldAt field = fieldAt(lines, shape.count);
      field.replace(std::to_string(std::stoi(field.text()) + 5));
      place = pastTheEnd(lineCount);
      break;
    }
    case Fault::nodeOutOfRange:
      fieldAt(lines, shape.node).replace("9999");
      place = shape.nodeReport;
      break;
    case Fault::missing:
    case Fault::empty:
      break;
  }
  writeFile(path, joined(lines));
  return place;
}

// Files read by their bare name from the start directory; the others by their full path.
bool isStartDirectoryFile(const std::string& file) {
  return file == "instel" || file == "menu" || file == "filebib";
}

// A doubled separator names the same directory (msgsim's working directory has one).
std::string withSingleSeparators(std::string text) {
  for (std::size_t at; (at = text.find("//")) != std::string::npos;) text.erase(at, 1);
  return text;
}

class BadInput : public ::testing::TestWithParam<std::string> {
 protected:
  static void TearDownTestSuite() {
    for (const auto& [stage, home] : preparedHomes()) fs::remove_all(home);
    preparedHomes().clear();
  }

  // A copy of the prepared home of `run`, in place of the case before.
  fs::path caseHome(const ProgramRun& run) {
    caseHome_ = freshDirectory("badinput-case");
    fs::remove(caseHome_);
    copyHome(preparedHome(run.stage), caseHome_);
    return caseHome_;
  }

  void TearDown() override {
    if (!caseHome_.empty()) fs::remove_all(caseHome_);
  }

 private:
  fs::path caseHome_;
};

// The keys of each run take the sound home through the whole run to a menu, so a fault that
// goes unnoticed shows as a run that does not fail.
TEST_P(BadInput, SoundHomesRunThroughToAMenu) {
  for (const ProgramRun& run : programRuns()) {
    if (run.program != GetParam()) continue;
    const fs::path home = caseHome(run);
    writeFile(home / "keys.script", run.keys);
    const RunResult result =
        qelt::e2e::run(home / run.program, {"--script", "keys.script"}, home, 60);
    EXPECT_EQ(result.status, 0) << run.id << ": " << result.err;
  }
}

TEST_P(BadInput, EveryFaultOfEveryInputEndsTheProgramWithOneLineAndChangesNoFile) {
  int cases = 0;
  for (const Row& row : matrixRows()) {
    const ProgramRun& run = programRun(row.run);
    if (run.program != GetParam()) continue;
    const FileShape& shape = fileShapes().at(row.file);
    for (const Fault fault : row.faults) {
      ++cases;
      const std::string what = row.run + " with " + row.file + " " + faultName(fault);
      SCOPED_TRACE(what);
      const fs::path home = caseHome(run);
      std::string place;
      try {
        place = applyFault(home / row.file, shape, fault);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "the fault cannot be applied: " << error.what();
        continue;
      }
      const std::string reportedFile = row.reportedFile.empty() ? row.file : row.reportedFile;
      if (fault == Fault::countTooLarge && !row.reportedFile.empty())
        place = pastTheEnd(lineCount(home / reportedFile));
      if (!row.report.empty()) place = row.report;
      writeFile(home / "keys.script", run.keys);
      const auto before = snapshot(home);

      const RunResult result =
          qelt::e2e::run(home / run.program, {"--script", "keys.script"}, home, 60);

      EXPECT_EQ(result.status, 1) << result.err;
      const std::string report = withSingleSeparators(result.err);
      EXPECT_TRUE(!report.empty() && report.find('\n') == report.size() - 1)
          << "one line on standard error: " << result.err;
      EXPECT_EQ(report.rfind(run.program + ": ", 0), 0u) << report;
      const std::string fileText = isStartDirectoryFile(reportedFile)
                                       ? run.program + ": " + reportedFile + ": "
                                       : (home / reportedFile).string() + ": ";
      EXPECT_NE(report.find(fileText), std::string::npos) << "names " << fileText << ": " << report;
      EXPECT_NE(report.find(place), std::string::npos) << "says \"" << place << "\": " << report;
      const std::string changes = changedEntries(before, snapshot(home));
      EXPECT_EQ(changes, "") << "files of the home";
    }
  }
  EXPECT_GT(cases, 0);
  RecordProperty("cases", cases);
}

INSTANTIATE_TEST_SUITE_P(Programs, BadInput,
                         ::testing::Values("mainmenu", "setdirs", "netsel", "flowasg", "msgmenu",
                                           "msganal", "msgsim", "msgsort", "thranal", "pollthr",
                                           "thrsim"),
                         [](const ::testing::TestParamInfo<std::string>& testInfo) {
                           return testInfo.param;
                         });

}  // namespace
}  // namespace qelt::e2e
