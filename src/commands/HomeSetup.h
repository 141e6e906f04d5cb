// Setting up a home directory for the suite (`qelt init`) and the demonstration (`qelt demo`).
#pragma once

#include <filesystem>
#include <string>

namespace qelt {

// Makes `directory` a home: "instel" naming it and its import directory, "variant" with no
// networks, "menu" holding 0, the import directory with the sample network in its "file"
// subdirectory, a "filebib" listing the import files, and links to the twelve programs, under the
// home's exclusive lock (HomeLock). Refuses (FatalError) an empty name, a directory that holds
// anything, and one whose path "instel" could not hold (directoryTextProblem), and changes
// nothing then; and one that another program holds the lock of.
void initHome(const std::filesystem::path& directory);

// Points the program links of a home at this executable again (it may have been rebuilt
// elsewhere).
void linkPrograms(const std::filesystem::path& home);

// The demo home: $XDG_DATA_HOME/qelt/demo, or ~/.local/share/qelt/demo.
std::filesystem::path demoHome();

// The key script of the demonstration tour.
const std::string& demoTourScript();

}  // namespace qelt
