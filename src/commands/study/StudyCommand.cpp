// The study run: its scenarios on a pool of threads, each under its lock, skipped when complete,
// redone when a killed run left it half-written; then study.csv from the scenario directories.
#include "commands/study/StudyCommand.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "commands/study/CsvText.h"
#include "commands/study/FileLock.h"
#include "commands/study/ScenarioAnalysis.h"
#include "commands/study/ShellWords.h"
#include "commands/study/SlurmSubmit.h"
#include "commands/study/SlurmTaskStates.h"
#include "commands/study/StepCache.h"
#include "commands/study/StudyFile.h"
#include "commands/study/StudyProgress.h"
#include "commands/study/StudyReport.h"
#include "commands/study/StudyScenarios.h"
#include "commands/study/StudySteps.h"
#include "commands/study/StudyTable.h"
#include "shell/AvailableCpus.h"
#include "shell/FatalError.h"
#include "shell/HomeLock.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

constexpr const char* usageText =
    "usage: qelt study FILE.toml [--out DIR] [--threads N] [--shard I/N] [--collect]\n"
    "       qelt study FILE.toml --slurm [--out DIR] [--tasks N] [--sbatch \"OPTIONS\"] "
    "[--dry-run]\n"
    "--out DIR      the output directory (default: FILE without .toml, beside it)\n"
    "--threads N    threads for the scenarios and their calculations (default: the CPUs)\n"
    "--shard I/N    run only scenarios I, I + N, I + 2N, ... (I from 1 to N)\n"
    "--collect      write study.csv from the scenario directories, running nothing\n"
    "--slurm        submit the unfinished scenarios as a Slurm job array of N tasks, each running\n"
    "               a shard, and a job that collects study.csv after them\n"
    "--tasks N      the array's tasks (default: one per scenario, at most 1000)\n"
    "--sbatch \"OPTIONS\"  more options for sbatch, for both jobs (--partition=..., --time=...)\n"
    "--dry-run      print the job scripts and the sbatch commands, submitting nothing\n";

// The file of a scenario directory that holds its row of study.csv.
constexpr const char* rowFileName = "result.csv";

// Zero threads and empty optionals mean that the option was not given, which the checks for
// --slurm and the later choice of defaults rely on. Shard 1 of 1 takes in every scenario.
struct StudyOptions {
  fs::path file;
  std::optional<fs::path> out;
  int threads = 0;
  int shard = 1;
  int shardCount = 1;
  bool collect = false;
  bool slurm = false;
  std::optional<int> tasks;
  std::optional<std::string> sbatchOptions;
  bool dryRun = false;
};

int usageError(const std::string& problem) {
  std::fprintf(stderr, "qelt study: %s\n%s", problem.c_str(), usageText);
  return 2;
}

// strtol has to use up the whole text: "12" gives 12, "12x" gives none. Empty text is refused
// apart, since strtol would return 0 for it with nothing left over. A sign is accepted, so "-3"
// comes back as -3 and the range checks of the callers must turn it down.
std::optional<long> wholeNumber(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return std::nullopt;
  return value;
}

// Returns the problem as text, or none when the arguments are good; options is filled along the
// way, so it is meaningful only after a result of none. An option with a value matches only when
// another argument follows, which keeps the ++i inside the list.
std::optional<std::string> parseOptions(const std::vector<std::string>& args,
                                        StudyOptions& options) {
  bool hasFile = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--out" && hasValue) {
      options.out = args[++i];
    } else if (arg == "--threads" && hasValue) {
      const auto threads = wholeNumber(args[++i]);
      if (!threads || *threads < 1 || *threads > 1024)
        return "--threads needs a whole number from 1 to 1024, not \"" + args[i] + "\"";
      options.threads = static_cast<int>(*threads);
    } else if (arg == "--shard" && hasValue) {
      const std::string& value = args[++i];
      // For "2/4" the index is 2 and the count 4. Without a slash, substr takes the whole text as
      // the index and the count stays empty, so "2" alone is refused.
      const auto slash = value.find('/');
      const auto index = wholeNumber(value.substr(0, slash));
      const auto count =
          slash == std::string::npos ? std::nullopt : wholeNumber(value.substr(slash + 1));
      if (!index || !count || *count < 1 || *index < 1 || *index > *count)
        return "--shard needs I/N with 1 <= I <= N, not \"" + value + "\"";
      options.shard = static_cast<int>(*index);
      options.shardCount = static_cast<int>(*count);
    } else if (arg == "--collect") {
      options.collect = true;
    } else if (arg == "--slurm") {
      options.slurm = true;
    } else if (arg == "--tasks" && hasValue) {
      const auto tasks = wholeNumber(args[++i]);
      if (!tasks || *tasks < 1 || *tasks > maxSlurmTasks)
        return "--tasks needs a whole number from 1 to " + std::to_string(maxSlurmTasks) +
               ", not \"" + args[i] + "\"";
      options.tasks = static_cast<int>(*tasks);
    } else if (arg == "--sbatch" && hasValue) {
      options.sbatchOptions = args[++i];
      // Checked while the arguments are read, because runStudy later takes the result of
      // shellWords without asking whether there is one.
      if (!shellWords(*options.sbatchOptions))
        return "--sbatch has a quote left open: " + *options.sbatchOptions;
    } else if (arg == "--dry-run") {
      options.dryRun = true;
    } else if (!hasFile && !arg.empty() && arg.front() != '-') {
      options.file = arg;
      hasFile = true;
    } else {
      return "unknown argument \"" + arg + "\"";
    }
  }
  if (!hasFile) return "no study file named";
  if (options.slurm) {
    if (options.collect || options.shardCount > 1 || options.threads > 0)
      return "--slurm sets the shards and threads of its tasks itself; leave out --collect, "
             "--shard and --threads";
  } else if (options.tasks || options.sbatchOptions || options.dryRun) {
    return "--tasks, --sbatch and --dry-run go with --slurm";
  }
  return std::nullopt;
}

// "runs/a.toml" gives "runs/a", while "runs/a.txt" gives "runs/a.txt.out", so the directory never
// has the path of the study file itself.
fs::path defaultOutDir(const fs::path& file) {
  fs::path out = file;
  if (out.extension() == ".toml") return out.replace_extension();
  return out.string() + ".out";
}

std::string readWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The study.csv row a scenario directory holds, or none.
std::optional<std::vector<std::string>> storedRow(const fs::path& dir) {
  std::error_code error;
  if (!fs::exists(dir / rowFileName, error)) return std::nullopt;
  const std::string text = readWhole(dir / rowFileName);
  const auto firstEnd = text.find('\n');
  if (firstEnd == std::string::npos) return std::nullopt;
  return csvFields(text.substr(firstEnd + 1));
}

// The mark is written after the scenario's other files, so its presence vouches for the whole
// directory. An error of the check itself counts as not complete instead of throwing.
bool isComplete(const fs::path& dir) {
  std::error_code error;
  return fs::exists(dir / completionMark, error);
}

// Everything the scenarios of one run share.
struct StudyRun {
  const StudyFile& study;
  fs::path outDir;
  StepCache& cache;
  StudyProgress& progress;
  std::string networkDigest;
  int stepThreads = 1;
  int analysisThreads = 1;
};

// Runs one scenario under its lock; returns false when it failed.
bool runScenario(StudyRun& run, const Scenario& scenario) {
  const fs::path scenarios = run.outDir / "scenarios";
  const fs::path dir = scenarios / scenario.id;
  const std::string label = scenario.id + " (" + std::string(analysisName(scenario.analysis)) +
                            ", " +
                            run.study.layouts[static_cast<std::size_t>(scenario.layout)].name + ")";
  // A finished scenario needs no lock: its directory is rewritten only while it has no mark.
  if (isComplete(dir)) {
    run.progress.finished(label + " complete already");
    return true;
  }
  const FileLock lock(scenarios / (scenario.id + ".lock"), [&] {
    run.progress.note("qelt study: scenario " + scenario.id +
                      " is being written by another run; waiting for it");
  });
  if (isComplete(dir)) {
    run.progress.finished(label + " complete (by another run)");
    return true;
  }
  // No mark under the lock means a failed or broken-off attempt, or none at all. Its files must
  // go, since linkFiles leaves names that are already there and old data would mix with the new.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // This write stands before the try: an exception from here, as from the lock or the directory
  // calls, reaches the worker loop of runStudy and leaves no failed row.
  writeTextFile(dir / "scenario.toml", scenario.parameters);
  StepRunner steps{run.study, run.networkDigest, run.cache, run.stepThreads,
                   [&](const std::string& step) { run.progress.started(step + " step"); }};
  try {
    const StepDir base = steps.analysisBase(scenario);
    linkFiles(base.dir, dir);
    run.progress.started(label);
    const ScenarioResult result =
        runAnalysis(directoryText(dir), run.study, scenario, run.analysisThreads);
    writeTextFile(dir / "stations.csv", csvTable(result.stationHeader, result.stationRows));
    writeTextFile(dir / "links.csv", csvTable(result.linkHeader, result.linkRows));
    // The row comes before the mark. A run killed between the two leaves a row that says done
    // without a mark, which writeStudyTable does not accept and the next run does over.
    writeTextFile(dir / rowFileName,
                  csvTable(studyTableHeader(),
                           {studyTableRow(run.study, scenario, &result.summary, statusDone, "")}));
    writeTextFile(dir / completionMark, scenario.id + "\n");
    run.progress.finished(label);
    return true;
  } catch (const std::exception& failure) {
    // The failure is kept as a row but gets no mark, so the study table can show its message and a
    // later run tries the scenario again.
    writeTextFile(dir / rowFileName,
                  csvTable(studyTableHeader(), {studyTableRow(run.study, scenario, nullptr,
                                                              statusFailed, failure.what())}));
    run.progress.finished(label + " failed");
    run.progress.note("qelt study: scenario " + scenario.id + " failed: " + failure.what());
    return false;
  }
}

// study.csv from the scenario directories; returns whether every scenario is complete. A
// scenario without its row, or with one a killed run left, gets the status `unfinished` gives
// it (by its index), "not run" without one.
bool writeStudyTable(const StudyFile& study, const std::vector<Scenario>& scenarios,
                     const fs::path& outDir,
                     const std::function<RowStatus(std::size_t)>& unfinished = {}) {
  std::vector<std::vector<std::string>> rows;
  bool isEveryComplete = true;
  for (std::size_t k = 0; k < scenarios.size(); ++k) {
    const Scenario& scenario = scenarios[k];
    const fs::path dir = outDir / "scenarios" / scenario.id;
    std::optional<std::vector<std::string>> row = storedRow(dir);
    // The status is the next-to-last field, hence size - 2. A row is replaced when it is absent or
    // says done without the mark; a failed row has no mark either but stays, because it carries
    // its own message.
    if (!row || (!isComplete(dir) && row->size() >= 2 && (*row)[row->size() - 2] == statusDone)) {
      const RowStatus status = unfinished ? unfinished(k) : RowStatus{statusMissing, ""};
      row = studyTableRow(study, scenario, nullptr, status.status, status.message);
    }
    if ((*row)[row->size() - 2] != statusDone) isEveryComplete = false;
    rows.push_back(std::move(*row));
  }
  // Runs sharing the output directory each write the table; one at a time.
  const FileLock lock(outDir / "study.lock");
  writeTextFile(outDir / "study.csv", csvTable(studyTableHeader(), rows));
  return isEveryComplete;
}

// The report from the scenario directories, under the table's lock: runs sharing the output
// directory write it one at a time.
void reportStudy(const StudyFile& study, const std::vector<Scenario>& scenarios,
                 const fs::path& outDir, int threads) {
  std::printf("qelt study: drawing the plots and maps of the report...\n");
  std::fflush(stdout);
  const FileLock lock(outDir / "study.lock");
  const int files = writeStudyReport(study, scenarios, outDir, threads);
  std::printf("qelt study: the report is %s (%d files with plots/ and maps/)\n",
              (outDir / "report.html").c_str(), files);
  std::fflush(stdout);
}

}  // namespace

// Reads the study, then goes one of three ways: collect writes the table from what is on disk,
// slurm hands the unfinished scenarios over, and otherwise the chosen scenarios run here on a pool
// of threads. Help is recognised as the first argument alone. A std::exception that reaches the
// end of these ways becomes a message on stderr and status 1.
int runStudy(const std::vector<std::string>& args) {
  StudyOptions options;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (auto problem = parseOptions(args, options)) return usageError(*problem);

  try {
    const StudyFile study = readStudyFile(options.file);
    // The home is only read, under its shared lock, until the network is in the step cache: a
    // writer of the home neither waits for the whole study nor changes the files half-read.
    HomeLock homeLock;
    homeLock.hold(directoryText(study.home), HomeAccess::read, "study");
    const std::string digest = networkDigest(study.network);
    const std::vector<Scenario> scenarios = expandScenarios(study, digest);
    const fs::path outDir = options.out ? *options.out : defaultOutDir(options.file);

    if (options.collect) {
      std::error_code error;
      if (!fs::is_directory(outDir, error))
        throw FatalError(outDir.string(), "there is no output directory to collect from");
      // After a run on Slurm the unfinished scenarios carry the state of their tasks.
      SlurmOutcomes outcomes(outDir);
      const bool complete = writeStudyTable(study, scenarios, outDir,
                                            [&](std::size_t k) { return outcomes.unfinished(k); });
      std::printf("qelt study: %s written from %zu scenarios%s\n", (outDir / "study.csv").c_str(),
                  scenarios.size(), complete ? "" : " (some are not complete)");
      reportStudy(study, scenarios, outDir,
                  options.threads > 0 ? options.threads : availableCpus());
      return complete ? 0 : 1;
    }

    if (options.slurm) {
      std::vector<bool> complete;
      for (const Scenario& scenario : scenarios)
        complete.push_back(isComplete(outDir / "scenarios" / scenario.id));
      // With nothing left to submit there will be no collecting job, so the table and the report
      // are written here; a dry run writes neither.
      if (std::find(complete.begin(), complete.end(), false) == complete.end()) {
        std::printf("qelt study: every scenario of %s is complete; nothing to submit\n",
                    options.file.c_str());
        if (!options.dryRun) {
          writeStudyTable(study, scenarios, outDir);
          reportStudy(study, scenarios, outDir, availableCpus());
        }
        return 0;
      }
      // Zero tasks stands for no --tasks. The words can be taken without a check because
      // parseOptions has already refused an open quote.
      SlurmRequest request{options.tasks.value_or(0),
                           *shellWords(options.sbatchOptions.value_or("")), options.dryRun};
      return submitStudyToSlurm(request, options.file, outDir, complete);
    }

    std::vector<const Scenario*> chosen;
    for (std::size_t k = 0; k < scenarios.size(); ++k) {
      // k counts from 0 and shards from 1. With --shard 2/3 and 7 scenarios, k % 3 == 1 holds for
      // k = 1 and 4, the second and the fifth. The shards 1 to N together cover each scenario
      // once, provided they are started from the same study.
      if (static_cast<int>(k % static_cast<std::size_t>(options.shardCount)) == options.shard - 1)
        chosen.push_back(&scenarios[k]);
    }
    // The lock files of the scenarios lie in this directory, so it has to exist before the first
    // worker starts.
    fs::create_directories(outDir / "scenarios");

    const int threads = options.threads > 0 ? options.threads : availableCpus();
    // No more workers than scenarios, and at least one, because threads is divided by it below and
    // a shard can be empty. With 16 threads and 5 scenarios there are 5 workers whose analyses get
    // 3 threads each; with 4 threads and 10 scenarios, 4 workers with 1 each.
    const int workers = std::max(1, std::min<int>(threads, static_cast<int>(chosen.size())));
    StepCache cache(outDir);
    StudyProgress progress(stdout, static_cast<int>(chosen.size()), isatty(STDOUT_FILENO) == 1);
    // A shared step holds up the scenarios that wait for it, so it gets every thread; the
    // analyses share them out.
    StudyRun run{study, outDir, cache, progress, digest, threads, std::max(1, threads / workers)};
    // A network that cannot be copied or imported fails each scenario, reported in its row; the
    // scenarios then try it again, still under the home's lock.
    try {
      StepRunner{study, digest, cache, threads,
                 [&](const std::string& step) { progress.started(step + " step"); }}
          .network();
      // Reached when the network step is in the cache; an exception skips it, and the home is then
      // not released before the scenarios run.
      homeLock.release();
    } catch (const std::exception&) {
    }

    // next hands out the scenarios: each next++ gives one worker an index that no other gets, so a
    // free worker takes the next one and a long scenario holds up only its own thread.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> hasFailed{false};
    {
      // The block ends the pool: a jthread joins when it is destroyed, so every worker is done
      // before progress.end() and the table.
      std::vector<std::jthread> pool;
      for (int w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
          for (std::size_t k = next++; k < chosen.size(); k = next++) {
            try {
              if (!runScenario(run, *chosen[k])) hasFailed = true;
            } catch (const std::exception& failure) {
              // An exception that left a thread would end the whole process, so it is noted here
              // and the worker goes on to its next scenario.
              hasFailed = true;
              progress.note(std::string("qelt study: ") + failure.what());
            }
          }
        });
      }
    }
    progress.end();

    if (options.shardCount > 1) {
      const std::string outOption = options.out ? " --out " + options.out->string() : "";
      std::printf("qelt study: shard %d/%d done; qelt study %s%s --collect writes study.csv\n",
                  options.shard, options.shardCount, options.file.c_str(), outOption.c_str());
      return hasFailed ? 1 : 0;
    }
    const bool complete = writeStudyTable(study, scenarios, outDir);
    std::printf("qelt study: %zu scenarios, results in %s\n", scenarios.size(),
                (outDir / "study.csv").c_str());
    reportStudy(study, scenarios, outDir, threads);
    // hasFailed counts too: a scenario that failed here may have been finished by another run
    // before the table was read.
    return complete && !hasFailed ? 0 : 1;
  } catch (const StudyFileError& error) {
    std::fprintf(stderr, "qelt study: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qelt study: %s\n", error.what());
    return 1;
  }
}

}  // namespace qelt::study
