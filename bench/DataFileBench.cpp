// Writing and reading a one-million-number data file (an N x N matrix on one line, as "ODmatrix"
// holds it), beside the same work done with snprintf and strtod.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "shell/DataReader.h"
#include "shell/DataWriter.h"

namespace qelt {
namespace {

// Times a million floats through DataWriter and DataReader, and the same floats through plain C
// calls. The numbers are built once and shared, and each benchmark works on a file of its own.
// Both readers have their input written by DataWriter before the timed loop, so they parse the
// same layout and their times compare directly. Throughput is the number of passes times the size
// of the file on disk, taken before the file is removed.
constexpr int matrixSide = 1000;

// Trip counts as an OD matrix holds them: mostly whole numbers, some fractions, some zeros.
const std::vector<float>& matrix() {
  static const std::vector<float> values = [] {
    // The fixed seed gives the same numbers on every run with the same standard library, so
    // timings of different builds compare.
    std::mt19937 random(7);
    // Both bounds are inclusive: about one value in four is zero, one in four is whole, and the
    // other two are fractions up to about 714 (5000 / 7).
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<float> trips(0, 5000);
    std::vector<float> v(std::size_t{matrixSide} * matrixSide);
    for (float& x : v) {
      switch (kind(random)) {
        case 0:
          x = 0;
          break;
        case 1:
          x = static_cast<float>(static_cast<int>(trips(random)));
          break;
        default:
          x = trips(random) / 7;
          break;
      }
    }
    return v;
  }();
  return values;
}

std::string benchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

// A failed stat gives 0, which shows as zero throughput instead of stopping the benchmark.
long fileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

void writeWithDataWriter(const std::string& path) {
  DataWriter writer(path);
  for (float x : matrix()) writer.writeNumber(x, Separator::tight);
  writer.writeText("");
  writer.close();
}

void BM_WriteMatrixDataWriter(benchmark::State& state) {
  std::string path = benchPath("qelt-bench-odmatrix");
  for (auto _ : state) writeWithDataWriter(path);
  state.SetBytesProcessed(state.iterations() * fileSize(path));
  ::unlink(path.c_str());
}
BENCHMARK(BM_WriteMatrixDataWriter)->Unit(benchmark::kMillisecond);

void BM_WriteMatrixSnprintf(benchmark::State& state) {
  std::string path = benchPath("qelt-bench-odmatrix-c");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Seven significant digits of a float take at most 13 characters, as in -1.234567e-38, so the
    // space and the terminator fit as well.
    char text[32];
    for (float x : matrix()) {
      int n = std::snprintf(text, sizeof text, "%.7g ", static_cast<double>(x));
      std::fwrite(text, 1, static_cast<std::size_t>(n), file);
    }
    std::fputs("\r\n", file);
    std::fclose(file);
  }
  // Opening with "wb" truncates the file, so its size is that of one pass however many have run.
  state.SetBytesProcessed(state.iterations() * fileSize(path));
  ::unlink(path.c_str());
}
BENCHMARK(BM_WriteMatrixSnprintf)->Unit(benchmark::kMillisecond);

void BM_ReadMatrixDataReader(benchmark::State& state) {
  std::string path = benchPath("qelt-bench-odmatrix-r");
  writeWithDataWriter(path);
  for (auto _ : state) {
    DataReader reader(path);
    double sum = 0;
    for (int i = 0; i < matrixSide * matrixSide; ++i) sum += reader.readNumber();
    // Using the sum keeps the compiler from dropping the parsing as dead work.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReadMatrixDataReader)->Unit(benchmark::kMillisecond);

void BM_ReadMatrixStrtod(benchmark::State& state) {
  std::string path = benchPath("qelt-bench-odmatrix-s");
  writeWithDataWriter(path);
  for (auto _ : state) {
    // The whole file in memory, then strtod field after field.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string content(static_cast<std::size_t>(fileSize(path)), '\0');
    std::size_t got = std::fread(content.data(), 1, content.size(), file);
    std::fclose(file);
    content.resize(got);
    const char* at = content.c_str();
    double sum = 0;
    for (int i = 0; i < matrixSide * matrixSide; ++i) {
      char* end = nullptr;
      sum += static_cast<float>(std::strtod(at, &end));
      // The next call starts where this number stopped; strtod skips the separator itself as
      // leading white space.
      at = end;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReadMatrixStrtod)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelt
