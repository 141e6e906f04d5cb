// The result files of the assignment: "FLOWS", the route-tree files "BN.k", "DELAY" and
// "TIJDFLOW", in the suite's number form and line ends.
#pragma once

#include <span>
#include <string>

#include "shell/DataWriter.h"
#include "traffic/AssignmentNetwork.h"
#include "traffic/RouteTree.h"

namespace qelt {

// The name of the route-tree file of step `treeNumber`: "BN." and the number, no leading zeros.
std::string routeTreeFileName(int treeNumber);

// Width of the digits of a route-tree field: 3 (the field "### ") up to 999 nodes, the digits of
// N above that, so that every node number fits.
int routeTreeFieldWidth(int nodeCount);

// Appends to `line` the route-tree line of `tree`: pred(j) for j = 1..N, each right-aligned in
// `width` positions and followed by one blank (no line end).
void appendRouteTreeLine(const RouteTree& tree, int width, std::string& line);

// Appends the flows F(1..L) to an open "FLOWS", one number per line.
void writeFlows(DataWriter& file, std::span<const float> flows);

// "DELAY": L, then per link its number and its time T(i), separated by the zone rule.
void writeDelayFile(const std::string& path, std::span<const float> times);

// "TIJDFLOW": L, then per link from(i), to(i), T(i) and F(i), separated by the zone rule.
void writeTijdflowFile(const std::string& path, const AssignmentNetwork& network,
                       std::span<const float> times, std::span<const float> flows);

}  // namespace qelt
