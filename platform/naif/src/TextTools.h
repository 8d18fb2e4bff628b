#ifndef TextTools_h
#define TextTools_h

#include <string>
#include <vector>

namespace TaviNaif {

// Small text helpers shared by the routines: trimming and case folding of
// the 8-bit texts the toolkit's interface passes, and copying results into
// the callers' fixed-size, zero-terminated buffers.
namespace TextTools {

std::string trim(const std::string &text);
std::string upper(const std::string &text);
// Upper case, trimmed, runs of blanks squeezed to one blank.
std::string squeezedUpper(const std::string &text);
// Splits on blanks, tabs and commas, dropping empty words.
std::vector<std::string> words(const std::string &text);
// Copies at most lenout - 1 characters and a terminator; nothing when the
// buffer cannot hold even the terminator.
void copyOut(const std::string &text, int lenout, char *out);
// Reads an input text; a null pointer is the caller's error.
std::string input(const char *text, const char *argument);
// An input as a message quotes it: at most its first 80 characters, with
// "..." when it is longer, so that the reason after it is not cut off.
std::string quoted(const std::string &text);
// How many of the text's bytes a cut at `limit` bytes keeps so that it
// splits no UTF-8 character: the limit, less the bytes of a character that
// begins before the cut and ends after it (bytes that are not UTF-8 are
// characters of their own).
size_t wholeCharacterLength(const std::string &text, size_t limit);
// Fixed-width (14 significant digits) exponent form used in messages.
std::string formatDouble(double value);

}

}

#endif
