// Key scripts: a stream of keystrokes that drives a run without a display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/Key.h"

namespace qelt {

// A script that cannot be read or is not a valid script: a usage error (status 2). The message
// names the script and the line, e.g. "keys.txt: line 3: unknown key {Foo}".
struct ScriptError {
  std::string message;
};

// The keys of a script's text. Every character is a key; a line end (LF, CR LF, or a lone CR)
// is Enter; {Up} {Down} {Left} {Right} {Esc} {Enter} {Space} {Backspace} are named keys and "{{"
// is "{"; a line whose first character is "#" is a comment, typed neither itself nor its line
// end. `name` stands for the script in messages. Throws ScriptError for bytes that are not
// UTF-8, an unknown {Name} and a "{" without "}" on its line.
std::vector<Key> parseKeyScript(std::string_view text, std::string_view name);

// Reads and parses a script file, or standard input when `path` is "-".
std::vector<Key> readKeyScript(const std::string& path);

}  // namespace qelt
