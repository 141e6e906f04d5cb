// Key scripts: what each form types, and the usage errors that name their line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KeyPrinter.h"
#include "shell/ConsoleBackend.h"
#include "shell/backends/KeyScript.h"
#include "shell/backends/ScriptBackend.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// Checks the path from script text to typed keys. Two tables drive the parser: one pairs a text
// with the exact keys it must yield, the other pairs a text with the full error message it must
// raise. The later tests read a script from disk, let a backend hand out parsed keys until they
// run out, and compare the text form of single keys. The helper here and the Enter constant below
// it keep the expected key lists short.
Key ch(char32_t c) {
  return Key::of(c);
}
// Defined above the tables, so it is initialised before anything later in this file that copies
// it.
const Key enter = Key::named(Key::Kind::enter);

// One row of the keys table. The description serves twice, as failure text and as the source of
// the test's name, so it has to stay unique once punctuation is replaced.
struct ScriptCase {
  const char* what;
  std::string text;
  std::vector<Key> keys;
};

class KeyScriptKeys : public testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptKeys, TypeTheKeysOfTheScript) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(parseKeyScript(c.text, "keys"), c.keys) << c.what;
}

// Rows that look alike differ in one rule. In "{{{Esc}" the first two braces type one brace and
// the third opens the named key. In "# menu 1\n1\n# end" both comment lines vanish with their line
// ends, which leaves '1' and Enter.
INSTANTIATE_TEST_SUITE_P(
    Forms, KeyScriptKeys,
    testing::Values(
        ScriptCase{"plain characters", "ab 1", {ch('a'), ch('b'), ch(' '), ch('1')}},
        ScriptCase{"LF is Enter", "a\nb\n", {ch('a'), enter, ch('b'), enter}},
        ScriptCase{"CR LF is one Enter", "a\r\nb\r\n", {ch('a'), enter, ch('b'), enter}},
        ScriptCase{"a lone CR is Enter", "a\rb", {ch('a'), enter, ch('b')}},
        ScriptCase{"an empty line is Enter alone", "\n\n", {enter, enter}},
        ScriptCase{"no Enter without a line end", "x", {ch('x')}},
        ScriptCase{
            "named keys",
            "{Up}{Down}{Left}{Right}{Esc}{Enter}{Space}{Backspace}",
            {Key::named(Key::Kind::up), Key::named(Key::Kind::down), Key::named(Key::Kind::left),
             Key::named(Key::Kind::right), Key::named(Key::Kind::escape), enter, ch(' '),
             Key::named(Key::Kind::backspace)}},
        ScriptCase{"double brace types a brace", "{{x}", {ch('{'), ch('x'), ch('}')}},
        ScriptCase{
            "double brace before a named key", "{{{Esc}", {ch('{'), Key::named(Key::Kind::escape)}},
        ScriptCase{"a lone closing brace is a character", "}", {ch('}')}},
        ScriptCase{"UTF-8 characters",
                   "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   {ch(U'\u00E9'), ch(U'\u20AC'), ch(U'\U0001F600')}},
        ScriptCase{"a comment types nothing not even its line end",
                   "# menu 1\n1\n# end",
                   {ch('1'), enter}},
        ScriptCase{"a comment with CR LF", "#x\r\n2\r\n", {ch('2'), enter}},
        ScriptCase{"hash inside a line is a character", "a#\n", {ch('a'), ch('#'), enter}},
        ScriptCase{"a blank before the hash makes no comment", " #\n", {ch(' '), ch('#'), enter}},
        ScriptCase{"named keys inside a comment are not read", "#{Foo\n", {}},
        ScriptCase{"a byte order mark is skipped", "\xEF\xBB\xBFq", {ch('q')}},
        ScriptCase{"an empty script", "", {}}),
    [](const testing::TestParamInfo<ScriptCase>& testInfo) {
      // gtest accepts just letters, digits and underscores in a parameter name, so "UTF-8
      // characters" becomes "UTF_8_characters".
      std::string name;
      for (const char* p = testInfo.param.what; *p != '\0'; ++p) {
        // The cast is needed because isalnum is undefined for negative char values.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

// The message is compared whole, so its wording, the script name and the line number are all part
// of what a row fixes.
struct BadScript {
  const char* what;
  std::string text;
  std::string message;
};

class KeyScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(KeyScriptErrors, NameTheScriptAndLine) {
  const BadScript& c = GetParam();
  try {
    // The result is dropped on purpose: getting past this call means no error was raised, which
    // the next line reports.
    parseKeyScript(c.text, "keys.txt");
    ADD_FAILURE() << c.what << ": no error";
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.message, c.message) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, KeyScriptErrors,
    testing::Values(
        BadScript{"unknown name", "1\n2\n{Foo}\n", "keys.txt: line 3: unknown key {Foo}"},
        BadScript{"names are spelled exactly", "{esc}", "keys.txt: line 1: unknown key {esc}"},
        BadScript{"empty name", "a{}b", "keys.txt: line 1: unknown key {}"},
        BadScript{"unclosed brace", "x\r\n{Up\r\n}",
                  "keys.txt: line 2: \"{\" without a closing \"}\""},
        BadScript{"Latin-1 byte", "ok\n# fine\ncaf\xE9\n",
                  "keys.txt: line 3: byte 0xE9 is not UTF-8 text"},
        BadScript{"truncated sequence at the end", "\xE2\x82",
                  "keys.txt: line 1: byte 0xE2 is not UTF-8 text"},
        BadScript{"overlong form", "\n\xC0\xAF", "keys.txt: line 2: byte 0xC0 is not UTF-8 text"},
        BadScript{"encoded surrogate", "\xED\xA0\x80",
                  "keys.txt: line 1: byte 0xED is not UTF-8 text"}),
    [](const testing::TestParamInfo<BadScript>& testInfo) {
      // Same mapping as in the keys table; gtest rejects two rows that end up with one name.
      std::string name;
      for (const char* p = testInfo.param.what; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

TEST(KeyScriptFile, IsReadFromItsPath) {
  const test::TestDirectory directory;
  // The last line has no line end, so no Enter follows Escape in the expected keys.
  directory.write("keys.txt", "# choose\n3\n{Esc}");
  EXPECT_EQ(readKeyScript(directory.file("keys.txt")),
            (std::vector<Key>{ch('3'), enter, Key::named(Key::Kind::escape)}));
}

TEST(KeyScriptFile, MissingFileIsAScriptError) {
  const std::string path = "/nonexistent-qelt-dir/keys.txt";
  try {
    readKeyScript(path);
    ADD_FAILURE() << "no error for a missing script";
  } catch (const ScriptError& error) {
    // Searching backwards from position 0 can match just there, so this tests for a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(error.message.rfind(path + ": cannot read the script", 0), 0u) << error.message;
  }
}

TEST(ScriptBackend, HandsOutKeysThenEndsWithStatus3) {
  // The script gives two keys, 'a' and Enter. Polling takes the first and waiting the second, so
  // both calls draw on the same queue.
  ScriptBackend backend(parseKeyScript("a\n", "keys"));
  const Raster screen;
  EXPECT_FALSE(backend.isInteractive());
  EXPECT_EQ(backend.pollKey(screen, "a key"), ch('a'));
  EXPECT_EQ(backend.waitForKey(screen, "a key"), enter);
  backend.pause(screen, 1'000'000'000);  // takes no time
  try {
    // The description passed here must come back inside the message, so the user can see which
    // prompt had no input.
    backend.waitForKey(screen, "an entry after \"Input desired menu-option:\"");
    ADD_FAILURE() << "no end of input";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.exitStatus, 3);
    EXPECT_EQ(ended.message,
              "script ended while waiting for an entry after \"Input desired menu-option:\"");
  }
  // Once the keys are used up, polling throws as well. Returning "no key" would leave a polling
  // program looping for ever.
  EXPECT_THROW(backend.pollKey(screen, "a key"), InputEnded);
}

TEST(KeyQueryText, GivesExtendedFormForArrowsAndCodesForControlKeys) {
  EXPECT_EQ(keyQueryText(ch('x')), "x");
  EXPECT_EQ(keyQueryText(ch(U'\u00E9')), "\xC3\xA9");
  EXPECT_EQ(keyQueryText(enter), "\r");
  EXPECT_EQ(keyQueryText(Key::named(Key::Kind::escape)), "\x1b");
  EXPECT_EQ(keyQueryText(Key::named(Key::Kind::backspace)), "\b");
  // The length is needed: built from the pointer alone, the string would stop at the leading NUL
  // and be empty.
  EXPECT_EQ(keyQueryText(Key::named(Key::Kind::up)), std::string("\0H", 2));
  EXPECT_EQ(keyQueryText(Key::named(Key::Kind::down)), std::string("\0P", 2));
  EXPECT_EQ(keyQueryText(Key::named(Key::Kind::left)), std::string("\0K", 2));
  EXPECT_EQ(keyQueryText(Key::named(Key::Kind::right)), std::string("\0M", 2));
}

}  // namespace
}  // namespace qelt
