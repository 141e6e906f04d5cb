// qelt study against the programs: the same scenarios typed into thranal and pollthr give the
// same files and figures; a study's outputs do not depend on the thread count or on a kill; bad
// study files end with their one line and write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "RunQelt.h"
#include "StageChecks.h"
#include "ThroughputHomes.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

// Two layouts on thranal's and pollthr's cursor grid, and the keys that place them from the
// start (280.5, 183.5) and end placement: the height, gain (and for pollthr the channel) typed
// at each "+".
struct Layout {
  // The name is written into the study file and comes back in the "layout" column of study.csv,
  // where the tests look their scenario up, so it must be unique within a list of layouts.
  std::string name;
  // These lines are pasted under the layout's name line and the next "[[layout]]" follows
  // directly, so the text must end with a newline.
  std::string toml;
  std::string alohaKeys;
  std::string pollingKeys;
};

// The keys must land on the positions of the TOML text. In "three" the cursor starts at (280.5,
// 183.5) and moves 3 units a key: two left and one up give (274.5, 180.5). "9" makes the step 9
// units: two right and one down give (292.5, 189.5). "3" sets it back: four left and eight up give
// (280.5, 165.5), as y grows downwards. A bare Enter after "+" takes the program's default and
// stands for a key left out of the TOML, so the defaults of both sides are compared too.
const std::vector<Layout> layouts = {
    {"one", "stations = [{ x = 280.5, y = 183.5 }]\n", "+\n\nC", "+\n\n1\nC"},
    {"three",
     "stations = [{ x = 274.5, y = 180.5, height_m = 60, gain = 2, channel = 1 },\n"
     "  { x = 292.5, y = 189.5, height_m = 120, channel = 2 },\n"
     "  { x = 280.5, y = 165.5, height_m = 80, gain = 1.5, channel = 1 }]\n",
     "{Left}{Left}{Up}+60\n2\n9{Right}{Right}{Down}+120\n\n"
     "3{Left}{Left}{Left}{Left}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}+80\n1.5\nC",
     "{Left}{Left}{Up}+60\n2\n1\n9{Right}{Right}{Down}+120\n\n2\n"
     "3{Left}{Left}{Left}{Left}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}+80\n1.5\n1\nC"},
};

// Kept as text because the same string is typed into the programs and compared with the cell in
// study.csv. The values must agree with the penetration_percent list in studyText.
const std::vector<std::string> penetrations = {"1", "5"};

// Builds one study that covers everything the test runs through the programs: 2 analyses, 2
// layouts and 2 percentages, so 8 scenarios to look up. The interval of 60 and the 18 slots must
// stay equal to what the test types at the programs' prompts.
std::string studyText(const std::string& network) {
  // In TOML a key belongs to the table header above it, so network and analyses have to stand
  // before "[transmission]".
  std::string text = "network = \"" + network +
                     "\"\nanalyses = [\"aloha\", \"polling\"]\n"
                     "[transmission]\npenetration_percent = [1, 5]\ninterval_s = 60\n"
                     "slots_per_s = 18\n";
  // The layouts come last, each opening a new element of the layout array; their order here is the
  // order of the stations' layouts in the study.
  for (const Layout& layout : layouts)
    text += "[[layout]]\nname = \"" + layout.name + "\"\n" + layout.toml;
  return text;
}

// The rows of a CSV file without quoted fields, as maps from the header's names.
std::vector<std::map<std::string, std::string>> csvRows(const fs::path& path) {
  std::istringstream content(readFile(path));
  std::string line;
  // Starts with one empty field and opens another at each comma, so empty cells keep their place:
  // "a,,b" gives "a", "" and "b", and a trailing comma gives an empty last field. An empty line
  // gives one empty field.
  const auto split = [](const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
      if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    return fields;
  };
  // The first line names the columns. With an empty file the header is a single empty name and the
  // result has no rows.
  std::getline(content, line);
  const std::vector<std::string> header = split(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(content, line)) {
    const std::vector<std::string> fields = split(line);
    std::map<std::string, std::string> row;
    // Stops at the shorter of the two lines: surplus fields are dropped, and a column missing from
    // a short row gets no entry, so a later at() on it throws and fails the test.
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

// Finds a scenario's directory through study.csv, whose "scenario" column holds the directory's
// name, so the tests need not know how scenarios are named. The percentage is compared as text:
// "5" would not match a cell "5.0".
fs::path scenarioDir(const fs::path& out, const std::string& analysis, const std::string& layout,
                     const std::string& penetration) {
  for (const auto& row : csvRows(out / "study.csv")) {
    if (row.at("analysis") == analysis && row.at("layout") == layout &&
        row.at("transmission.penetration_percent") == penetration)
      return out / "scenarios" / row.at("scenario");
  }
  // ADD_FAILURE is used because an ASSERT cannot return from a function with a result. The failure
  // is recorded and the caller goes on with an empty path.
  ADD_FAILURE() << "no scenario " << analysis << " " << layout << " " << penetration;
  return {};
}

// The files the programs wrote up to the throughput run, and the run's own.
const std::vector<std::string> pipelineFiles = {
    "knopen", "schakels", "stuur.var", "odmatrix",     "knopen.sec", "schakels.sec", "schakels.tmp",
    "flows",  "delay",    "tijdflow",  "tijdflow.sec", "number.mes", "transmit"};

// Compares whole contents, so a different line ending or a blank too many counts as a difference.
// The names are relative to both directories.
void expectSameFiles(const fs::path& program, const fs::path& study,
                     const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The ASSERT leaves this helper but not the test that called it: the remaining names are
    // skipped, and the caller continues with its next check.
    ASSERT_TRUE(fs::exists(study / name)) << study / name;
    EXPECT_EQ(readFile(program / name), readFile(study / name)) << name << " differs";
  }
}

// Removes blanks at both ends, but no tabs or line ends. For a text of blanks alone the first
// erase already empties it; the second search then finds nothing, and npos + 1 wraps to 0, which
// is a valid place to erase from.
std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A number field of a screen: a "%" marks one wider than its pattern.
std::string shownNumber(const std::string& field) {
  // The blanks have to go first, since the mark is looked for at the front: "  %1234 " becomes
  // "%1234" and then "1234".
  std::string text = trimmed(field);
  if (!text.empty() && text.front() == '%') text.erase(0, 1);
  return text;
}

// Brings a figure of the CSV to the whole number a screen shows: "12.4" gives "12" and "12.5"
// gives "13", as lround takes halves away from zero. A text that is no number makes stod throw,
// which fails the test.
std::string rounded(const std::string& value) {
  return std::to_string(std::lround(std::stod(value)));
}

class StudyAgainstPrograms : public ::testing::TestWithParam<const char*> {};

// Runs the study once, then repeats each of its scenarios by typing it into the program. The
// programs all work in home/network and write over the files of the run before, while the study
// keeps a directory per scenario; each comparison therefore has to come straight after its program
// run.
TEST_P(StudyAgainstPrograms, EveryFileAndFigureIsTheProgramsOwn) {
  const std::string network = GetParam();
  const fs::path home = pipelineHome("study-" + network, network);
  // An empty path means the network is not available here, and the test is skipped rather than
  // failed.
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(network);
  writeFile(home / "equal.toml", studyText(network));
  // Without "--out" the results go to a directory named after the study file, here "equal".
  const RunResult study = run(qeltExecutable(), {"study", "equal.toml", "--threads", "3"}, home);
  ASSERT_EQ(study.status, 0) << study.err;
  const fs::path out = home / "equal";
  const fs::path work = home / network;

  // The names bn.1 to bn.20, compared below for the aloha scenarios.
  std::vector<std::string> routeTrees;
  for (int k = 1; k <= 20; ++k) routeTrees.push_back("bn." + std::to_string(k));
  for (const Layout& layout : layouts) {
    for (const std::string& penetration : penetrations) {
      SCOPED_TRACE(layout.name + " at " + penetration + " %");
      // The answers to the three transmission prompts in the order they are asked: percentage,
      // interval, slots. The last two repeat the values in studyText.
      const std::string transmission = penetration + "\n60\n18\n";
      // The placement keys end with "C"; "n" then declines new legend limits, and the last Enter
      // leaves the closing question without a repeat.
      RunResult program = runScript(
          home, "thranal", propagationDefaultKeys + transmission + layout.alohaKeys + "n\n\n");
      // Status 3 is the expected end: thranal hands over to thrmenu, which is waiting for an
      // option when the keys run out.
      EXPECT_EQ(program.status, 3) << program.err;
      const fs::path aloha = scenarioDir(out, "aloha", layout.name, penetration);
      // Must be done before pollthr starts, because that run uses the same work directory.
      expectSameFiles(work, aloha, pipelineFiles);
      expectSameFiles(work, aloha, routeTrees);
      expectSameFiles(work, aloha, {"thrtable.out"});

      program = runScript(home, "pollthr",
                          propagationDefaultKeys + transmission + layout.pollingKeys + "\nn\n\n\n");
      EXPECT_EQ(program.status, 3) << program.err;
      const fs::path polling = scenarioDir(out, "polling", layout.name, penetration);
      expectSameFiles(work, polling, pipelineFiles);
      // pollthr shows the figures of the last station at the end of its throughput map.
      const std::vector<Shot> shots = readShots(home / "shots");
      // The label can appear in more than one picture, so the last one is taken; it is the one
      // that belongs to the last row of stations.csv.
      const Shot* end = checks::lastShotWith(shots, "Cycle length  :");
      ASSERT_NE(end, nullptr);
      const auto stations = csvRows(polling / "stations.csv");
      const auto& last = stations.back();
      // The station number and the link count are compared as they are. The two figures after them
      // are whole numbers on the screen, so the values of the CSV are rounded first.
      EXPECT_EQ(trimmed(end->text(18, 17, 5)), last.at("station"));
      EXPECT_EQ(trimmed(end->text(20, 17, 5)), last.at("links_in_cell"));
      EXPECT_EQ(shownNumber(end->text(21, 17, 20)), rounded(last.at("cars_served")));
      EXPECT_EQ(shownNumber(end->text(22, 17, 20)), rounded(last.at("cycle_length")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, StudyAgainstPrograms, ::testing::Values("sample", "siouxfls"));

// thrsim's grid: whole positions from (280, 183), the same moves as the layouts above.
const std::vector<Layout> wholeLayouts = {
    {"one", "stations = [{ x = 280, y = 183 }]\n", "+\n\nC", ""},
    {"three",
     "stations = [{ x = 274, y = 180, height_m = 60, gain = 2 },\n"
     "  { x = 292, y = 189, height_m = 120 },\n"
     "  { x = 280, y = 165, height_m = 80, gain = 1.5 }]\n",
     layouts[1].alohaKeys, ""},
};

class StudySimulationAgainstPrograms : public ::testing::TestWithParam<const char*> {};

// The study covers two percentages with two layouts. On the programs' side the messages are made
// once per percentage through msgmenu, and both layouts then use them, with one thrsim run each.
// The message files and the counts per station must agree with the study's scenario.
TEST_P(StudySimulationAgainstPrograms, MessagesSortAndStationCountsAreThePrograms) {
  const std::string network = GetParam();
  const fs::path home = pipelineHome("study-sim-" + network, network);
  if (home.empty()) GTEST_SKIP() << test::absentSharedNetwork(network);
  // Typed into msgsim and compared with study.csv as text, so the spelling must match the list in
  // the study text below.
  const std::vector<std::string> percentages = {"0.1", "0.2"};
  std::string text = "network = \"" + network +
                     "\"\nanalyses = [\"aloha-sim\"]\n[simulation]\npenetration_percent = [0.1, "
                     "0.2]\n";
  for (const Layout& layout : wholeLayouts)
    text += "[[layout]]\nname = \"" + layout.name + "\"\n" + layout.toml;
  writeFile(home / "simulation.toml", text);
  const RunResult study = run(qeltExecutable(), {"study", "simulation.toml"}, home);
  ASSERT_EQ(study.status, 0) << study.err;
  const fs::path out = home / "simulation";
  const fs::path work = home / network;

  for (const std::string& percentage : percentages) {
    SCOPED_TRACE(percentage + " %");
    // msgmenu's choice 2 with its traffic map; in msgsim a key, the percentage and the defaults;
    // msgsort; then choice 3 and "q" at the splash screen.
    RunResult program = runScript(home, "msgmenu", "2\n\nx" + percentage + "\n\n\n\n3\nq\n");
    // Later steps read what this run left in the work directory, so a failure here ends the test.
    ASSERT_EQ(program.status, 0) << program.err;
    for (const Layout& layout : wholeLayouts) {
      SCOPED_TRACE(layout.name);
      fs::path scenario;
      // A search of its own, since the percentage stands in the simulation column here and
      // scenarioDir reads the transmission column. Without a matching row the path stays empty and
      // the check below stops the test.
      for (const auto& row : csvRows(out / "study.csv")) {
        if (row.at("layout") == layout.name &&
            row.at("simulation.penetration_percent") == percentage)
          scenario = out / "scenarios" / row.at("scenario");
      }
      ASSERT_FALSE(scenario.empty());
      // Read before thrsim runs, so these are the files as msgsim and msgsort left them.
      const auto programFiles = checks::simulationOutputFiles(work);
      // Goes through the study's files; one that the programs did not write makes at() throw,
      // which fails the test.
      for (const auto& [name, contents] : checks::simulationOutputFiles(scenario))
        EXPECT_EQ(contents, programFiles.at(name)) << name << " differs";
      // Needed before thrsim is started, because the number of Enter keys depends on it: three
      // stations take 3 + 1 = 4.
      const auto stations = csvRows(scenario / "stations.csv");
      // thrsim: the traffic map, the two screens, the placement, Enter after every station's
      // view and after the last picture, then thrmenu's option 3 and "q".
      program = runScript(home, "thrsim",
                          std::string("\n") + propagationDefaultKeys + layout.alohaKeys +
                              std::string(stations.size() + 1, '\n') + "3\nq\n");
      ASSERT_EQ(program.status, 0) << program.err;
      const std::vector<Shot> shots = readShots(home / "shots");
      for (const auto& station : stations) {
        // The number is set in two places, so station 3 is looked for as "BASE STATION  3" and
        // station 12 as "BASE STATION 12". The extra blank also keeps station 1 from matching the
        // title of station 12.
        const std::string title = "BASE STATION " +
                                  std::string(station.at("station").size() < 2 ? " " : "") +
                                  station.at("station");
        const Shot* view = checks::lastShotWith(shots, title);
        ASSERT_NE(view, nullptr) << title;
        EXPECT_EQ(trimmed(view->text(8, 48, 6)), station.at("messages_not_received")) << title;
        EXPECT_EQ(trimmed(view->text(5, 48, 7)), station.at("messages_transmitted")) << title;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, StudySimulationAgainstPrograms,
                         ::testing::Values("sample", "siouxfls"));

// A fresh home with the example study of the repository beside it.
fs::path exampleHome(const std::string& name) {
  const fs::path home = initHome(name);
  // QELT_EXAMPLES has to be a string literal, as it is joined with the file name at compile time.
  // The copy lets the tests name the study by a path relative to the home they run in.
  fs::copy_file(QELT_EXAMPLES "/sample-study.toml", home / "sample-study.toml");
  return home;
}

// Every file below `dir` (lock files aside) with its contents, by relative path.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
  // The map is ordered by path, so the unspecified order of the directory iterator has no
  // influence. Relative paths make trees in differently named directories comparable, and a stray
  // file left in one of them shows up as a difference. Empty directories are not seen.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".lock") continue;
    tree[fs::relative(entry.path(), dir).string()] = readFile(entry.path());
  }
  return tree;
}

TEST(Study, TheExampleGivesTheSameBytesOnOneThreadAndOnFour) {
  const fs::path home = exampleHome("study-threads");
  const RunResult one =
      run(qeltExecutable(), {"study", "sample-study.toml", "--threads", "1", "--out", "one"}, home);
  ASSERT_EQ(one.status, 0) << one.err;
  const RunResult four = run(
      qeltExecutable(), {"study", "sample-study.toml", "--threads", "4", "--out", "four"}, home);
  ASSERT_EQ(four.status, 0) << four.err;
  // Also guards the comparison below, which two empty trees would pass.
  EXPECT_EQ(csvRows(home / "one" / "study.csv").size(), 12u);
  // Written as EXPECT_TRUE of a comparison, so that a failure does not print the contents of the
  // files as EXPECT_EQ would.
  EXPECT_TRUE(treeOf(home / "one") == treeOf(home / "four"));
  EXPECT_FALSE(fs::exists(home / "sample")) << "the study never writes the home";
}

TEST(Study, ShardsSharingTheOutputAreCollectedIntoTheSameTable) {
  const fs::path home = exampleHome("study-shards");
  ASSERT_EQ(run(qeltExecutable(), {"study", "sample-study.toml", "--out", "whole"}, home).status,
            0);
  // The three parts run one after the other into the same directory, and together they must cover
  // the whole study.
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    const RunResult part = run(
        qeltExecutable(), {"study", "sample-study.toml", "--shard", shard, "--out", "parts"}, home);
    ASSERT_EQ(part.status, 0) << part.err;
  }
  // Collecting comes after the last shard, since the table has to hold the scenarios of all three.
  const RunResult collect =
      run(qeltExecutable(), {"study", "sample-study.toml", "--collect", "--out", "parts"}, home);
  ASSERT_EQ(collect.status, 0) << collect.err;
  EXPECT_EQ(readFile(home / "parts" / "study.csv"), readFile(home / "whole" / "study.csv"));
  // A run again finds every scenario complete and changes nothing.
  const auto before = treeOf(home / "whole");
  const RunResult again =
      run(qeltExecutable(), {"study", "sample-study.toml", "--out", "whole"}, home);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("complete already"), std::string::npos) << again.out;
  EXPECT_TRUE(before == treeOf(home / "whole"));
}

// The tree of an undisturbed run is the reference. Each delay gets its own output directory, so a
// restart finds what its own kill left and nothing from an earlier round.
TEST(StudyKillTest, AStudyKilledAndRunAgainEndsAsOneUninterruptedRun) {
  const fs::path home = exampleHome("study-kill");
  ASSERT_EQ(run(qeltExecutable(), {"study", "sample-study.toml", "--out", "whole"}, home).status,
            0);
  const auto whole = treeOf(home / "whole");
  // Where a kill lands depends on the speed of the machine; the different delays spread it over
  // the run, and the expected end is the same wherever it falls.
  for (int delayMs : {5, 20, 60, 150}) {
    SCOPED_TRACE(delayMs);
    const std::string out = "killed-" + std::to_string(delayMs);
    runKilledAfter(qeltExecutable(), {"study", "sample-study.toml", "--out", out}, home,
                   std::chrono::milliseconds(delayMs));
    const RunResult again =
        run(qeltExecutable(), {"study", "sample-study.toml", "--out", out}, home);
    ASSERT_EQ(again.status, 0) << again.err;
    // Compares every file apart from the locks, so half-written or temporary files that survive
    // the restart fail the test as well.
    EXPECT_TRUE(whole == treeOf(home / out));
  }
}

TEST(StudyConcurrentTest, TwoRunsOnOneOutputDirectoryShareItsScenariosAndSteps) {
  const fs::path home = exampleHome("study-concurrent");
  ASSERT_EQ(run(qeltExecutable(), {"study", "sample-study.toml", "--out", "whole"}, home).status,
            0);
  // The thread writes first and this function writes second; first is read after the join, so no
  // lock is needed.
  RunResult first, second;
  std::thread other([&] {
    first = run(qeltExecutable(), {"study", "sample-study.toml", "--out", "shared"}, home);
  });
  second = run(qeltExecutable(), {"study", "sample-study.toml", "--out", "shared"}, home);
  other.join();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(treeOf(home / "whole") == treeOf(home / "shared"));
}

// A study reads its home under the home's shared lock: while a writer holds the home, the study
// ends at once with the writer's line and writes nothing; once it is free the study runs.
TEST(StudyConcurrentTest, AStudyIsRefusedWhileAWriterHoldsItsHomeAndRunsOnceItIsFree) {
  const fs::path home = exampleHome("study-locked");
  // The async policy is needed: a deferred call would not start before get(), and the home would
  // be free when the study is tried.
  auto writer = std::async(std::launch::async, [&] {
    // flock holds the exclusive lock on the home's ".lock" for as long as its command runs, here
    // two seconds.
    return run("/usr/bin/flock", {"-x", (home / ".lock").string(), "sleep", "2"}, home);
  });
  // Gives flock time to take the lock. Of its two seconds about 1.7 are left, within which the
  // study has to be started and refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const RunResult refused = run(qeltExecutable(), {"study", "sample-study.toml"}, home);
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find(": in use by "), std::string::npos) << refused.err;
  // Exactly one line end: the refusal is a single line with nothing after it.
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_FALSE(fs::exists(home / "sample-study"));
  // Waits until flock has ended and the lock is released; without this the second run could be
  // refused too.
  ASSERT_EQ(writer.get().status, 0);
  const RunResult free = run(qeltExecutable(), {"study", "sample-study.toml"}, home);
  EXPECT_EQ(free.status, 0) << free.err;
}

TEST(Study, AScenarioThatFailsIsReportedInItsRowAndTheRunEndsWithStatus1) {
  // A candidate whose ".net" ends early: its import fails when the study runs.
  const fs::path home = initHome("study-failing");
  writeFile(home / "import" / "file" / "broken.net", " 3 \r\n 1  1 \r\n");
  writeFile(home / "import" / "file" / "broken.hbt", " 1 \r\n");
  // The network has to be listed here. Otherwise the study file itself would be refused as naming
  // an unknown network, and there would be no row to look at.
  writeFile(home / "filebib", "sample   net\r\nbroken   net\r\n");
  writeFile(home / "broken.toml",
            "network = \"broken\"\nanalyses = [\"aloha\"]\n"
            "[[layout]]\nstations = [{ x = 280.5, y = 183.5 }]\n");
  const RunResult result = run(qeltExecutable(), {"study", "broken.toml"}, home);
  EXPECT_EQ(result.status, 1);
  const auto rows = csvRows(home / "broken" / "study.csv");
  // An ASSERT, because the lines below index the first row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("status"), "failed");
  EXPECT_NE(rows[0].at("message").find("broken.net"), std::string::npos) << rows[0].at("message");
  EXPECT_FALSE(fs::exists(home / "broken" / "scenarios" / rows[0].at("scenario") / ".complete"));
}

struct BadStudy {
  const char* what;
  // The whole content of bad.toml; the line number in the expected message counts from its first
  // line.
  std::string text;
  std::string line;  // after "qelt study: bad.toml: "
};

TEST(Study, ABadStudyFileEndsWithOneLineAndWritesNothing) {
  // A valid layout put after the faulty part in several cases, so that the fault is the one thing
  // to report and the lines before it keep their numbers.
  const std::string layout = "[[layout]]\nstations = [{ x = 280.5, y = 183.5 }]\n";
  // Layouts and stations are counted from 1 in the messages, like the lines. In the dialog case
  // the list [4, 6.5] has one good value and one above the limit of 6, so each element of a list
  // is checked.
  const std::vector<BadStudy> cases = {
      {"unknown key", "network = \"sample\"\n[radio]\nfrequncy_mhz = 900\n" + layout,
       "line 3: radio.frequncy_mhz: unknown key; did you mean \"radio.frequency_mhz\"?"},
      {"wrong type", "network = \"sample\"\nsection_km = \"half\"\n" + layout,
       "line 2: section_km: a number is needed, not a text"},
      {"refused by the dialog", "network = \"sample\"\n[assignment]\ndelay_b = [4, 6.5]\n" + layout,
       "line 3: assignment.delay_b: the value must be from 2 to 6"},
      {"outside the map window",
       "network = \"sample\"\n[[layout]]\nstations = [{ x = 700, y = 100 }]\n",
       "line 3: layout[1].stations[1]: the position is outside the map window of aloha"},
      {"unknown network", "network = \"smaple\"\n" + layout,
       "line 1: network: \"smaple\" is neither in the home's \"variant\" nor in its "
       "\"filebib\"; did you mean \"sample\"?"},
      {"empty layout", "network = \"sample\"\n[[layout]]\nname = \"none\"\nstations = []\n",
       "line 4: layout[1].stations: the layout is empty"},
      {"no channel 0 in pollthr",
       "network = \"sample\"\n[[layout]]\nstations = [{ x = 280.5, y = 183.5, channel = 0 }]\n",
       "line 3: layout[1].stations[1].channel: the channel must be from 1 to 7"},
  };
  const fs::path home = initHome("study-bad");
  for (const BadStudy& bad : cases) {
    SCOPED_TRACE(bad.what);
    // Each case overwrites the same file in one shared home.
    writeFile(home / "bad.toml", bad.text);
    const RunResult result = run(qeltExecutable(), {"study", "bad.toml"}, home);
    EXPECT_EQ(result.status, 1);
    // Compares all of the error output, so a second message would fail as well.
    EXPECT_EQ(result.err, "qelt study: bad.toml: " + bad.line + "\n");
    EXPECT_FALSE(fs::exists(home / "bad"));
  }
}

}  // namespace
}  // namespace qelt::e2e
