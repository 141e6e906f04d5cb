// Hostile values, names, counts and inputs, as an adversarial user would try them beyond the
// bad-input matrix: each run ends with one line and a status below 128, writes nothing outside
// the home, and leaves the home's files as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path tntpFixtures = fs::path(QELT_TEST_DATA) / "tntp";

enum class Stage { imported, assigned };

// A copy of a home, its "instel" naming the copy.
void copyHome(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove(to / "keys.script");
  fs::remove_all(to / "shots");
  writeFile(to / "instel", to.string() + "/\r\n" + to.string() + "/import/\r\n");
}

// A fresh copy of a home with the sample network imported (and assigned), made once per run of
// the test binary.
fs::path homeAt(Stage stage, const std::string& name) {
  static std::map<Stage, fs::path> prepared;
  if (!prepared.count(stage)) {
    fs::path home = initHome(std::string("hostile-prepared-") +
                             (stage == Stage::imported ? "imported" : "assigned"));
    std::string keys = std::string(importSampleKeys) + "q\n";
    // Back at the splash screen after the import: option 2 with every default of flowasg.
    if (stage == Stage::assigned) keys = std::string(importSampleKeys) + "\n2\n\n\n\n\n\n\nq\n";
    const RunResult result = runScript(home, "mainmenu", keys);
    if (result.status != 0) throw std::runtime_error("preparing a home: " + result.err);
    prepared[stage] = home;
  }
  const fs::path home = freshDirectory(name);
  fs::remove(home);
  copyHome(prepared[stage], home);
  return home;
}

// Every entry below `directory` with its bytes, but the tests' own key scripts and shots.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(directory);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), directory).string();
    if (it->path().filename() == "keys.script" || it->path().filename() == "shots") {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink())
      entries[name] = "link";
    else if (it->is_directory())
      entries[name] = "directory";
    else if (it->is_regular_file())
      entries[name] = readFile(it->path());
  }
  return entries;
}

// The entries added, removed or changed between two snapshots; empty when none.
std::string changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string changed;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end())
      changed += " removed " + name + ";";
    else if (now->second != bytes)
      changed += " changed " + name + ";";
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) changed += " added " + name + ";";
  return changed;
}

// Lines of standard error.
int errorLines(const RunResult& result) {
  return static_cast<int>(std::count(result.err.begin(), result.err.end(), '\n'));
}

// The fields of line `line` (1-based) of a data file, blank-separated, and the file put back
// together with field `field` of that line replaced by `value`.
std::string withField(const std::string& content, int line, int field, const std::string& value) {
  std::vector<std::string> lines;
  std::istringstream in(content);
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  std::string& target = lines.at(static_cast<std::size_t>(line - 1));
  std::istringstream fields(target);
  std::vector<std::string> values;
  for (std::string v; fields >> v;) values.push_back(v);
  values.at(static_cast<std::size_t>(field - 1)) = value;
  target.clear();
  for (const std::string& v : values) target += " " + v + " ";
  target += "\r";
  std::string result;
  for (const std::string& text : lines) result += text + "\n";
  return result;
}

// A broken value of a link record of the sample network's ".net" file: netsel's import refuses
// it with one line that names the file, the link and the value, and lists nothing.
TEST(HostileValues, TheImportRefusesANegativeLinkLengthTimeOrCapacityAndTakesALengthOfZero) {
  struct Case {
    int value;  // of the link record
    std::string number;
    std::string report;  // empty: the import goes through
  };
  const std::vector<Case> cases = {
      {6, "-3", "link 1: the length (value 6) -3 km is negative; it must be 0 or more"},
      {5, "-1.5", "link 1: the travel time Tmin (value 5) -1.5 minutes is negative"},
      {4, "-200", "link 1: the capacity (value 4) -200 is negative"},
      {6, "0", ""},
  };
  for (const Case& c : cases) {
    const fs::path home = initHome("hostile-import");
    const fs::path net = home / "import" / "file" / "sample.net";
    // Line 53 holds the link count; line 54 link 1.
    writeFile(net, withField(readFile(net), 54, c.value, c.number));
    const std::string variant = readFile(home / "variant");
    const RunResult result = runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n");
    if (c.report.empty()) {
      EXPECT_EQ(result.status, 0) << c.number << ": " << result.err;
      continue;
    }
    EXPECT_EQ(result.status, 1) << c.number;
    EXPECT_EQ(errorLines(result), 1) << result.err;
    EXPECT_NE(result.err.find("netsel: " + net.string() + ": " + c.report), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(home / "variant"), variant) << c.number;
    EXPECT_FALSE(fs::exists(home / "sample")) << c.number;
  }
}

// The working files edited by hand after the import and the assignment: a negative or
// non-finite cost where "schakels", "DELAY" and "tijdflow" are read is a fatal error that names
// the file and the link, not a crash in the route search.
TEST(HostileValues, NegativeCostsInTheWorkingFilesEndTheirReaderWithOneLine) {
  struct Case {
    std::string program;
    std::string keys;
    std::string file;
    int line;
    int field;
    std::string value;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"msgsim", "x\n\n\n\n3\nq\n", "delay", 2, 2, "-4",
       "link 1: the travel time -4 minutes is negative"},
      {"flowasg", "\n\n\n\n\n\nq\n", "schakels", 3, 6, "-3",
       "link 2: the length (value 6) -3 km is negative"},
      {"msgsim", "x\n\n\n\n3\nq\n", "schakels", 2, 5, "-2",
       "link 1: the travel time Tmin (value 5) -2 minutes is negative"},
      {"msganal", "\n\n\n\n3\nq\n", "tijdflow", 2, 3, "-4",
       "link 1: the travel time -4 minutes is negative"},
  };
  for (const Case& c : cases) {
    const fs::path home = homeAt(Stage::assigned, "hostile-costs");
    const fs::path file = home / "sample" / c.file;
    writeFile(file, withField(readFile(file), c.line, c.field, c.value));
    const auto before = snapshot(home);
    const RunResult result = runScript(home, c.program, c.keys);
    EXPECT_EQ(result.status, 1) << c.program << " " << c.file << ": " << result.err;
    EXPECT_EQ(errorLines(result), 1) << result.err;
    // msgsim's working directory has a doubled separator after the home.
    EXPECT_TRUE(result.err.starts_with(c.program + ": " + home.string()) &&
                result.err.find("/sample/" + c.file + ": " + c.report) != std::string::npos)
        << result.err;
    EXPECT_EQ(changes(before, snapshot(home)), "") << c.program << " " << c.file;
  }
}

// Names and directories read back: a "variant" naming "../outside" or an "instel" whose
// directory holds a comma is refused where it is read, and nothing is written outside the home.
TEST(HostileValues, NamesAndDirectoriesReadBackAreCheckedAndNothingIsWrittenOutsideTheHome) {
  struct Case {
    std::string what;
    std::string file;
    std::string content;  // of the file, with HOME for the home directory
    std::string report;
  };
  const std::vector<Case> cases = {
      {"a name leading out of the home", "variant",
       " 1 \r\n 1 \r\n../outside\r\n .5 \r\nMy town\r\n",
       "variant: line 3: \"../outside\" is not a plain network name"},
      {"a count of 1E+30", "variant", " 1E+30 \r\n 1 \r\nsample  \r\n .5 \r\nMy town\r\n",
       "variant: line 1: the count of networks 1E+30 is too large"},
      {"a NUL byte in a name", "variant",
       std::string(" 1 \r\n 1 \r\nsam") + '\0' + "ple\r\n .5 \r\nx\r\n",
       "variant: line 3: a NUL byte; this is not a text data file"},
      {"a comma in the home directory", "instel", "\"HOME,x/\"\r\nHOME/import/\r\n",
       "instel: line 1: the home directory \"HOME,x/\" holds a comma"},
  };
  for (const Case& c : cases) {
    const fs::path home = homeAt(Stage::assigned, "hostile-names");
    const fs::path outside = home.parent_path();
    std::string content = c.content;
    for (std::size_t at; (at = content.find("HOME")) != std::string::npos;)
      content.replace(at, 4, home.string());
    std::string report = c.report;
    if (auto at = report.find("HOME"); at != std::string::npos)
      report.replace(at, 4, home.string());
    writeFile(home / c.file, content);
    const auto before = snapshot(outside);
    const RunResult result = runScript(home, "flowasg", "\n\n\n\n\n\nq\n");
    EXPECT_EQ(result.status, 1) << c.what << ": " << result.err;
    EXPECT_EQ(errorLines(result), 1) << result.err;
    EXPECT_NE(result.err.find(report), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(changes(before, snapshot(outside)), "") << c.what;
    fs::remove_all(home);
  }
}

// `qelt init` refuses an empty name as a usage error and a path "instel" could not hold, and
// makes nothing.
TEST(HostileValues, InitRefusesAnEmptyNameAndAPathThatInstelCannotHold) {
  const fs::path parent = freshDirectory("hostile-init");
  const RunResult empty = run(qeltExecutable(), {"init", ""}, parent);
  EXPECT_EQ(empty.status, 2) << empty.err;
  EXPECT_NE(empty.err.find("qelt: init needs a directory, not an empty name"), std::string::npos)
      << empty.err;
  const RunResult comma = run(qeltExecutable(), {"init", "a,b"}, parent);
  EXPECT_EQ(comma.status, 1) << comma.err;
  EXPECT_EQ(errorLines(comma), 1) << comma.err;
  EXPECT_NE(comma.err.find("a,b: cannot be a home: its path holds a comma"), std::string::npos)
      << comma.err;
  EXPECT_TRUE(fs::is_empty(parent));
}

// setdirs takes no directory that "instel" could not hold (a comma typed in quotes): the screen
// says why, and "instel" keeps the old one.
TEST(HostileValues, SetdirsDoesNotTakeADirectoryWithAComma) {
  const fs::path home = initHome("hostile-setdirs");
  const std::string instel = readFile(home / "instel");
  const RunResult result = runScript(home, "setdirs", "1\n\"/tmp/a,b\"\n\n9\nq\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(home / "instel"), instel);
  const std::vector<Shot> shots = readShots(home / "shots");
  const bool said = std::any_of(shots.begin(), shots.end(), [](const Shot& shot) {
    return shot.contains("Not taken: the name") && shot.contains("holds a comma");
  });
  EXPECT_TRUE(said);
}

// The TNTP import reads only regular files: a device, a FIFO and a directory are refused at once.
// A file that begins with a UTF-8 byte-order mark is read, and --unit-km has its range.
TEST(HostileValues, TntpImportRefusesFilesThatAreNotRegularAndReadsAByteOrderMark) {
  const fs::path home = initHome("hostile-tntp");
  const fs::path fifo = home.parent_path() / "hostile-tntp.fifo";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto args = [&](const fs::path& net) {
    return std::vector<std::string>{"import-tntp", home.string(),
                                    "--net",       net.string(),
                                    "--trips",     (tntpFixtures / "square_trips.txt").string(),
                                    "--nodes",     (tntpFixtures / "square_node.txt").string(),
                                    "--name",      "square"};
  };
  const std::string filebib = readFile(home / "filebib");
  for (const fs::path& net : {fs::path("/dev/zero"), fifo, tntpFixtures}) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = run(qeltExecutable(), args(net), home, 20);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << net;
    EXPECT_EQ(result.status, 1) << net << ": " << result.err;
    EXPECT_EQ(errorLines(result), 1) << result.err;
    EXPECT_NE(result.err.find(net.string() + ": cannot read: it is"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(home / "filebib"), filebib);
  }
  fs::remove(fifo);

  for (const char* factor : {"1e-7", "2e3", "0"}) {
    std::vector<std::string> planar = args(tntpFixtures / "square_net.txt");
    planar.insert(planar.end(), {"--unit-km", factor});
    const RunResult result = run(qeltExecutable(), planar, home);
    EXPECT_EQ(result.status, 2) << factor;
    EXPECT_NE(result.err.find("--unit-km needs a number of km per unit from 1e-6 to 1e3"),
              std::string::npos)
        << result.err;
  }

  const fs::path marked = home.parent_path() / "hostile-tntp-bom.txt";
  writeFile(marked, "\xEF\xBB\xBF" + readFile(tntpFixtures / "square_net.txt"));
  const RunResult result = run(qeltExecutable(), args(marked), home);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(home / "import" / "file" / "square.net"));
}

// A map scale of 0 in "stuur.var" would make every distance of the throughput run NaN.
TEST(HostileValues, AMapScaleOfZeroEndsTheThroughputRun) {
  const fs::path home = homeAt(Stage::imported, "hostile-scale");
  const fs::path stuur = home / "sample" / "stuur.var";
  writeFile(stuur, withField(readFile(stuur), 1, 4, "0"));
  const auto before = snapshot(home);
  const RunResult result = runScript(home, "thranal", "\n\n\n\n\n\n\n\n\n\n\n\nq\n");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(errorLines(result), 1) << result.err;
  EXPECT_NE(result.err.find("thranal: " + stuur.string() +
                            ": value 4: the map scale 0 map units per km must be above 0"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(changes(before, snapshot(home)), "");
}

// Demands far beyond any road: msgsim bounds the probe vehicles before it draws one, and ends at
// once with the limit of the number form, never with a hang or an overflow.
TEST(HostileValues, ProbeVehicleCountsBeyondTheNumberFormEndMsgsimAtOnce) {
  struct Case {
    std::string trips;
    std::string percentage;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"1E+19", "0.1", "vehicles, more than the 2000000000 a simulation draws from"},
      {"1E+12", "0.1", "vehicles, more than the 2000000000 a simulation draws from"},
      {"2E+07", "100", "probe vehicles: numbers above 9999999 cannot be written exactly"},
  };
  for (const Case& c : cases) {
    const fs::path home = homeAt(Stage::assigned, "hostile-counts");
    const fs::path od = home / "sample" / "odmatrix";
    writeFile(od, withField(readFile(od), 2, 2, c.trips));
    const auto before = snapshot(home);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = runScript(home, "msgsim", "x" + c.percentage + "\n\n\n\n3\nq\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.trips;
    EXPECT_EQ(result.status, 1) << c.trips << ": " << result.err;
    EXPECT_EQ(errorLines(result), 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("msgsim: " + home.string()) &&
                result.err.find("/sample/odmatrix: ") != std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.report), std::string::npos) << c.trips << ": " << result.err;
    EXPECT_EQ(changes(before, snapshot(home)), "") << c.trips;
  }
}

}  // namespace
}  // namespace qelt::e2e
