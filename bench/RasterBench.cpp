// Time to draw a whole network map on the console's framebuffer.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "shell/Raster.h"

namespace {

struct MapScene {
  std::vector<std::pair<qelt::WorldPoint, qelt::WorldPoint>> links;
  std::vector<qelt::WorldPoint> nodes;
  std::vector<std::string> textRows;
};

// 10,000 links of up to 60 map units between random places, 1,000 node circles and 30 rows of
// 80 characters, fixed by the seed.
MapScene makeScene() {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> x(1, 640), y(1, 320), step(-60, 60);
  MapScene scene;
  for (int i = 0; i < 10000; ++i) {
    const qelt::WorldPoint from{x(random), y(random)};
    scene.links.push_back({from, {from.x + step(random), from.y + step(random)}});
  }
  for (int i = 0; i < 1000; ++i) scene.nodes.push_back({x(random), y(random)});
  for (int row = 0; row < 30; ++row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
      text += static_cast<char>('A' + (row + column) % 26);
    scene.textRows.push_back(text);
  }
  return scene;
}

void BM_DrawWholeMap(benchmark::State& state) {
  const MapScene scene = makeScene();
  qelt::Raster raster;
  for (auto _ : state) {
    raster.setMode(qelt::DisplayMode::map);
    raster.setWorldWindow({1, 1, 640, 320});
    for (std::size_t i = 0; i < scene.links.size(); ++i) {
      raster.line(scene.links[i].first, scene.links[i].second,
                  static_cast<std::uint8_t>(i % 15 + 1));
    }
    for (const qelt::WorldPoint& node : scene.nodes) raster.circle(node, 4, 14);
    for (std::size_t row = 0; row < scene.textRows.size(); ++row) {
      raster.moveCursor(static_cast<int>(row) + 1, 1);
      raster.printText(scene.textRows[row]);
    }
    benchmark::DoNotOptimize(raster.pixels().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawWholeMap)->Unit(benchmark::kMillisecond);

// A fill of the whole map screen through a grid of link lines.
void BM_FillOpenScreen(benchmark::State& state) {
  qelt::Raster raster;
  raster.setMode(qelt::DisplayMode::map);
  for (int x = 0; x < 640; x += 16) raster.line({double(x), 0}, {double(x), 300}, 4);
  std::uint8_t colour = 1;
  for (auto _ : state) {
    colour = colour == 1 ? 2 : 1;
    raster.fill({1, 400}, colour, 4);
    benchmark::DoNotOptimize(raster.pixels().data());
  }
}
BENCHMARK(BM_FillOpenScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
