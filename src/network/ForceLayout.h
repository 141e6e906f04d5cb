// Positions for a network that comes without node coordinates: a deterministic force-directed
// placement whose straight-line distances follow the route distances along the links.
#pragma once

#include <vector>

namespace qelt {

// A point of a plane in kilometres (x east, y north), or in whatever unit the lengths have.
struct PlanePoint {
  double x = 0;
  double y = 0;
};

// A link between two nodes (1..nodeCount) and its length (> 0).
struct LayoutEdge {
  int from = 0;
  int to = 0;
  double length = 0;
};

// Lays out nodes 1..nodeCount (the result holds them at 1..nodeCount, index 0 is the origin)
// by stress majorisation: the distance of every node pair is drawn as close as it can be to
// their shortest route along the edges, taken both ways, nearer pairs counting more. Classical
// scaling of the route distances gives the start, so the result depends on nothing but the
// input. Pairs without a route are held apart, loosely, at 1.5 times the longest route (at 1
// when there is no route at all). The result is scaled so that the median link is drawn at its
// length. Time and memory grow with nodeCount².
std::vector<PlanePoint> forceDirectedLayout(int nodeCount, const std::vector<LayoutEdge>& edges);

}  // namespace qelt
