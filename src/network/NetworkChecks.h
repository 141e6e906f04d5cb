// Checks shared by the network loaders and the import: counts, link end nodes and link costs.
#pragma once

#include <string>

namespace qelt {

class DataReader;

// The count a value read from `path` stands for (its nearest integer); a negative one is a
// FatalError naming the file and what was counted ("node", "link", ...).
int checkedCount(float value, const std::string& what, const std::string& path);

// Reads a count and checks it as checkedCount does.
int readCount(DataReader& reader, const std::string& what);

// The node number a link end value stands for (its nearest integer); a FatalError naming the
// file, the link and the node when it is not a node 1..nodeCount.
int checkedNodeNumber(float value, int link, int nodeCount, const std::string& path);

// The costs a link's record gives the route search and the maps: capacity (value 4), Tmin
// (value 5) and length (value 6) must be finite and 0 or more (a length of 0 is allowed). A
// FatalError names the file, the link and the value otherwise.
void checkLinkCosts(float capacity, float tMin, float lengthKm, int link, const std::string& path);

// A travel time read from `path` for `link`: finite and 0 or more, else a FatalError naming the
// file and the link.
void checkTravelTime(float minutes, int link, const std::string& path);

}  // namespace qelt
