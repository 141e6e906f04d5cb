// Words as a POSIX shell reads them: the options of --sbatch split as the user's shell would, and
// paths quoted for the job scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qelt::study {

// The words of `text`: split at blanks, with '...' and "..." quoting and backslash escapes (no
// expansions). None when a quote is left open or the text ends in a backslash.
std::optional<std::vector<std::string>> shellWords(const std::string& text);

// `word` as one shell word: unchanged when it holds only characters no shell treats specially,
// otherwise in single quotes.
std::string shellQuoted(const std::string& word);

}  // namespace qelt::study
