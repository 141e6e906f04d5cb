// The qelt executable: started under a program name (or as `qelt PROGRAM`) it runs that program
// of the suite and every program it starts; `qelt console-demo` shows the console.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/DemoEnding.h"
#include "commands/HomeSetup.h"
#include "commands/ImportTntp.h"
#include "commands/export/ExportCommand.h"
#include "commands/study/StudyCommand.h"
#include "programs/ProgramTable.h"
#include "shell/AvailableCpus.h"
#include "shell/FatalError.h"
#include "shell/Launcher.h"
#include "shell/StopSignals.h"
#include "shell/Version.h"
#include "shell/backends/KeyScript.h"
#include "shell/backends/ScriptBackend.h"
#include "shell/backends/ShotWriter.h"
#include "shell/backends/WindowBackend.h"

namespace {

constexpr const char* usageText =
    "usage: qelt PROGRAM [--script FILE] [--shots DIR] [--threads N]\n"
    "       qelt COMMAND ...\n"
    "       qelt help | --help   this text\n"
    "       qelt --version       the suite's version\n"
    "Commands:\n"
    "  init DIR              make DIR a home directory with the sample network\n"
    "  demo                  run the suite in a demo home (headless tour without a display)\n"
    "  import-tntp HOME ...  add a TNTP network to HOME's imports (import-tntp --help)\n"
    "  export DIR ...        a working directory's results as CSV and maps (export --help)\n"
    "  study FILE.toml ...   the scenarios of a study file in one run (study --help)\n"
    "  console-demo [--script FILE] [--shots DIR]  the console's screens and keys\n"
    "Programs (start with mainmenu; the program links in a home start them by name):\n"
    "  mainmenu  splash screen and main menu\n"
    "  setdirs   settings: the home and import directories\n"
    "  netsel    network selection, import and section length\n"
    "  flowasg   traffic assignment\n"
    "  msgmenu   menu of the transmitted messages\n"
    "  msganal   analytical model of the transmitted messages\n"
    "  msgsim    simulation of the probe vehicles and their messages\n"
    "  msgsort   the simulated messages sorted by time\n"
    "  thrmenu   menu of the ALOHA throughput\n"
    "  thranal   analytical ALOHA throughput\n"
    "  thrsim    slotted-ALOHA simulation\n"
    "  pollthr   polling throughput\n"
    "Options of a program:\n"
    "  --script FILE  drive the run by the keys of FILE (- for standard input), without a display\n"
    "  --shots DIR    write the screen to DIR/NNNN.png and DIR/NNNN.txt at every wait for input\n"
    "  --threads N    use N threads for the calculations (default: the CPUs it may use)\n"
    "In the window: F11 or Alt+Enter full screen, F12 a shot into the start directory, and a\n"
    "key during an animation skips it.\n";

// What the command line settles for a run. An option that was not given stays empty, which
// runProgram and runDemo use to choose the backend and the shots directory.
struct RunOptions {
  std::optional<std::string> script;
  std::optional<std::string> shots;
  // 0 means not given; runProgram then takes the number of available CPUs.
  int threads = 0;
  std::filesystem::path startDirectory;  // where the window's F12 shots go
};

// Puts the problem ahead of the usage text on standard error and returns 2 as the exit status, so
// that callers can return its result directly.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "qelt: %s\n%s", problem.c_str(), usageText);
  return 2;
}

// Parses the options that concern how a program runs; returns an error text or nothing.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, RunOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option in the last place has no value and falls through to the final branch: a lone
    // "--threads" is reported as an unknown argument.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--script" && hasValue) {
      // The increment takes the value along, so the loop does not read it as an option itself.
      // When an option is repeated, the last one counts.
      options.script = args[++i];
    } else if (arg == "--shots" && hasValue) {
      options.shots = args[++i];
    } else if (arg == "--threads" && hasValue) {
      const std::string& value = args[++i];
      char* end = nullptr;
      const long threads = std::strtol(value.c_str(), &end, 10);
      // The number must take up the whole text: "12x" leaves end at the x and is refused. A number
      // too large for a long comes back from strtol as its largest or smallest value, which the
      // range check refuses as well.
      if (value.empty() || *end != '\0' || threads < 1 || threads > 1024)
        return "--threads needs a whole number from 1 to 1024, not \"" + value + "\"";
      options.threads = static_cast<int>(threads);
    } else {
      return "unknown argument \"" + arg + "\"";
    }
  }
  return std::nullopt;
}

// Chooses the backend, opens the shots if asked for and runs the program. Ready-made keys come
// before --script, and --script before the window. A run that cannot get its backend or its shots
// directory returns 2 before any program starts; otherwise the status is that of runPrograms.
int runProgram(std::string_view program, std::span<const qelt::ProgramEntry> programs,
               const RunOptions& options, std::optional<std::vector<qelt::Key>> keys = {}) {
  // A signal from here on stops the program that runs (or is about to) as a fatal error does.
  qelt::installStopHandlers();
  std::unique_ptr<qelt::ConsoleBackend> backend;
  if (keys) {
    backend = std::make_unique<qelt::ScriptBackend>(std::move(*keys));
  } else if (options.script) {
    try {
      backend = std::make_unique<qelt::ScriptBackend>(qelt::readKeyScript(*options.script));
    } catch (const qelt::ScriptError& error) {
      return usageError(error.message);
    }
  } else if (qelt::WindowBackend::displayAvailable()) {
    try {
      backend = std::make_unique<qelt::WindowBackend>(options.startDirectory);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "qelt: cannot open a window: %s\n", error.what());
      return 2;
    }
  } else {
    std::fprintf(stderr,
                 "qelt: there is no display to open a window on.\n"
                 "Run it headless: qelt %.*s --script KEYS [--shots DIR], where KEYS is a file of\n"
                 "keystrokes (- for standard input); the shots show each screen.\n",
                 static_cast<int>(program.size()), program.data());
    return 2;
  }

  // Stays null without --shots, and the console then gets a null pointer.
  std::unique_ptr<qelt::ShotWriter> shots;
  if (options.shots) {
    try {
      shots = std::make_unique<qelt::ShotWriter>(*options.shots);
    } catch (const qelt::FatalError& error) {
      return usageError(std::string("--shots: ") + error.what());
    }
  }

  // The console gets the backend by reference and the shot writer as a bare pointer. Both are
  // declared before it, so they are destroyed after it.
  qelt::Console console(*backend, shots.get());
  qelt::ProgramContext context{console,
                               options.threads > 0 ? options.threads : qelt::availableCpus()};
  return qelt::runPrograms(program, programs, context);
}

// Makes the demo home once and starts the main menu there. Without a display the demo tour runs
// headless instead, in a tour home made afresh beside it (the tour's keys expect a new home), and
// leaves its shots in a folder beside that.
int runDemo(std::span<const qelt::ProgramEntry> programs, RunOptions options) {
  namespace fs = std::filesystem;
  // With --script the demo runs by the user's own keys in the ordinary demo home, even without a
  // display; the tour is only for a run that has neither.
  const bool headless = !options.script && !qelt::WindowBackend::displayAvailable();
  const fs::path home = headless ? qelt::demoHome().parent_path() / "demo-tour" : qelt::demoHome();
  try {
    std::error_code error;
    // "instel" marks a home that was set up before. Such a demo home is kept with the user's work
    // in it, while the tour home is cleared every time. What is left of a home without "instel" is
    // removed before initHome fills it again.
    if (headless || !fs::exists(home / "instel", error)) {
      fs::remove_all(home, error);
      qelt::initHome(home);
    } else {
      qelt::linkPrograms(home);
    }
  } catch (const qelt::FatalError& error) {
    std::fprintf(stderr, "qelt demo: %s\n", error.what());
    return 1;
  }
  // The programs work in the current directory, so this has to come before runProgram. The script
  // and the shots directory are opened only after it, so relative names given for them count from
  // the demo home.
  if (chdir(home.c_str()) != 0) {
    std::fprintf(stderr, "qelt demo: %s: cannot change to it\n", home.c_str());
    return 1;
  }
  std::printf("qelt demo: the demo home is %s\n", home.c_str());
  // Flushed so that the line shows before the program takes over, also when standard output is a
  // pipe or a file and therefore buffered.
  std::fflush(stdout);
  if (!headless) return runProgram("mainmenu", programs, options);

  const fs::path shots = home.parent_path() / "demo-shots";
  std::error_code error;
  // Shots are numbered files, so those of an earlier, longer tour would otherwise remain behind
  // the new ones and look like part of this tour.
  fs::remove_all(shots, error);
  // A directory given with --shots goes before the default one.
  if (!options.shots) options.shots = shots.string();
  std::printf(
      "qelt demo: there is no display, so the demo tour runs headless: the typical run of\n"
      "the suite on the sample network, from the import to the polling throughput...\n");
  std::fflush(stdout);
  // The tour's keys are passed directly, so runProgram needs neither a script file nor a display.
  const int status = runProgram("mainmenu", programs, options,
                                qelt::parseKeyScript(qelt::demoTourScript(), "demo tour"));
  std::printf(
      "qelt demo: %s; its screens are in\n  %s\n"
      "(NNNN.png with NNNN.txt, one per wait for input); on a display, make demo lets\n"
      "you use the suite yourself\n",
      status == 0 ? "the tour ended at the main menu" : "the tour stopped early",
      options.shots->c_str());
  // Only a tour that ended with status 0 goes on to endDemoTour; otherwise the status of the tour
  // becomes that of the demo.
  if (status != 0) return status;
  return qelt::endDemoTour(home, options.threads);
}

// The part after the last slash: "./mainmenu" gives "mainmenu", and a name without a slash is
// returned whole.
std::string baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Settles what to run in a fixed order: first the name the executable was started under, then the
// commands, then a program named as the first argument. A command would therefore hide a program
// of the same name.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string invokedAs = baseName(argc > 0 ? argv[0] : "qelt");
  const auto programs = qelt::suitePrograms();

  RunOptions options;
  std::error_code noDirectory;
  // Taken before the demo changes directory, so that F12 shots still go where the user started.
  // With the error code, a current directory that no longer exists gives an empty path instead of
  // an exception.
  options.startDirectory = std::filesystem::current_path(noDirectory);
  // Under a program's name all arguments are options of that program, so "mainmenu help" is an
  // unknown argument and not the help command.
  if (qelt::findProgram(programs, invokedAs)) {
    if (auto problem = parseOptions(args, options)) return usageError(*problem);
    return runProgram(invokedAs, programs, options);
  }
  if (args.empty()) {
    // A call without arguments is a usage error, hence standard error and status 2, where an
    // asked-for help goes to standard output with status 0.
    std::fputs(usageText, stderr);
    return 2;
  }
  // A copy, because erasing the first argument moves the next one into its place and a reference
  // would then name that one.
  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "help" || command == "--help" || command == "-h") {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("qelt %s\n", qelt::qeltVersion);
    return 0;
  }
  if (command == "init") {
    if (args.size() != 1) return usageError("init needs one directory");
    // An empty argument, as a quoted unset shell variable gives, still counts as one and would
    // pass the check above.
    if (args[0].empty()) return usageError("init needs a directory, not an empty name");
    try {
      qelt::initHome(args[0]);
    } catch (const qelt::FatalError& error) {
      std::fprintf(stderr, "qelt init: %s\n", error.what());
      return 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "qelt init: %s: %s\n", args[0].c_str(), error.what());
      return 1;
    }
    std::printf(
        "qelt init: %s is a home directory now; start the suite there with\n"
        "  cd %s && ./mainmenu\n",
        args[0].c_str(), args[0].c_str());
    return 0;
  }
  // These three commands get their arguments unparsed: parseOptions would refuse whatever is not
  // an option of a program run.
  if (command == "import-tntp") return qelt::runImportTntp(args);
  if (command == "export") return qelt::runExport(args);
  if (command == "study") return qelt::study::runStudy(args);
  if (command == "demo") {
    if (auto problem = parseOptions(args, options)) return usageError(*problem);
    return runDemo(programs, options);
  }
  if (command == "console-demo") {
    // A table with this single entry lets the console demo run through runProgram like a program
    // of the suite, with the same options and backends.
    static constexpr qelt::ProgramEntry demo[] = {{"console-demo", qelt::consoleDemo}};
    if (auto problem = parseOptions(args, options)) return usageError(*problem);
    return runProgram(command, demo, options);
  }
  if (qelt::findProgram(programs, command)) {
    if (auto problem = parseOptions(args, options)) return usageError(*problem);
    return runProgram(command, programs, options);
  }
  return usageError("unknown program or command \"" + command + "\"");
}
