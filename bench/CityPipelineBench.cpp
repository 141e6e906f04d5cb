// The whole pipeline headless on a city network, Berlin-Center (12,981 nodes, 28,376 links, 865
// zones, imported from its TNTP files), and on Chicago Sketch (933 nodes) for comparison: the
// import, netsel at 1 km, flowasg, msganal, msgsim with msgsort at 5 %, thranal with two
// stations and pollthr with three. Each program runs as the user starts it, the qelt executable
// in a child process in the home; per program its wall time, peak memory (the child's maximum
// resident set), CPU time, and the bytes it read and wrote (/proc/PID/io: through read and
// write calls, and from and to the storage).
//
// Environment: QELT_BENCH_QELT another qelt executable to measure (by default the one of this
// build); QELT_BENCH_DIR where the homes go (by default the temporary directory); QELT_BENCH_KEEP
// set keeps them for a comparison of their files. Berlin-Center writes about 20 GB of route
// trees: it is skipped unless its TNTP files are there and the directory has 45 GB free.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/SharedNetworks.h"

namespace {

namespace fs = std::filesystem;

const fs::path berlinSources = qelt::test::sharedTntpDir() / "Berlin-Center";

constexpr double gib = 1024.0 * 1024.0 * 1024.0;
constexpr double berlinDiskBytes = 45e9;
constexpr double chicagoDiskBytes = 1e9;

fs::path qeltExecutable() {
  const char* other = std::getenv("QELT_BENCH_QELT");
  return other && *other ? fs::path(other) : fs::path(QELT_EXECUTABLE);
}

fs::path benchDirectory() {
  const char* dir = std::getenv("QELT_BENCH_DIR");
  return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

bool keepsHomes() {
  const char* keep = std::getenv("QELT_BENCH_KEEP");
  return keep && *keep;
}

// What one child run took.
struct Figures {
  std::string program;
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakBytes = 0;
  double readBytes = 0;  // rchar: through read calls, from the page cache or the storage
  double writtenBytes = 0;
  double storageReadBytes = 0;  // read_bytes: fetched from the storage
  double storageWrittenBytes = 0;
};

// The fields of /proc/PID/io.
std::map<std::string, double> ioCounters(pid_t pid) {
  std::map<std::string, double> counters;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  double value = 0;
  while (io >> name >> value) counters[name.substr(0, name.size() - 1)] = value;
  return counters;
}

// Runs `executable args...` in `directory` with standard output and error into `logPath`; the
// figures of the child and everything it started in its place.
Figures runChild(const std::string& label, const fs::path& executable,
                 const std::vector<std::string>& args, const fs::path& directory,
                 const fs::path& logPath) {
  Figures figures;
  figures.program = label;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::FILE* log = std::fopen(logPath.c_str(), "wb");
    if (!log) _exit(126);
    dup2(fileno(log), 1);
    dup2(fileno(log), 2);
    ::unsetenv("DISPLAY");
    std::vector<char*> argv;
    std::string program = executable.string();
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (child < 0) return figures;
  // Seen before it is reaped, so that /proc still holds its counters.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) return figures;
  const std::map<std::string, double> io = ioCounters(child);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return figures;
  figures.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  figures.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
  figures.peakBytes = usage.ru_maxrss * 1024.0;  // kilobytes on Linux
  auto counter = [&](const char* name) {
    const auto found = io.find(name);
    return found == io.end() ? 0.0 : found->second;
  };
  figures.readBytes = counter("rchar");
  figures.writtenBytes = counter("wchar");
  figures.storageReadBytes = counter("read_bytes");
  figures.storageWrittenBytes = counter("write_bytes");
  return figures;
}

// A program of the pipeline and its keys, from its start through the programs it starts to a
// menu that the keys end.
struct Stage {
  const char* program;
  std::string keys;
};

std::vector<Stage> pipelineStages() {
  const std::string propagation(9, '\n');  // the path-loss and reception screens
  const std::string twoStations = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";
  const std::string threeStationsOnTwoChannels =
      "9{Left}{Left}{Left}{Left}+\n\n1\n"
      "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}+\n\n1\n"
      "{Left}{Left}{Left}{Left}{Down}{Down}{Down}+\n\n2\nC";
  return {
      // Candidate 1, an explanation, sections of 1000 m; the splash screen ends the suite.
      {"netsel", "1\nBench\n1000\nq\n"},
      // The defaults and the maps after iterations 1, 10 and 20.
      {"flowasg", std::string(6, '\n') + "q\n"},
      // The defaults and the message-density map; msgmenu's 3 goes back to the main menu.
      {"msganal", "\n\n\n\n3\nq\n"},
      // A key, 5 % probe vehicles, the default interval and length, the end; msgsort follows.
      {"msgsim", "x5\n\n\n\n3\nq\n"},
      // Two stations, no change of the legend, back to the menus.
      {"thranal", propagation + "\n\n\n" + twoStations + "n\n\n3\nq\n"},
      // Three stations on two channels, the coverage map, no legend change, the map.
      {"pollthr", propagation + "\n\n\n" + threeStationsOnTwoChannels + "\nn\n\n\nq\n"},
  };
}

// The bytes of every file under `dir`.
double bytesUnder(const fs::path& dir) {
  double bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) bytes += static_cast<double>(entry.file_size());
  return bytes;
}

// The figures of one network's run, for the table after the benchmarks.
struct NetworkRun {
  std::string network;
  std::vector<Figures> stages;
  double diskBytes = 0;
};

std::vector<NetworkRun>& networkRuns() {
  static std::vector<NetworkRun> runs;
  return runs;
}

// A network of the benchmark: imported by `importArgs` of qelt, or, where these are empty, from
// its import files in the shared networks.
struct CityNetwork {
  const char* label;
  const char* name;  // the network's name in the home
  double diskBytesNeeded;
  bool (*isPresent)();
  std::vector<std::string> (*importArgs)(const fs::path& home);  // empty: copy the import files
};

bool berlinPresent() {
  return fs::exists(berlinSources / "berlin-center_net.tntp");
}

bool chicagoPresent() {
  return qelt::test::hasSharedNetwork("chicagsk");
}

std::vector<std::string> berlinImport(const fs::path& home) {
  return {"import-tntp", home.string(),
          "--net",       (berlinSources / "berlin-center_net.tntp").string(),
          "--trips",     (berlinSources / "berlin-center_trips.tntp").string(),
          "--nodes",     (berlinSources / "berlin-center_node.tntp").string(),
          "--name",      "berlinc",
          "--unit-km",   "1.609344",
          "--time-unit", "none"};
}

std::vector<std::string> noImport(const fs::path&) {
  return {};
}

void runCity(benchmark::State& state, const CityNetwork& city) {
  if (!city.isPresent()) {
    const fs::path lookedFor = city.isPresent == chicagoPresent
                                   ? qelt::test::sharedNetworkFile("chicagsk", ".net")
                                   : berlinSources / "berlin-center_net.tntp";
    state.SkipWithError(qelt::test::absentSharedData(lookedFor).c_str());
    return;
  }
  const fs::path dir = benchDirectory();
  const double available = static_cast<double>(fs::space(dir).available);
  if (available < city.diskBytesNeeded) {
    char why[200];
    std::snprintf(why, sizeof why, "%s needs %.0f GB free in %s, which has %.1f GB", city.label,
                  city.diskBytesNeeded / 1e9, dir.c_str(), available / 1e9);
    state.SkipWithError(why);
    return;
  }
  const fs::path executable = qeltExecutable();
  for (auto _ : state) {
    const fs::path home = dir / ("qelt-city-bench-" + std::to_string(getpid())) / city.name;
    fs::remove_all(home);
    fs::create_directories(home.parent_path());
    NetworkRun run{city.label, {}, 0};
    const fs::path logs = home.parent_path() / (std::string(city.name) + "-logs");
    fs::create_directories(logs);
    // A failure leaves the logs, and the home only where it is to be kept.
    auto failed = [&](const Figures& figures) {
      if (figures.status == 0) return false;
      if (!keepsHomes()) fs::remove_all(home);
      state.SkipWithError((figures.program + " ended with status " +
                           std::to_string(figures.status) + "; its output is in " +
                           (logs / figures.program).string())
                              .c_str());
      return true;
    };
    if (failed(runChild("init", executable, {"init", home.string()}, dir, logs / "init"))) return;
    const std::vector<std::string> importArgs = city.importArgs(home);
    if (!importArgs.empty()) {
      const Figures imported = runChild("import", executable, importArgs, dir, logs / "import");
      if (failed(imported)) return;
      run.stages.push_back(imported);
      std::ofstream(home / "filebib", std::ios::binary) << city.name << "  NET\r\n";
    } else {
      qelt::test::addSharedNetwork(home, city.name);
    }
    for (const Stage& stage : pipelineStages()) {
      std::ofstream(home / "keys.script", std::ios::binary) << stage.keys;
      const Figures figures = runChild(stage.program, home / stage.program,
                                       {"--script", "keys.script"}, home, logs / stage.program);
      if (failed(figures)) return;
      run.stages.push_back(figures);
    }
    run.diskBytes = bytesUnder(home);
    double wall = 0, peak = 0;
    for (const Figures& figures : run.stages) {
      wall += figures.wallSeconds;
      peak = std::max(peak, figures.peakBytes);
      state.counters[figures.program + "_s"] = figures.wallSeconds;
    }
    state.SetIterationTime(wall);
    state.counters["peak_GiB"] = peak / gib;
    state.counters["disk_GB"] = run.diskBytes / 1e9;
    networkRuns().push_back(run);
    if (keepsHomes()) {
      std::printf("kept %s\n", home.c_str());
    } else {
      fs::remove_all(home.parent_path());
    }
  }
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

// The figures of every run as tables for bench/README.md.
void printTables() {
  for (const NetworkRun& run : networkRuns()) {
    std::printf(
        "\n%s, %u cores, disk used %.2f GB\n\n"
        "| Program | Wall time | Peak memory | CPU time | Read | Written | Read from storage "
        "| Written to storage |\n|---|---|---|---|---|---|---|---|\n",
        run.network.c_str(), std::max(1u, std::thread::hardware_concurrency()),
        run.diskBytes / 1e9);
    double wall = 0, peak = 0;
    for (const Figures& f : run.stages) {
      std::printf("| `%s` | %.2f s | %.0f MiB | %.1f s | %.0f MB | %.0f MB | %.0f MB | %.0f MB |\n",
                  f.program.c_str(), f.wallSeconds, f.peakBytes / (1024.0 * 1024.0), f.cpuSeconds,
                  f.readBytes / 1e6, f.writtenBytes / 1e6, f.storageReadBytes / 1e6,
                  f.storageWrittenBytes / 1e6);
      wall += f.wallSeconds;
      peak = std::max(peak, f.peakBytes);
    }
    std::printf("| all, one after another | %.2f s | %.0f MiB (the largest) | | | | | |\n", wall,
                peak / (1024.0 * 1024.0));
  }
}

const CityNetwork berlin{"Berlin-Center", "berlinc", berlinDiskBytes, berlinPresent, berlinImport};
const CityNetwork chicago{"Chicago Sketch", "chicagsk", chicagoDiskBytes, chicagoPresent, noImport};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const CityNetwork* city : {&chicago, &berlin}) {
    const std::string name = std::string("cityPipeline/") + city->name;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [city](benchmark::State& state) { runCity(state, *city); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTables();
  return 0;
}
