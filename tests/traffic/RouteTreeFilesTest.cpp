// The route-tree files: the rows read by seeking are those of the whole read, for every origin
// and for both field widths; a file the seek cannot trust is read whole with the whole read's
// failure; and the files handed out in order with and without reads ahead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "shell/FatalError.h"
#include "support/TestDirectory.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/RouteTreeFiles.h"

namespace qelt {
namespace {

// A directory of the test's own, removed at its end.
class RouteTreeFilesTest : public ::testing::Test {
 protected:
  std::string work() const { return directory_.dir(); }
  std::string path(int tree) const { return routeTreeFilePath(work(), tree); }
  void write(int tree, const std::string& text) const { test::writeFile(path(tree), text); }

  test::TestDirectory directory_;
};

// pred(j) on the row of `origin` of tree `tree`: every node 0..N turns up, N itself (the widest
// field) and 0 among them.
int predOf(int tree, int origin, int node, int nodeCount) {
  return static_cast<int>((static_cast<long>(tree) * 7919 + origin * 104729L + node * 31L) %
                          (nodeCount + 1));
}

// A route-tree file of `nodeCount` nodes as the assignment writes it.
std::string treeFileText(int tree, int nodeCount) {
  std::string text;
  RouteTree row;
  row.pred.assign(static_cast<std::size_t>(nodeCount) + 1, 0);
  for (int origin = 1; origin <= nodeCount; ++origin) {
    for (int node = 1; node <= nodeCount; ++node)
      row.pred[static_cast<std::size_t>(node)] = predOf(tree, origin, node, nodeCount);
    appendRouteTreeLine(row, routeTreeFieldWidth(nodeCount), text);
    text += "\r\n";
  }
  return text;
}

std::vector<int> allOrigins(int nodeCount) {
  std::vector<int> origins(static_cast<std::size_t>(nodeCount));
  std::iota(origins.begin(), origins.end(), 1);
  return origins;
}

// The first place where two readings of rows differ, or "".
std::string firstDifference(const RouteTreeRows& read, const RouteTreeRows& whole) {
  if (read.origins != whole.origins) return "the origins";
  for (const int origin : read.origins) {
    const auto a = read.row(origin);
    const auto b = whole.row(origin);
    if (a.size() != b.size()) return "the row length of origin " + std::to_string(origin);
    for (std::size_t node = 0; node < a.size(); ++node)
      if (a[node] != b[node])
        return "origin " + std::to_string(origin) + ", node " + std::to_string(node);
  }
  return "";
}

TEST_F(RouteTreeFilesTest, SeekingReadsTheRowsOfTheWholeReadForBothFieldWidths) {
  for (const int n : {3, 999, 1000}) {
    SCOPED_TRACE(std::to_string(n) + " nodes");
    write(1, treeFileText(1, n));
    EXPECT_EQ(std::filesystem::file_size(path(1)), routeTreeLineLength(n) * n);
    const std::vector<int> every = allOrigins(n);
    const RouteTreeRows whole = readWholeRouteTreeFile(path(1), n, every);
    EXPECT_EQ(whole.row(n)[0], 0) << "entry 0";
    EXPECT_EQ(whole.row(1)[1], predOf(1, 1, 1, n));
    for (const std::vector<int>& origins : {every, std::vector<int>{1, n}, std::vector<int>{n}}) {
      const std::optional<RouteTreeRows> seeked = seekRouteTreeRows(path(1), n, origins);
      ASSERT_TRUE(seeked) << origins.size() << " origins: the file is the assignment's own";
      EXPECT_EQ(firstDifference(*seeked, readWholeRouteTreeFile(path(1), n, origins)), "")
          << origins.size() << " origins";
    }
  }
}

// Files that a seek could misread: each is read whole, and gives the whole read's rows or its
// failure. A defect in a row that is not read leaves the rows read as they are.
TEST_F(RouteTreeFilesTest, AFileTheSeekCannotTrustIsReadWholeWithItsFailure) {
  const std::string sound = treeFileText(2, 3);  // lines of 14 bytes
  struct Case {
    std::string what;
    std::string text;
    std::vector<int> origins;
    bool seeks;             // the seek reads it
    std::string failure{};  // what the whole read reports, "" when it reads the file
  };
  std::string lfOnly;
  for (const char c : sound)
    if (c != '\r') lfOnly += c;
  std::string letterInRow2 = sound, letterInRow3 = sound, outOfRangeInRow3 = sound;
  letterInRow2[14 + 2] = 'x';
  letterInRow3[28 + 2] = 'x';
  outOfRangeInRow3[28 + 2] = '4';
  const std::string row3Short = sound.substr(0, 28) + sound.substr(29) + " ";
  const std::vector<Case> cases = {
      {"sound", sound, {1, 3}, true},
      {"one byte more at the end", sound + " ", {1, 3}, false},
      {"lines ending in LF only", lfOnly, {1, 3}, false},
      {"cut in its last row",
       sound.substr(0, 34),
       {1},
       false,
       "read past the end of the data (after line 3)"},
      {"empty", "", {1}, false, "read past the end of the data (the file is empty)"},
      {"a letter in a row read",
       letterInRow2,
       {2},
       false,
       "line 2, field 1: \"x\" is not a number"},
      {"a letter in a row not read",
       letterInRow3,
       {1, 2},
       true,
       "line 3, field 1: \"x\" is not a number"},
      {"a node beyond N in a row not read",
       outOfRangeInRow3,
       {2},
       true,
       "the route from origin 3 reaches node 1 from node 4"},
      {"a node beyond N in a row read",
       outOfRangeInRow3,
       {3},
       false,
       "the route from origin 3 reaches node 1 from node 4"},
      {"a blank moved from row 3 to its end", row3Short, {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(1, c.text);
    EXPECT_EQ(seekRouteTreeRows(path(1), 3, c.origins).has_value(), c.seeks);
    std::string wholeFailure;
    try {
      readWholeRouteTreeFile(path(1), 3, c.origins);
    } catch (const FatalError& error) {
      EXPECT_EQ(error.path(), path(1));
      wholeFailure = error.problem();
    }
    EXPECT_NE(wholeFailure.find(c.failure), std::string::npos) << wholeFailure;
    EXPECT_EQ(wholeFailure.empty(), c.failure.empty()) << wholeFailure;
    try {
      const RouteTreeRows rows = readRouteTreeRows(path(1), 3, c.origins);
      EXPECT_TRUE(c.seeks || c.failure.empty()) << "the whole read's failure is thrown";
      if (c.failure.empty())
        EXPECT_EQ(firstDifference(rows, readWholeRouteTreeFile(path(1), 3, c.origins)), "");
      else
        for (const int origin : c.origins)
          for (int node = 1; node <= 3; ++node)
            EXPECT_EQ(rows.row(origin)[static_cast<std::size_t>(node)], predOf(2, origin, node, 3));
    } catch (const FatalError& error) {
      EXPECT_FALSE(c.seeks) << "a seek that can read the rows reads them";
      EXPECT_EQ(error.problem(), wholeFailure);
    }
  }
  EXPECT_THROW(readRouteTreeRows(path(9), 3, std::vector<int>{1}), FatalError) << "missing";
}

// Twenty files of three nodes: tree t has pred(j) = (t + j) % 4 on every row.
class RouteTreeSeriesTest : public RouteTreeFilesTest {
 protected:
  void SetUp() override {
    for (int t = 1; t <= routeTreeCount; ++t) {
      std::string text;
      for (int origin = 1; origin <= 3; ++origin) {
        for (int j = 1; j <= 3; ++j) text += "  " + std::to_string((t + j) % 4) + " ";
        text += "\r\n";
      }
      write(t, text);
    }
  }

  // Origin 2 of every tree, and 1 and 3 of tree 5 too; none of tree 20.
  static std::vector<std::vector<int>> originsInUse() {
    std::vector<std::vector<int>> origins(routeTreeCount + 1, std::vector<int>{2});
    origins[5] = {1, 2, 3};
    origins[20].clear();
    return origins;
  }
};

TEST_F(RouteTreeSeriesTest, HandsOutTheRowsInUseInOrderForAnyNumberOfThreads) {
  EXPECT_EQ(routeTreeFilePath(work(), 7), work() + "bn.7");
  for (int threads : {1, 4}) {
    RouteTreeFiles files(work(), 3, originsInUse(), threads);
    for (int t = 1; t <= routeTreeCount; ++t) {
      const RouteTreeRows& rows = files.next();
      ASSERT_EQ(rows.nodeCount, 3);
      ASSERT_EQ(rows.origins, originsInUse()[static_cast<std::size_t>(t)]);
      for (const int origin : rows.origins)
        for (int j = 0; j <= 3; ++j)
          EXPECT_EQ(rows.row(origin)[static_cast<std::size_t>(j)], j == 0 ? 0 : (t + j) % 4)
              << "tree " << t << ", origin " << origin << ", node " << j << ", " << threads
              << " threads";
    }
  }
}

TEST_F(RouteTreeSeriesTest, TheFirstBrokenFileIsThrownWhenItsTreeIsAskedFor) {
  write(3, "  1   2  ");  // short
  write(5, " 99   1   1 \r\n");
  write(20, "  1   2   3 \r\n");  // no row in use, but short all the same
  for (int threads : {1, 6}) {
    RouteTreeFiles files(work(), 3, originsInUse(), threads);
    files.next();
    files.next();
    try {
      files.next();
      ADD_FAILURE() << "tree 3 read on " << threads << " threads";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.path(), path(3)) << threads << " threads";
    }
  }
  write(3, "  1   2   3 \r\n  1   2   3 \r\n  1   2   3 \r\n");
  write(5, "  1   2   3 \r\n  1   2   3 \r\n  1   2   3 \r\n");
  RouteTreeFiles files(work(), 3, originsInUse(), 4);
  for (int t = 1; t < routeTreeCount; ++t) files.next();
  EXPECT_THROW(files.next(), FatalError) << "tree 20 is read though no trip follows it";
}

}  // namespace
}  // namespace qelt
