/*
 * Splits a text into words and quotes a single word for a shell script, each in one pass from left
 * to right with no state kept between calls.
 */
#include "commands/study/ShellWords.h"

namespace qelt::study {

std::optional<std::vector<std::string>> shellWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from whether word is empty, so a quoted empty argument still counts: a '' gives two
  // words, "a" and "".
  bool inWord = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (++i == text.size()) return std::nullopt;
      word += text[i];
    } else if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return std::nullopt;
      // Quoted and bare pieces join the same word until a blank ends it: a'b c'd is the one word
      // "ab cd".
      word += text.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == text.size()) return std::nullopt;
        if (text[i] == '"') break;
        // Within double quotes a backslash escapes only these.
        if (text[i] == '\\' && i + 1 < text.size() &&
            std::string("\"\\$`").find(text[i + 1]) != std::string::npos)
          ++i;
        word += text[i];
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string shellQuoted(const std::string& word) {
  // An empty word is not plain: it has to come out as '' or the shell would drop it.
  const bool isPlain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_-+=.,/:@%") == std::string::npos;
  if (isPlain) return word;
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, escaped outside and
      // reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace qelt::study
