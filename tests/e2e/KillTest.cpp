// Every writing program killed (SIGKILL) at many points of its run: each data file is then its
// earlier version or a whole version the run writes, "variant" and "transmit" read back whole,
// and the next run, started from what the kill left, ends with the bytes of an uninterrupted run.
//
// A scenario is a starting home, a program and its key script. Its reference runs, all from the
// same starting home, are the whole script and every shorter prefix of it: a prefix ends the
// run while the program waits for the key after it, so the files it leaves are those the
// program has at that prompt. A file of a killed run must match the starting home or one of
// those runs; anything else is a file written half or in steps with no prompt between them.
// The kills come at moments spread over the run's measured duration, and right after each file
// the run changes is replaced, where the next replacement follows within microseconds. Where a
// kill leaves some of the files that belong together new and others old, the mark of the
// unfinished run says so. SIGINT, SIGTERM and SIGHUP at moments over the run end it as a fatal
// error does: status 128 + the signal, one line, and nothing left but the marks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

// ---- What a home holds ----

// A file's content as the checks compare it; directories have a zero digest.
struct Digest {
  std::uintmax_t size = 0;
  std::size_t hash = 0;
  bool operator==(const Digest&) const = default;
  auto operator<=>(const Digest&) const = default;
};

// The files of a home by path relative to it; a directory's path ends in "/". The test's own
// files (the key script, the shots) and the program links are not part of it. "instel" names
// its home, so the home's own path is replaced by "{home}" there before it is compared.
using Snapshot = std::map<std::string, Digest>;

// What stands for a path that a state lacks.
constexpr Digest absent{std::numeric_limits<std::uintmax_t>::max(), 0};

Digest digestOf(const std::string& content) {
  return {content.size(), std::hash<std::string>{}(content)};
}

Snapshot snapshotOf(const fs::path& home) {
  Snapshot snapshot;
  for (auto entry = fs::recursive_directory_iterator(home);
       entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string path = entry->path().lexically_relative(home).string();
    if (path == "shots" || path == "keys.script") {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_symlink()) continue;
    if (entry->is_directory()) {
      snapshot[path + "/"] = {};
      continue;
    }
    std::string content = readFile(entry->path());
    if (path == "instel") {
      const std::string own = home.string() + "/";
      for (std::size_t at; (at = content.find(own)) != std::string::npos;)
        content.replace(at, own.size(), "{home}/");
    }
    snapshot[path] = digestOf(content);
  }
  return snapshot;
}

// What a kill may leave that no whole run leaves: a writer's temporary file (".NAME.tmpXXXXXX"
// beside its target), an import's building directory (".import-NAME-XXXXXX" in home) with all it
// holds, the scratch files of the section adjustment ("knopen.tmp") and of the sort ("sort." and
// two digits), and the marks of unfinished runs: of an import not yet listed in "variant", and of
// the programs whose files belong together.
enum class Leftover { none, writerTemporary, importDirectory, scratchFile, runMark };

Leftover leftoverKind(const std::string& path) {
  static const std::regex temporary(R"(\..+\.tmp[A-Za-z0-9]{6})");
  static const std::regex building(R"(\.import-.+-[A-Za-z0-9]{6})");
  static const std::regex scratch(R"(knopen\.tmp|sort\.\d\d)");
  static const std::regex mark(R"(\.unfinished-(import|netsel|flowasg|msgsim|msgsort))");
  const fs::path p = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
  for (const fs::path& part : p)
    if (std::regex_match(part.string(), building)) return Leftover::importDirectory;
  const std::string name = p.filename();
  if (std::regex_match(name, temporary)) return Leftover::writerTemporary;
  if (std::regex_match(name, scratch)) return Leftover::scratchFile;
  if (std::regex_match(name, mark)) return Leftover::runMark;
  return Leftover::none;
}

// Every content each path has in some state; `absent` where a state lacks the path.
using Versions = std::map<std::string, std::set<Digest>>;

Versions versionsOf(const std::vector<Snapshot>& states) {
  std::set<std::string> paths;
  for (const Snapshot& state : states)
    for (const auto& [path, digest] : state) paths.insert(path);
  Versions versions;
  for (const std::string& path : paths)
    for (const Snapshot& state : states) {
      const auto found = state.find(path);
      versions[path].insert(found == state.end() ? absent : found->second);
    }
  return versions;
}

// ---- Reading back whole ----

std::vector<std::string> crlfLines(const std::string& text, bool& whole) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  whole = start == text.size();
  return lines;
}

bool isNumber(const std::string& field) {
  static const std::regex number(R"(-?(\d+\.?\d*|\.\d+)(E[-+]\d+)?)");
  return std::regex_match(field, number);
}

// "variant": N, the index, and N records of name, section length and explanation.
std::string variantProblem(const std::string& text) {
  bool whole = false;
  const std::vector<std::string> lines = crlfLines(text, whole);
  if (!whole || lines.size() < 2) return "is cut off";
  std::istringstream first(lines[0]);
  int count = -1;
  first >> count;
  if (count < 0 || lines.size() != 2 + 3 * static_cast<std::size_t>(count))
    return "holds " + std::to_string(lines.size()) + " lines for " + lines[0] + " networks";
  return {};
}

// "transmit": four records of three numbers.
std::string transmitProblem(const std::string& text) {
  bool whole = false;
  const std::vector<std::string> lines = crlfLines(text, whole);
  if (!whole || lines.size() != 4) return "does not hold four whole lines";
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    int count = 0;
    for (std::string field; fields >> field; ++count)
      if (!isNumber(field)) return "holds \"" + field + "\"";
    if (count != 3) return "has a line of " + std::to_string(count) + " numbers";
  }
  return {};
}

// ---- Scenarios ----

struct Scenario {
  std::string name;
  std::string network;  // "sample", or a network of the shared data, copied in
  // Brings a home, made by `qelt init` with the network ready for import, to the start.
  std::function<void(const fs::path& home)> prepare;
  std::string program;
  std::string keys;
  // The keys of the run after a kill; the same keys unless a scenario says otherwise.
  std::function<std::string(const fs::path& killedHome)> nextKeys;
  int timedKills = 24;
  bool killAfterEachChange = true;
  // Files written after others: once `last` holds its new version, each of `before` does.
  struct Ordering {
    std::string last;
    std::vector<std::string> before;
  };
  std::vector<Ordering> order;
  // Files that belong together: where some hold their new version and others their earlier
  // one, one of the marks is there.
  struct Together {
    std::vector<std::string> marks;
    std::vector<std::string> files;
  };
  std::vector<Together> together;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

// From the splash screen: option 1, candidate 1, an explanation, 500 m kept, and q at the
// splash screen that follows.
constexpr const char* importKeys = "\n1\n1\nMy town\n\nq\n";
// After an import that reached "variant": network 1 chosen again with its section length.
constexpr const char* reselectKeys = "\n1\n1\n\nq\n";
// The assignment from the splash screen: delay A, B, the random-cost A, Enter at three maps.
std::string assignmentKeys(const std::string& delayA) {
  return "\n2\n" + delayA + "\n\n\n\n\n\nq\n";
}
// msganal with a penetration rate, then option 3 of the message menu and q.
std::string messageModelKeys(const std::string& penetration) {
  return penetration + "\n\n\n\n3\nq\n";
}
// The simulation from the splash screen (msgmenu choice 2, Enter at its map, a key, the
// percentage, interval and message length, Enter at the end); msgsort runs; msgmenu 3, q.
std::string simulationKeys(const std::string& percentage) {
  return "\n3\n2\n\nx" + percentage + "\n\n\n\n3\nq\n";
}
// The propagation screens with their defaults, then the transmission parameters.
std::string throughputStart(const std::string& penetration) {
  return std::string(9, '\n') + penetration + "\n\n\n";
}
const std::string twoStations = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";
const std::string threeStationsOnTwoChannels =
    "9{Left}{Left}{Left}{Left}+\n\n1\n"
    "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}+\n\n1\n"
    "{Left}{Left}{Left}{Left}{Down}{Down}{Down}+\n\n2\nC";

void runOrFail(const fs::path& home, const std::string& program, const std::string& keys,
               int expected = 0) {
  const RunResult result = runScript(home, program, keys);
  ASSERT_EQ(result.status, expected) << program << " with \"" << keys << "\": " << result.err;
}

void imported(const fs::path& home) {
  runOrFail(home, "mainmenu", importKeys);
}
void assigned(const fs::path& home) {
  imported(home);
  runOrFail(home, "mainmenu", assignmentKeys(""));
}
void modelled(const fs::path& home) {
  assigned(home);
  runOrFail(home, "msganal", messageModelKeys(""));
}

std::string importOrReselect(const fs::path& killed) {
  return std::stoi(readFile(killed / "variant")) > 0 ? reselectKeys : importKeys;
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> list;
  for (const std::string network : {"sample", "anaheim"}) {
    const bool large = network != "sample";
    const std::string work = network + "/";
    const auto add = [&](const std::string& name, std::function<void(const fs::path&)> prepare,
                         const std::string& program, const std::string& keys) -> Scenario& {
      list.push_back({network + name,
                      network,
                      std::move(prepare),
                      program,
                      keys,
                      {},
                      large ? 10 : 24,
                      true,
                      {},
                      {}});
      return list.back();
    };
    {
      Scenario& s = add(
          "Import", [](const fs::path&) {}, "mainmenu", importKeys);
      s.nextKeys = importOrReselect;
      s.order = {{"variant",
                  {work + "knopen", work + "schakels", work + "stuur.var", work + "odmatrix",
                   work + "number.mes", work + "transmit"}}};
      s.together = {{{work + ".unfinished-netsel"},
                     {work + "knopen.sec", work + "schakels.sec", work + "schakels.tmp"}}};
    }
    {
      Scenario& s = add("SectionAdjustment", imported, "netsel", "0\n250\nq\n");
      s.order = {{"variant", {work + "knopen.sec", work + "schakels.sec", work + "schakels.tmp"}}};
      s.together = {
          {{work + ".unfinished-netsel"},
           {work + "knopen.sec", work + "schakels.sec", work + "schakels.tmp", "variant"}}};
    }
    {
      Scenario& s = add(
          "Assignment",
          [](const fs::path& home) {
            imported(home);
            runOrFail(home, "mainmenu", assignmentKeys("2"));
          },
          "mainmenu", assignmentKeys(""));
      // The kills after each route-tree file are made on the sample network.
      s.killAfterEachChange = !large;
      std::vector<std::string> iterations = {work + "flows"};
      for (int k = 1; k <= 20; ++k) iterations.push_back(work + "bn." + std::to_string(k));
      s.order = {{work + "delay", iterations}, {work + "tijdflow", {work + "delay"}}};
      iterations.push_back(work + "delay");
      iterations.push_back(work + "tijdflow");
      s.together = {{{work + ".unfinished-flowasg"}, iterations}};
    }
    {
      Scenario& s = add(
          "SimulationAndSort",
          [large](const fs::path& home) {
            modelled(home);
            if (!large) runOrFail(home, "mainmenu", simulationKeys("3"));
          },
          "mainmenu", simulationKeys(large ? "1" : "5"));
      std::vector<std::string> messageFiles = {work + "wfs.xy", work + "number.mes"};
      for (int k = 10; k <= 23; ++k) messageFiles.push_back(work + "wfa." + std::to_string(k));
      s.order = {{work + "number.mes", {work + "wfs.xy"}},
                 {work + "fclr", messageFiles},
                 {work + "transmit", {work + "fclr"}},
                 {work + "sorts", {work + "transmit"}}};
      messageFiles.push_back(work + "fclr");
      messageFiles.push_back(work + "transmit");
      s.together = {{{work + ".unfinished-msgsim"}, messageFiles},
                    {{work + ".unfinished-msgsim", work + ".unfinished-msgsort"},
                     {work + "number.mes", work + "sorts"}}};
    }
    if (large) continue;
    {
      Scenario& s = add(
          "MessageModel",
          [](const fs::path& home) {
            assigned(home);
            runOrFail(home, "msganal", messageModelKeys("5"));
          },
          "msganal", messageModelKeys(""));
      s.order = {{work + "transmit", {work + "tijdflow.sec"}}};
    }
    {
      Scenario& s = add("AlohaThroughput", modelled, "thranal",
                        throughputStart("2") + twoStations + "n\n\n3\nq\n");
      s.order = {{work + "transmit", {work + "thrtable.out"}}};
    }
    add("PollingThroughput", modelled, "pollthr",
        throughputStart("3") + threeStationsOnTwoChannels + "\nn\n\n\nq\n");
    add("Settings", imported, "setdirs", "2\n/data/new\n\n9\nq\n");
  }
  return list;
}

// ---- Runs ----

// The ends of the keys of a script: a cut at each gives a prefix that stops at a whole key.
std::vector<std::size_t> keyEnds(const std::string& keys) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < keys.size();) {
    if (keys[at] == '{' && at + 1 < keys.size() && keys[at + 1] != '{')
      at = keys.find('}', at) + 1;
    else
      at += keys[at] == '{' ? 2 : 1;
    ends.push_back(at);
  }
  return ends;
}

// Runs `work(i)` for i = 0..count-1 on a few threads.
void forEachParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) work(i);
    });
  for (std::thread& thread : pool) thread.join();
}

// Two threads: the message files and the sort's chunks are still written on threads of their
// own, and the runs that go on side by side do not crowd each other out.
const std::vector<std::string> scriptArgs = {"--script", "keys.script", "--threads", "2"};

KilledRun runToTheEnd(const fs::path& home, const std::string& program) {
  return runKilledWhen(home / program, scriptArgs, home, [](microseconds) { return false; });
}

// What identifies the version of a path: its inode, or 0 when it is absent.
ino_t identityOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// One kill: when it comes, and what it found.
struct Kill {
  std::string moment;  // "after 1234 us" or "after NAME changed"
  int signal = SIGKILL;
  microseconds delay{};
  std::string watched;  // a path relative to home, for a kill after its change
  bool landed = false;
  bool stopped = false;  // a stop signal ended it as a fatal error does
  std::vector<std::string> problems;
  std::map<Leftover, std::set<std::string>> leftovers;
};

class KillTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(KillTest, EveryFileIsItsEarlierOrAWholeVersionAndTheNextRunEndsAsAWholeOne) {
  const Scenario& scenario = GetParam();
  const fs::path base = freshDirectory("kill-" + scenario.name);
  const fs::path start = homeWithNetwork("kill-" + scenario.name + "/start", scenario.network);
  if (start.empty()) GTEST_SKIP() << test::absentSharedNetwork(scenario.network);
  scenario.prepare(start);
  if (HasFatalFailure()) return;
  const Snapshot earlier = snapshotOf(start);

  // The whole run, then every prefix of its keys. The whole run is timed alone, the shortest of
  // three, since a busy machine stretches some runs.
  const fs::path whole = base / "whole";
  microseconds duration = microseconds::max();
  for (int run = 1; run <= 3; ++run) {
    copyHome(start, whole);
    writeFile(whole / "keys.script", scenario.keys);
    const KilledRun reference = runToTheEnd(whole, scenario.program);
    ASSERT_EQ(reference.status, 0) << reference.err;
    duration = std::min(duration, reference.elapsed);
  }
  const Snapshot final = snapshotOf(whole);

  const std::vector<std::size_t> cuts = keyEnds(scenario.keys);
  std::vector<Snapshot> states(cuts.size() + 1);
  states[0] = earlier;
  states[cuts.size()] = final;
  std::mutex problemsLock;
  std::vector<std::string> prefixProblems;
  forEachParallel(cuts.size() - 1, [&](std::size_t i) {
    const fs::path home = base / ("prefix-" + std::to_string(i));
    copyHome(start, home);
    writeFile(home / "keys.script", scenario.keys.substr(0, cuts[i]));
    const KilledRun prefix = runToTheEnd(home, scenario.program);
    if (prefix.status != 3 && prefix.status != 0) {
      std::lock_guard lock(problemsLock);
      prefixProblems.push_back("prefix of " + std::to_string(cuts[i]) + " characters: status " +
                               std::to_string(prefix.status) + ": " + prefix.err);
    }
    states[i + 1] = snapshotOf(home);
    fs::remove_all(home);
  });
  ASSERT_TRUE(prefixProblems.empty()) << prefixProblems.front();
  const Versions versions = versionsOf(states);

  // The kills: at moments spread over the run, and right after each change of a file.
  std::vector<Kill> kills;
  for (int k = 0; k < scenario.timedKills; ++k) {
    Kill kill;
    kill.delay = duration * (2 * k + 1) / (2 * scenario.timedKills);
    kill.moment = "after " + std::to_string(kill.delay.count()) + " us";
    kills.push_back(kill);
  }
  // The signals over the later part of the run: the start of the executable, before the program
  // handles them, takes much of a short run.
  constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
  constexpr int signalledStops = 6;
  for (int k = 0; k < signalledStops; ++k) {
    Kill kill;
    kill.signal = stopSignals[k % 3];
    kill.delay = duration * (signalledStops + 2 * k + 1) / (4 * signalledStops);
    kill.moment = "by signal " + std::to_string(kill.signal) + " after " +
                  std::to_string(kill.delay.count()) + " us";
    kills.push_back(kill);
  }
  auto isChanged = [](const auto& version) {
    return version.second.size() >= 2 && leftoverKind(version.first) == Leftover::none;
  };
  // A run of few changes gets a stop signal at each of them, so that one surely lands while the
  // program handles signals even on a busy machine; a longer one at every third.
  const auto changes = std::count_if(versions.begin(), versions.end(), isChanged);
  const int signalEvery = changes <= 6 ? 1 : 3;
  int change = 0;
  for (const auto& version : versions) {
    const auto& path = version.first;
    if (!isChanged(version)) continue;
    Kill kill;
    kill.watched = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
    kill.moment = "after " + path + " changed";
    if (scenario.killAfterEachChange) kills.push_back(kill);
    // Changes also by a stop signal, which then certainly comes during the program.
    if (change++ % signalEvery != 0) continue;
    kill.signal = stopSignals[(change / signalEvery) % 3];
    kill.moment = "by signal " + std::to_string(kill.signal) + " " + kill.moment;
    kills.push_back(kill);
  }

  forEachParallel(kills.size(), [&](std::size_t i) {
    Kill& kill = kills[i];
    const fs::path home = base / ("kill-" + std::to_string(i));
    copyHome(start, home);
    writeFile(home / "keys.script", scenario.keys);
    KilledRun killed;
    if (kill.watched.empty()) {
      killed = runKilledAfter(home / scenario.program, scriptArgs, home, kill.delay, kill.signal);
    } else {
      const fs::path watched = home / kill.watched;
      const ino_t before = identityOf(watched);
      killed = runKilledWhen(
          home / scenario.program, scriptArgs, home,
          [&](microseconds) { return identityOf(watched) != before; }, 120, kill.signal);
    }
    // A signal before the program set up its handlers ends it as SIGKILL does.
    const bool stopped = kill.signal != SIGKILL && killed.signalled && killed.status > 0;
    kill.landed = killed.killed || stopped;
    kill.stopped = stopped;
    if (stopped) {
      static const std::regex stopLine(
          R"((mainmenu|netsel|flowasg|msgmenu|msganal|msgsim|msgsort|thrmenu|thranal|thrsim|pollthr|setdirs): stopped by SIG(INT|TERM|HUP)\n)");
      if (killed.status != 128 + kill.signal || !std::regex_match(killed.err, stopLine))
        kill.problems.push_back("the stopped run ended with status " +
                                std::to_string(killed.status) + " and said \"" + killed.err + "\"");
    } else if (!killed.killed && killed.status != 0) {
      kill.problems.push_back("the run ended with status " + std::to_string(killed.status) + ": " +
                              killed.err);
    }

    // Each file: its earlier version or one a reference run has.
    const Snapshot left = snapshotOf(home);
    std::set<std::string> paths;
    for (const auto& [path, digest] : left) paths.insert(path);
    for (const auto& [path, contents] : versions) paths.insert(path);
    for (const std::string& path : paths) {
      const auto found = left.find(path);
      const Digest got = found == left.end() ? absent : found->second;
      if (const Leftover kind = leftoverKind(path); kind != Leftover::none) {
        kill.leftovers[kind].insert(path);
        continue;
      }
      const auto known = versions.find(path);
      if (known == versions.end())
        kill.problems.push_back(path + " is there, but no whole run has it");
      else if (!known->second.contains(got))
        kill.problems.push_back(path + (got == absent
                                            ? " is missing, though every whole run has it"
                                            : " holds a version that no whole run writes"));
    }
    // A file written after others is new only where they are.
    const auto contentOf = [](const Snapshot& state, const std::string& path) {
      const auto found = state.find(path);
      return found == state.end() ? absent : found->second;
    };
    for (const Scenario::Ordering& ordering : scenario.order) {
      const Digest now = contentOf(left, ordering.last);
      if (now == contentOf(earlier, ordering.last) || !(now == contentOf(final, ordering.last)))
        continue;
      for (const std::string& before : ordering.before)
        if (!(contentOf(left, before) == contentOf(final, before)))
          kill.problems.push_back(ordering.last + " holds its new version, " + before +
                                  " does not yet");
    }
    // Files that belong together are all new, all old, or marked.
    for (const Scenario::Together& set : scenario.together) {
      std::string someNew, someOld;
      for (const std::string& file : set.files) {
        const Digest now = contentOf(left, file);
        if (contentOf(earlier, file) == contentOf(final, file)) continue;
        if (now == contentOf(final, file)) someNew = file;
        if (now == contentOf(earlier, file)) someOld = file;
      }
      const bool marked = std::any_of(set.marks.begin(), set.marks.end(),
                                      [&](const auto& mark) { return left.contains(mark); });
      if (!someNew.empty() && !someOld.empty() && !marked)
        kill.problems.push_back(someNew + " is new, " + someOld + " is not, and no " +
                                set.marks.front() + " says so");
    }
    // A stopped run ends as a fatal error does: its temporaries and scratch files are gone.
    if (stopped)
      for (const auto& [kind, found] : kill.leftovers)
        if (kind != Leftover::runMark)
          kill.problems.push_back("the stopped run left " + *found.begin());
    // "variant" and every "transmit" read back whole.
    if (const std::string problem = variantProblem(readFile(home / "variant")); !problem.empty())
      kill.problems.push_back("variant " + problem);
    for (const auto& [path, digest] : left) {
      if (fs::path(path).filename() != "transmit" || leftoverKind(path) != Leftover::none) continue;
      if (const std::string problem = transmitProblem(readFile(home / path)); !problem.empty())
        kill.problems.push_back(path + " " + problem);
    }

    // The next run from what the kill left ends with the files of the whole run.
    writeFile(home / "keys.script", scenario.nextKeys ? scenario.nextKeys(home) : scenario.keys);
    const KilledRun next = runToTheEnd(home, scenario.program);
    if (next.status != 0) {
      kill.problems.push_back("the next run ended with status " + std::to_string(next.status) +
                              ": " + next.err);
    } else {
      const Snapshot after = snapshotOf(home);
      for (const auto& [path, digest] : after)
        if (!final.contains(path))
          kill.problems.push_back("after the next run " + path + " is left");
      for (const auto& [path, digest] : final) {
        const auto found = after.find(path);
        if (found == after.end())
          kill.problems.push_back("after the next run " + path + " is missing");
        else if (!(found->second == digest))
          kill.problems.push_back("after the next run " + path + " differs from the whole run's");
      }
    }
    fs::remove_all(home);
  });
  fs::remove_all(base);

  int landed = 0;
  int stopped = 0;
  std::map<Leftover, std::set<std::string>> leftovers;
  for (const Kill& kill : kills) {
    landed += kill.landed;
    stopped += kill.stopped;
    for (const auto& [kind, paths] : kill.leftovers)
      leftovers[kind].insert(paths.begin(), paths.end());
    for (const std::string& problem : kill.problems)
      ADD_FAILURE() << scenario.name << ", killed " << kill.moment << ": " << problem;
  }
  std::cout << scenario.name << ": a whole run takes " << duration.count() << " us; "
            << kills.size() << " kills, " << landed << " inside the run, " << stopped
            << " stopped by a signal; left by kills:";
  static const std::map<Leftover, const char*> kindNames = {
      {Leftover::writerTemporary, "writer temporaries"},
      {Leftover::importDirectory, "import directories"},
      {Leftover::scratchFile, "scratch files"},
      {Leftover::runMark, "marks"}};
  if (leftovers.empty()) std::cout << " nothing";
  for (const auto& [kind, paths] : leftovers) {
    // Named with "XXXXXX" for the unique part, each name once.
    static const std::regex unique(R"((\.tmp|\.import-[^/]+-)[A-Za-z0-9]{6})");
    std::set<std::string> names;
    for (const std::string& path : paths)
      names.insert(std::regex_replace(path, unique, "$1XXXXXX"));
    std::cout << " " << paths.size() << " " << kindNames.at(kind) << " (";
    const char* separator = "";
    for (const std::string& name : names) std::cout << std::exchange(separator, ", ") << name;
    std::cout << ")";
  }
  std::cout << "\n";
  // Enough kills must fall inside the run, or they test little; the moments are measured on a
  // machine that may be busy, so not all of them do.
  EXPECT_GE(landed * 4, static_cast<int>(kills.size())) << scenario.name;
  EXPECT_GE(stopped, 1) << scenario.name << ": no signal stopped the run";
}

// What an import killed after its directory was placed and before "variant" listed it leaves,
// made by hand: the next import replaces the marked directory and removes what the killed
// writers left, so the home ends as after one whole import.
TEST(KilledImport, IsDoneAgainByTheNextImportWhichClearsWhatTheKillLeft) {
  const fs::path whole = initHome("killed-import/whole");
  runOrFail(whole, "mainmenu", importKeys);
  const fs::path home = initHome("killed-import/left");
  fs::copy(whole / "sample", home / "sample", fs::copy_options::recursive);
  fs::remove(home / "sample" / "knopen.sec");
  writeFile(home / "sample" / ".unfinished-import", "");
  writeFile(home / "sample" / ".knopen.sec.tmpAb12Cd", " 62 \r\n");
  fs::create_directory(home / ".import-sample-Zy98Xw");
  writeFile(home / ".import-sample-Zy98Xw" / "knopen", " 62 \r\n");
  writeFile(home / ".variant.tmpQ1w2E3", " 1 \r\n");

  runOrFail(home, "mainmenu", importKeys);
  EXPECT_EQ(snapshotOf(home), snapshotOf(whole));

  // A directory of that name without the marker is not the suite's to replace.
  const fs::path other = initHome("killed-import/other");
  fs::create_directory(other / "sample");
  writeFile(other / "sample" / "notes", "mine");
  const RunResult refused = runScript(other, "mainmenu", importKeys);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("directory already exists"), std::string::npos) << refused.err;
  EXPECT_EQ(readFile(other / "sample" / "notes"), "mine");
}

INSTANTIATE_TEST_SUITE_P(Programs, KillTest, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& testInfo) {
                           return testInfo.param.name;
                         });

}  // namespace
}  // namespace qelt::e2e
