// The route-tree files read one after another, with and without reads ahead: the same trees,
// and the first broken file met where reading them in order meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/FatalError.h"
#include "traffic/RouteTreeFiles.h"

namespace qelt {
namespace {

// A directory with the twenty files of a three-node network: tree t has pred(j) = (t + j) % 4
// on every row, written as flowasg writes them ("### " fields).
class RouteTreeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("qelt-route-trees-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    for (int t = 1; t <= routeTreeCount; ++t) {
      std::string text;
      for (int origin = 1; origin <= 3; ++origin) {
        for (int j = 1; j <= 3; ++j) text += "  " + std::to_string((t + j) % 4) + " ";
        text += "\r\n";
      }
      write(t, text);
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string work() const { return dir_.string() + "/"; }
  void write(int tree, const std::string& text) const {
    std::ofstream(routeTreeFilePath(work(), tree), std::ios::binary) << text;
  }

  std::filesystem::path dir_;
};

TEST_F(RouteTreeFilesTest, HandsOutTheTreesInOrderForAnyNumberOfThreads) {
  EXPECT_EQ(routeTreeFilePath(work(), 7), work() + "bn.7");
  for (int threads : {1, 4}) {
    RouteTreeFiles files(work(), 3, threads);
    for (int t = 1; t <= routeTreeCount; ++t) {
      const RouteTreeFile& file = files.next();
      ASSERT_EQ(file.nodeCount, 3);
      for (int origin = 1; origin <= 3; ++origin)
        for (int j = 0; j <= 3; ++j)
          EXPECT_EQ(file.row(origin)[static_cast<std::size_t>(j)], j == 0 ? 0 : (t + j) % 4)
              << "tree " << t << ", origin " << origin << ", node " << j << ", " << threads
              << " threads";
    }
  }
}

TEST_F(RouteTreeFilesTest, TheFirstBrokenFileIsThrownWhenItsTreeIsAskedFor) {
  write(3, "  1   2  ");  // short
  write(5, " 99   1   1 \r\n");
  for (int threads : {1, 6}) {
    RouteTreeFiles files(work(), 3, threads);
    files.next();
    files.next();
    try {
      files.next();
      ADD_FAILURE() << "tree 3 read on " << threads << " threads";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.path(), routeTreeFilePath(work(), 3)) << threads << " threads";
    }
  }
}

TEST_F(RouteTreeFilesTest, ANodeOutsideTheNetworkIsRefusedWithItsOrigin) {
  write(1, "  1   2   3 \r\n  1   9   3 \r\n  1   2   3 \r\n");
  try {
    readRouteTreeFile(routeTreeFilePath(work(), 1), 3);
    ADD_FAILURE() << "no FatalError";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("origin 2 reaches node 2 from node 9"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace qelt
