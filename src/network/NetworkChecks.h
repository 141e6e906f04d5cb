// Checks shared by the network loaders and the import: counts and link end nodes.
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

}  // namespace qelt
