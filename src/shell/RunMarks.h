// The marks of runs that replaced some of the files that belong together and not yet the rest.
#pragma once

#include <initializer_list>
#include <string>

namespace qelt {

// The programs whose result files belong together: netsel's sectioned network with its
// "variant", flowasg's "FLOWS", route trees, "DELAY" and "TIJDFLOW", msgsim's message files,
// and msgsort's "sorts" with the message count msgsim wrote.
enum class MarkedRun { netsel, flowasg, msgsim, msgsort };

// The mark of `run` in `workDir` (a directory text ending with "/"): ".unfinished-" and the
// program's name.
std::string runMarkPath(const std::string& workDir, MarkedRun run);

// Sets the mark before a run replaces the first of its files. A mark that cannot be made is a
// FatalError naming it, before anything is replaced.
void markRunUnfinished(const std::string& workDir, MarkedRun run);

// Clears the mark once the run has replaced its last file; nothing happens where there is none.
void markRunFinished(const std::string& workDir, MarkedRun run);

// The mark of `done` becomes that of `next` in one step, so that the files are never unmarked in
// between: msgsim leaves "sorts" to msgsort.
void passRunMark(const std::string& workDir, MarkedRun done, MarkedRun next);

// A reader's refusal of a marked directory: the first mark of `runs` found in `workDir` is a
// FatalError naming it, with the program to run again.
void refuseUnfinishedRuns(const std::string& workDir, std::initializer_list<MarkedRun> runs);

}  // namespace qelt
