// Key scripts: parseKeyScript on any text. A script that is not valid is refused with a
// ScriptError naming the script and the line, on one line.
#include <string>

#include "FuzzInput.h"
#include "shell/backends/KeyScript.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<Key> keys = parseKeyScript(text, "keys.txt");
    fuzz::check(keys.size() <= text.size() + 1, "a script gave more keys than characters");
  } catch (const ScriptError& error) {
    fuzz::check(error.message.starts_with("keys.txt: line "), "a script error names no line");
    fuzz::check(error.message.find_first_of("\r\n") == std::string::npos,
                "a script error runs over more than one line");
  }
  return 0;
}
