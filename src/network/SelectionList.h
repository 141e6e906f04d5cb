// What netsel offers: the known networks of "variant", then the candidates of "filebib".
#pragma once

#include <string>
#include <vector>

#include "shell/WorkDirs.h"

namespace qelt {

// Entries 1..knownCount() are the known networks, the rest the import candidates.
struct SelectionList {
  NetworkList known;  // names padded to eight characters
  std::vector<std::string> candidates;
  std::string variantPath;

  int knownCount() const { return known.count(); }
  int totalCount() const { return known.count() + static_cast<int>(candidates.size()); }
  // Entry 1..totalCount(); a candidate has no section length and no explanation.
  NetworkEntry entry(int number) const;
  // The entry of the current index (an empty one for index 0); a FatalError when the index
  // selects no entry.
  NetworkEntry currentEntry() const;
};

// A name of one to seven characters padded with blanks to eight; others unchanged.
std::string paddedName(std::string name);
void padNetworkNames(NetworkList& list);

// Reads "variant" and "filebib": every field of "filebib" whose first eight characters are not
// the padded name of a known network is a candidate named by those characters.
SelectionList buildNetworkList(const std::string& variantPath, const std::string& filebibPath);

}  // namespace qelt
