// Import of a new network: its two import files translated into the files of a new working
// directory below home.
#pragma once

#include <string>
#include <string_view>

#include "shell/NetworkName.h"

namespace qelt {

// The import file `fileName` in `fileDir` (a directory text ending with "/", or empty for the
// current directory) whatever the letter case of its name on disk, as data file names are not
// case-sensitive: the lower-case name where that exists, else the entry whose name differs only
// in letter case (the first in byte order when several do), else the lower-case name, whose
// absence the reader then reports.
std::string importFilePath(const std::string& fileDir, std::string_view fileName);

// What the import made.
struct ImportedNetwork {
  std::string workDir;  // home + the name without its padding blanks + "/"
  int nodeCount = 0;
  int linkCount = 0;
};

// Translates import + "file/" + NAME ".net" into "knopen", "schakels" and "stuur.var", and
// NAME ".hbt" into "ODmatrix" (both found by importFilePath) (its numbers copied while the file is
// not at end), and writes the initial "number.mes" and "transmit" (and "lonlat" where NAME
// ".lonlat" gives a geographic reference), all in the new directory home + NAME (NAME: `name`
// without its padding blanks; file names in lower case). `home` and `importDir` are directory
// texts ending with "/" (or empty for the current directory).
//
// Everything is built in a temporary directory beside the target (".import-NAME-XXXXXX") and
// renamed to it at the end, so a failed import leaves home as it was; the building directories of
// an import of NAME that was killed are removed first. The new directory holds the marker
// unfinishedImportMarker until the caller has listed the network in "variant" and calls
// finishImport: an import killed before that is redone by the next import of NAME, which
// replaces the directory. Failures, each a FatalError: a name that is not plain; an existing
// home + NAME without the marker ("directory already exists"); a missing, short or malformed import
// file; a ".hbt" ending in blank lines (the copy reads past the end); a ".hbt" with fewer than
// N x N trip counts; a link whose end node is not a node 1..N (the network could not be
// sectioned); a link whose capacity, Tmin or length is negative or not finite (the route search
// and the assignment could not bear it; a length of 0 is allowed). The caller changes the current
// directory to home, as netsel does after an import.
ImportedNetwork importNetwork(const std::string& home, const std::string& importDir,
                              std::string_view name);

// The empty file that marks a working directory whose import is not yet listed in "variant".
inline constexpr const char* unfinishedImportMarker = ".unfinished-import";

// Removes the marker from `workDir` (a directory text ending with "/"), once "variant" lists its
// network; nothing happens where there is none.
void finishImport(const std::string& workDir);

}  // namespace qelt
