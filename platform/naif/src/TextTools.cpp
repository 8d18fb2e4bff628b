/*
 * Stateless helpers for trimming, folding, splitting, cutting and formatting text. They work byte
 * by byte, and only wholeCharacterLength looks at UTF-8 structure, which quoted relies on for its
 * cut. The blank set in isBlank is shared by trim, squeezedUpper and words, so a change there
 * alters all three.
 */
#include "TextTools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "ToolkitError.h"

namespace TaviNaif {
namespace TextTools {

namespace {
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
}

std::string trim(const std::string &text) {
  size_t first = 0;
  while (first < text.size() && isBlank(text[first])) {
    ++first;
  }
  size_t last = text.size();
  // Stopping at first makes a text of blanks alone come out empty.
  while (last > first && isBlank(text[last - 1])) {
    --last;
  }
  return text.substr(first, last - first);
}

std::string upper(const std::string &text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

std::string squeezedUpper(const std::string &text) {
  std::string result;
  // A run of blanks is only noted and written as one blank before the next character.
  bool pendingBlank = false;
  for (char c : trim(text)) {
    if (isBlank(c)) {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank) {
      result += ' ';
      pendingBlank = false;
    }
    result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return result;
}

std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> result;
  std::string current;
  for (char c : text) {
    if (isBlank(c) || c == ',') {
      if (!current.empty()) {
        result.push_back(current);
        current.clear();
      }
    }
    else {
      current += c;
    }
  }
  if (!current.empty()) {
    result.push_back(current);
  }
  return result;
}

void copyOut(const std::string &text, int lenout, char *out) {
  if (out == nullptr || lenout < 1) {
    return;
  }
  // lenout counts the terminator: with lenout 5, "abcdef" is stored as "abcd".
  size_t count = std::min(text.size(), static_cast<size_t>(lenout - 1));
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

std::string input(const char *text, const char *argument) {
  if (text == nullptr) {
    throw ToolkitError("SPICE(NULLPOINTER)",
                       std::string("The input string [") + argument + "] is a null pointer.");
  }
  return std::string(text);
}

std::string quoted(const std::string &text) {
  const size_t limit = 80;
  return text.size() <= limit ? text : text.substr(0, wholeCharacterLength(text, limit)) + "...";
}

size_t wholeCharacterLength(const std::string &text, size_t limit) {
  auto continues = [&text](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  // The size test comes first because it guards the read of text[limit]. If that byte starts a
  // character, the cut already falls between two.
  if (text.size() <= limit || limit == 0 || !continues(limit)) {
    return std::min(text.size(), limit);
  }
  // A character that the cut splits begins at most three bytes before it.
  size_t lead = limit - 1;
  while (lead > 0 && limit - lead < 3 && continues(lead)) {
    --lead;
  }
  unsigned char first = static_cast<unsigned char>(text[lead]);
  // The lead byte tells the character's length; 0 marks a byte that starts none, and the next test
  // then keeps the full limit.
  size_t length = (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
  size_t end = lead + length;
  if (end <= limit || end > text.size()) {
    return limit;
  }
  // The bytes between lead and the cut were checked on the way back. Example: the bytes 61 E2 82
  // AC with limit 3 give lead 1 and end 4, so 1 byte is kept.
  for (size_t at = limit; at < end; ++at) {
    if (!continues(at)) {
      return limit;
    }
  }
  return lead;
}

std::string formatDouble(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.13E", value);
  return buffer;
}

}
}
