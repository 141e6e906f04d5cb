// qelt export of Chicago Sketch after the whole pipeline (import at 0.5 km, assignment, message
// model, a 5 % message simulation and its sort, thranal with two stations): every format, then
// its parts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "commands/HomeSetup.h"
#include "commands/export/CsvTables.h"
#include "commands/export/ExportCommand.h"
#include "commands/export/ResultFiles.h"
#include "commands/export/ResultMaps.h"
#include "programs/ProgramTable.h"
#include "shell/AvailableCpus.h"
#include "shell/Launcher.h"
#include "shell/backends/KeyScript.h"
#include "shell/backends/ScriptBackend.h"
#include "support/SharedNetworks.h"

namespace {

using namespace qelt;
namespace fs = std::filesystem;

// The keys of the pipeline as bench/PipelineBench.cpp runs it, up to thranal, from the splash
// screen of a fresh home back to the end of the suite.
std::string pipelineKeys() {
  const std::string propagation(9, '\n');
  const std::string twoStations = "{Left}{Left}{Up}+\n\n9{Right}{Right}{Down}+\n\nC";
  // The programs take these keys strictly in order, so a prompt added to or removed from one of
  // them shifts every key after it. A blank line accepts the default of its prompt.
  return "\n1\n"
         "1\nBench\n\n"
         "\n2\n" +
         std::string(6, '\n') +
         "\n3\n"
         "1\n\n"
         "\n\n\n\n" +
         "2\n\n"
         "x.05\n\n\n\n"
         "3\n"
         "\n4\n"
         "1\n" +
         propagation + "\n\n\n" + twoStations +
         "n\n\n"
         "3\n"
         "\n6\n";
}

// The working directory of Chicago Sketch after the pipeline, made once; empty when the shared
// network is absent or the pipeline failed.
const fs::path& pipelineWorkDir() {
  // The first caller pays for the whole pipeline and later ones get the stored path. A failure is
  // stored too, as an empty path, so it is not tried again.
  static const fs::path work = [] {
    if (!test::hasSharedNetwork("chicagsk")) return fs::path();
    // Static, because the directory has to outlive this lambda: the benchmarks read from it and
    // write into it later.
    static const test::TestDirectory directory;
    const fs::path home = directory.path() / "home";
    initHome(home);
    test::addSharedNetwork(home, "chicagsk");
    // The programs run with the home as current directory; the old one is put back before the
    // result is judged, so both outcomes leave the process where it started.
    const fs::path start = fs::current_path();
    fs::current_path(home);
    ScriptBackend backend(parseKeyScript(pipelineKeys(), "bench"));
    Console console(backend);
    ProgramContext context{console, qelt::availableCpus()};
    const int status = runPrograms("mainmenu", suitePrograms(), context);
    fs::current_path(start);
    // A zero status is not enough by itself: the output file must exist too.
    if (status != 0 || !fs::exists(home / "chicagsk" / "thrtable.out")) return fs::path();
    return home / "chicagsk";
  }();
  return work;
}

// For an empty path this would give "/", so callers go through skipWithoutPipeline first.
std::string workDirText() {
  return pipelineWorkDir().string() + "/";
}

// True means the benchmark is already marked as skipped and the caller must return. The first call
// also runs the pipeline, which keeps that cost ahead of the timed loops.
bool skipWithoutPipeline(benchmark::State& state) {
  if (!pipelineWorkDir().empty()) return false;
  state.SkipWithError(
      (test::absentSharedNetwork("chicagsk") + ", or the pipeline on it failed").c_str());
  return true;
}

// The whole command, its lines to standard output silenced.
void exportEveryFormat(benchmark::State& state) {
  if (skipWithoutPipeline(state)) return;
  const std::string out = pipelineWorkDir().parent_path().string() + "/export-all";
  // Text still buffered here would otherwise be flushed into /dev/null after the switch.
  std::fflush(stdout);
  // The duplicate keeps the real standard output reachable while descriptor 1 points elsewhere.
  const int savedOut = dup(STDOUT_FILENO);
  const int devNull = open("/dev/null", O_WRONLY);
  int status = 0;
  for (auto _ : state) {
    dup2(devNull, STDOUT_FILENO);
    status = runExport({workDirText(), "--out", out});
    // Flushed while descriptor 1 is still /dev/null; otherwise the buffered lines of the export
    // would come out on the real output after the switch back.
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
  }
  close(devNull);
  close(savedOut);
  if (status != 0) state.SkipWithError("the export failed");
}

void readTheResultFiles(benchmark::State& state) {
  if (skipWithoutPipeline(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(readResultFiles(workDirText()));
}

void csvTables(benchmark::State& state) {
  if (skipWithoutPipeline(state)) return;
  // Read once ahead of the loop, so that the time covers only the writing of the tables.
  const ResultFiles files = readResultFiles(workDirText());
  const std::string out = pipelineWorkDir().parent_path().string() + "/export-csv/";
  fs::create_directories(out);
  for (auto _ : state) writeCsvTables(files, out);
  state.counters["messages"] = static_cast<double>(files.simulatedMessages->records.size());
}

void threeMaps(benchmark::State& state, ImageFormat format) {
  if (skipWithoutPipeline(state)) return;
  const ResultFiles files = readResultFiles(workDirText());
  const std::string out = pipelineWorkDir().parent_path().string() + "/export-maps/";
  fs::create_directories(out);
  for (auto _ : state) {
    // The maps are built anew in each pass, so the time includes making the drawings as well as
    // encoding and writing them.
    for (const ExportMap& map : exportMaps(files))
      writeImage(out + map.name + "." + std::string(extensionOf(format)), format, map.drawing);
  }
  state.counters["links"] = files.sections->linkCount();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("exportChicagoSketch/everyFormat", exportEveryFormat)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("exportChicagoSketch/readResultFiles", readTheResultFiles)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("exportChicagoSketch/csvTables", csvTables)
      ->Unit(benchmark::kMillisecond);
  for (ImageFormat format : {ImageFormat::svg, ImageFormat::pdf, ImageFormat::png}) {
    const std::string name = "exportChicagoSketch/threeMaps/" + std::string(extensionOf(format));
    // The format is bound as an extra argument, so one function serves three benchmarks, told
    // apart by the extension in their names.
    benchmark::RegisterBenchmark(name.c_str(), threeMaps, format)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The parent is the home, which also holds export-all, export-csv and export-maps, so one
  // removal clears the exports along with the pipeline's files. With the error code given, a
  // failed removal does not throw and the exit status stays 0.
  if (!pipelineWorkDir().empty()) fs::remove_all(pipelineWorkDir().parent_path(), ignored);
  return 0;
}
