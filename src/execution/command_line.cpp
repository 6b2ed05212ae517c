/*
 * Walks the bytes once from left to right, adding to one word and closing it at a blank. Each
 * branch moves the index past what it used, so quoted and plain pieces that touch land in the same
 * word. An open quote ends the walk with Error set, Ok left false and the arguments found so far
 * dropped.
 */
#include "execution/command_line.h"

namespace velmora {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Characters that a backslash inside double quotes protects; before any other character the
// backslash stays.
bool IsEscapableInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

}  // namespace

SplitCommandLineResult SplitCommandLine(std::string_view commandLine) {
  SplitCommandLineResult result;
  std::string word;
  // A word exists once any piece of it was seen, even an empty quoted one.
  bool inWord = false;
  const std::size_t size = commandLine.size();
  std::size_t i = 0;
  while (i < size) {
    const char c = commandLine[i];
    if (IsBlank(c)) {
      if (inWord) {
        result.Arguments.push_back(std::move(word));
        word.clear();
        // A moved-from string has no promised content, hence the clear before the next word; the
        // flag keeps a run of blanks from adding empty arguments.
        inWord = false;
      }
      ++i;
    } else if (c == '\\') {
      if (i + 1 == size) {
        word += '\\';
        inWord = true;
        ++i;
      } else if (commandLine[i + 1] == '\n') {
        // Leaves inWord alone: a joined line neither starts nor ends a word.
        i += 2;
      } else {
        word += commandLine[i + 1];
        inWord = true;
        i += 2;
      }
    } else if (c == '\'') {
      const std::size_t close = commandLine.find('\'', i + 1);
      if (close == std::string_view::npos) {
        result.Error = "a single quote is not closed";
        result.Arguments.clear();
        return result;
      }
      word.append(commandLine.substr(i + 1, close - i - 1));
      inWord = true;
      i = close + 1;
    } else if (c == '"') {
      inWord = true;
      ++i;
      bool closed = false;
      while (i < size) {
        const char q = commandLine[i];
        if (q == '"') {
          closed = true;
          ++i;
          break;
        }
        // With "a\$b\c" in double quotes the word becomes a$b\c: the first backslash goes, the
        // second stays as an ordinary character.
        if (q == '\\' && i + 1 < size && IsEscapableInDoubleQuotes(commandLine[i + 1])) {
          if (commandLine[i + 1] != '\n') {
            word += commandLine[i + 1];
          }
          i += 2;
        } else {
          word += q;
          ++i;
        }
      }
      if (!closed) {
        result.Error = "a double quote is not closed";
        result.Arguments.clear();
        return result;
      }
    } else {
      word += c;
      inWord = true;
      ++i;
    }
  }
  if (inWord) {
    result.Arguments.push_back(std::move(word));
  }
  result.Ok = true;
  return result;
}

}  // namespace velmora
