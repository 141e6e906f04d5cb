// Cost of one shot: encoding a busy map screen as PNG, forming its text grid, writing both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "shell/Raster.h"
#include "shell/backends/PngImage.h"
#include "shell/backends/ShotWriter.h"
#include "support/TestDirectory.h"

namespace {

using namespace qelt;

// A map screen as busy as the suite draws them: a network of lines, circles, and a text row in
// every row of the grid.
Raster busyMapScreen() {
  Raster screen;
  screen.setMode(DisplayMode::map);
  screen.setWorldWindow({1, 1, 640, 320});
  unsigned state = 12345;
  auto next = [&state](int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % static_cast<unsigned>(range));
  };
  for (int i = 0; i < 10'000; ++i) {
    screen.line({1 + next(640), 1 + next(320)}, {1 + next(640), 1 + next(320)},
                static_cast<std::uint8_t>(1 + i % 15));
  }
  for (int i = 0; i < 1'000; ++i) {
    screen.circle({1 + next(640), 1 + next(320)}, 2 + next(10), static_cast<std::uint8_t>(i % 16));
  }
  screen.clearWorldWindow();
  for (int row = 1; row <= 30; ++row) {
    screen.setForeground(static_cast<std::uint8_t>(1 + row % 15));
    screen.moveCursor(row, 1);
    screen.printText("Link 1234 -> 5678   speed 87.5 km/h   flow 1234 veh/h   density 12.3 veh/km");
  }
  return screen;
}

void encodeMapPng(benchmark::State& state) {
  const Raster screen = busyMapScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = encodePng(screen);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(encodeMapPng)->Unit(benchmark::kMillisecond);

void formMapShotText(benchmark::State& state) {
  const Raster screen = busyMapScreen();
  for (auto _ : state) {
    const std::string text = shotText(screen, "trafsim");
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(formMapShotText)->Unit(benchmark::kMicrosecond);

// Both files of one shot, written atomically into a temporary directory.
void recordMapShot(benchmark::State& state) {
  const Raster screen = busyMapScreen();
  const qelt::test::TestDirectory directory;
  ShotWriter writer(directory.path() / "shots");
  for (auto _ : state) writer.record(screen, "trafsim");
}
BENCHMARK(recordMapShot)->Unit(benchmark::kMillisecond);

}  // namespace
