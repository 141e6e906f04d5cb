/*
 * Merges the networks already known with the names in the import list into one list numbered from
 * 1. buildNetworkList pads the known names to eight characters before it compares them with the
 * first eight characters of each listed field; a field that matches none becomes a candidate.
 * entry and currentEntry then look up the finished list.
 */
#include "network/SelectionList.h"

#include <algorithm>

#include "shell/DataReader.h"

namespace qelt {

std::string paddedName(std::string name) {
  if (!name.empty() && name.size() < 8) name.resize(8, ' ');
  return name;
}

void padNetworkNames(NetworkList& list) {
  for (NetworkEntry& entry : list.entries) entry.name = paddedName(std::move(entry.name));
}

NetworkEntry SelectionList::entry(int number) const {
  // Numbers start at 1 and the vectors at 0: with three known networks, number 3 is
  // known.entries[2] and number 4 is candidates[0].
  if (number <= knownCount()) return known.entries[number - 1];
  return NetworkEntry{candidates[number - knownCount() - 1], 0, ""};
}

NetworkEntry SelectionList::currentEntry() const {
  currentNetworkName(known, variantPath);  // a FatalError when the index selects no entry
  const int number = selectedEntryNumber(known.currentIndex);
  return number == 0 ? NetworkEntry{} : known.entries[number - 1];
}

SelectionList buildNetworkList(const std::string& variantPath, const std::string& filebibPath) {
  SelectionList list;
  list.variantPath = variantPath;
  list.known = readNetworkList(variantPath);
  padNetworkNames(list.known);

  // The first pass counts the fields, and the second reads exactly that many from a fresh reader.
  int fieldCount = 0;
  {
    DataReader filebib(filebibPath);
    while (!filebib.atEnd()) {
      filebib.readText();
      ++fieldCount;
    }
  }
  DataReader filebib(filebibPath);
  for (int i = 0; i < fieldCount; ++i) {
    const std::string name = filebib.readText().substr(0, 8);
    const bool isKnown = std::any_of(list.known.entries.begin(), list.known.entries.end(),
                                     [&](const NetworkEntry& e) { return e.name == name; });
    if (!isKnown) list.candidates.push_back(name);
  }
  return list;
}

}  // namespace qelt
