// The force-directed placement of networks without coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "network/ForceLayout.h"

namespace qelt {
namespace {

double drawnDistance(const std::vector<PlanePoint>& points, int a, int b) {
  return std::hypot(points[a].x - points[b].x, points[a].y - points[b].y);
}

// A grid of `columns` x `rows` nodes, numbered row by row, with links of `length` between
// neighbours (both ways, as road networks have them).
std::vector<LayoutEdge> gridEdges(int columns, int rows, double length) {
  std::vector<LayoutEdge> edges;
  auto node = [columns](int column, int row) { return row * columns + column + 1; };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (column + 1 < columns) {
        edges.push_back({node(column, row), node(column + 1, row), length});
        edges.push_back({node(column + 1, row), node(column, row), length});
      }
      if (row + 1 < rows) edges.push_back({node(column, row), node(column, row + 1), length});
    }
  }
  return edges;
}

TEST(ForceLayout, AGridIsDrawnWithItsLinksAtTheirLengths) {
  //  1 - 2 - 3 - 4 - 5
  //  |   |   |   |   |
  //  6 - 7 - 8 - 9 -10     every link 0.4 km
  //  |   |   |   |   |
  // 11 -12 -13 -14 -15
  //  |   |   |   |   |
  // 16 -17 -18 -19 -20
  const std::vector<LayoutEdge> edges = gridEdges(5, 4, 0.4);
  const std::vector<PlanePoint> points = forceDirectedLayout(20, edges);
  ASSERT_EQ(points.size(), 21u);
  for (const LayoutEdge& edge : edges) {
    EXPECT_NEAR(drawnDistance(points, edge.from, edge.to), 0.4, 0.04)
        << "link " << edge.from << "-" << edge.to;
  }
  // Opposite corners: 1.6 km east and 1.2 km north, 2 km apart in the plane.
  EXPECT_NEAR(drawnDistance(points, 1, 20), 2.0, 0.2);
  for (int a = 1; a <= 20; ++a)
    for (int b = a + 1; b <= 20; ++b)
      EXPECT_GT(drawnDistance(points, a, b), 0.3) << "nodes " << a << " and " << b;
}

TEST(ForceLayout, TheSameNetworkAlwaysGetsTheSamePicture) {
  const std::vector<LayoutEdge> edges = gridEdges(4, 3, 1.0);
  const std::vector<PlanePoint> first = forceDirectedLayout(12, edges);
  const std::vector<PlanePoint> second = forceDirectedLayout(12, edges);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(first[i].x, second[i].x) << "node " << i;
    EXPECT_EQ(first[i].y, second[i].y) << "node " << i;
  }
}

TEST(ForceLayout, PartsWithoutARouteBetweenThemStayApart) {
  // Two triangles of 1 km links and a node without links.
  const std::vector<LayoutEdge> edges = {{1, 2, 1}, {2, 3, 1}, {3, 1, 1},
                                         {4, 5, 1}, {5, 6, 1}, {6, 4, 1}};
  const std::vector<PlanePoint> points = forceDirectedLayout(7, edges);
  for (const LayoutEdge& edge : edges)
    EXPECT_NEAR(drawnDistance(points, edge.from, edge.to), 1.0, 0.15);
  for (int a = 1; a <= 7; ++a) {
    EXPECT_TRUE(std::isfinite(points[a].x) && std::isfinite(points[a].y)) << "node " << a;
    for (int b = a + 1; b <= 7; ++b)
      EXPECT_GT(drawnDistance(points, a, b), 0.5) << "nodes " << a << " and " << b;
  }
}

TEST(ForceLayout, OneOrTwoNodes) {
  EXPECT_EQ(forceDirectedLayout(1, {}).size(), 2u);
  const std::vector<PlanePoint> pair = forceDirectedLayout(2, {{1, 2, 2.5}});
  EXPECT_NEAR(drawnDistance(pair, 1, 2), 2.5, 1e-6);
}

}  // namespace
}  // namespace qelt
