/*
 * Opens a binary kernel, checks its structure and serves its data as words in the machine's byte
 * order. Construction reads the file record, which settles byte order and summary shape, and then
 * walks the chain of summary records to build the segment list. Later reads go through a small
 * block cache that read changes, so calls on one object share state and must not overlap. Word
 * addresses and record numbers start at 1, while byte offsets and block indices start at 0.
 */
#include "DafFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "SegmentData.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const int RecordBytes = 1024;
const int WordsPerRecord = 128;
const int CommentBytesPerRecord = 1000;
const char EndOfComments = 0x04;
// Words per cached block, and how many blocks a file keeps.
const int BlockWords = 1024;
// 64 blocks of 1024 words of 8 bytes come to at most 512 KiB of cached data per file.
const size_t CachedBlocks = 64;

// Reverses each element of the given width in place; leftover bytes shorter than one element stay
// as they are.
void swapEach(unsigned char *bytes, size_t count, size_t width) {
  for (size_t at = 0; at + width <= count; at += width) {
    std::reverse(bytes + at, bytes + at + width);
  }
}

// A summary record has 128 words, of which three are control words, so one summary may fill at
// most 125. Integers are packed two to a word: nd 2 and ni 6 take 2 + 3 = 5 words. At least two
// integers are needed because the last two hold the segment's addresses.
bool plausibleCounts(int32_t nd, int32_t ni) {
  return nd >= 0 && nd <= 124 && ni >= 2 && ni <= 250 && nd + (ni + 1) / 2 <= 125;
}

// A number of the file's byte order at bytes.
template <typename Number>
Number numberIn(const unsigned char *bytes, bool swap) {
  // Copying bytes avoids reading a number through a pointer that may not be aligned for it.
  unsigned char copy[sizeof(Number)];
  std::memcpy(copy, bytes, sizeof(Number));
  if (swap) {
    std::reverse(copy, copy + sizeof(Number));
  }
  Number value;
  std::memcpy(&value, copy, sizeof(Number));
  return value;
}

}

DafFile::DafFile(const std::string &path)
    : m_file(path, "The kernel file", "The binary kernel"), m_swap(false), m_nd(0), m_ni(0), m_forward(0), m_backward(0),
      m_free(0), m_blocks(CachedBlocks) {
  // The order matters: readSummaries needs the byte order, component counts and first summary
  // record that this call sets.
  readFileRecord();
  readSummaries();
}

void DafFile::refuse(const char *code, const std::string &why) const {
  m_file.refuse(code, why);
}

void DafFile::readBytes(int64_t offset, size_t count, unsigned char *bytes) const {
  m_file.readBytes(offset, count, bytes);
}

int32_t DafFile::integerAt(const unsigned char *bytes) const {
  return numberIn<int32_t>(bytes, m_swap);
}

double DafFile::doubleAt(const unsigned char *bytes) const {
  return numberIn<double>(bytes, m_swap);
}

// The format word names the byte order; files written before it existed
// carry blanks there, and then the order is the one that gives plausible
// component counts.
void DafFile::readFileRecord() {
  if (m_file.size() < RecordBytes) {
    refuse("SPICE(DAFFRNOTFOUND)", "it has " + std::to_string(m_file.size()) +
                                       " bytes, too few for the file record of 1024 bytes");
  }
  unsigned char record[RecordBytes];
  readBytes(0, RecordBytes, record);
  m_identification = trimmedText(record, 8);
  m_internalName = trimmedText(record + 16, 60);
  std::string format = trimmedText(record + 88, 8);
  bool big;
  if (format == "BIG-IEEE" || format == "LTL-IEEE") {
    big = format == "BIG-IEEE";
  }
  else if (format.empty()) {
    // Both counts are read in the machine's order, and only if they are implausible is the
    // opposite order assumed. A count of 2 read in the wrong order is 33554432, far past the limit
    // of 124.
    bool nativeFits = plausibleCounts(numberIn<int32_t>(record + 8, false), numberIn<int32_t>(record + 12, false));
    big = nativeFits ? machineIsBigEndian() : !machineIsBigEndian();
  }
  else {
    refuse("SPICE(UNKNOWNBFF)", "its binary format [" + format + "] is neither BIG-IEEE nor LTL-IEEE");
  }
  m_swap = big != machineIsBigEndian();
  // Refuses only a file whose probe starts correctly but differs later. A file whose first seven
  // bytes don't match is taken to have no probe and passes.
  if (std::memcmp(record + 699, FtpValidation, 7) == 0 &&
      std::memcmp(record + 699, FtpValidation, sizeof(FtpValidation)) != 0) {
    refuse("SPICE(FTPXFERERROR)", "its transfer probe bytes were changed, as a text-mode file transfer does");
  }
  m_nd = integerAt(record + 8);
  m_ni = integerAt(record + 12);
  m_forward = integerAt(record + 76);
  m_backward = integerAt(record + 80);
  m_free = integerAt(record + 84);
  // Besides refusing bad files, this keeps the words per summary between 1 and 125, so
  // readSummaries can't divide by zero or get room for no summary.
  if (!plausibleCounts(m_nd, m_ni)) {
    refuse("SPICE(BADDAFFILE)", "its summaries of " + std::to_string(m_nd) + " double and " +
                                    std::to_string(m_ni) + " integer components are not possible");
  }
  // Record 1 is the file record, so a summary record can't come before record 2.
  if (m_forward < 2 || m_backward < 2 || m_free < 1) {
    refuse("SPICE(BADDAFFILE)", "its file record points to the summary records " + std::to_string(m_forward) +
                                    " and " + std::to_string(m_backward) + " and the free address " +
                                    std::to_string(m_free));
  }
}

// Walks the summary records from the first to the last, each followed by
// its record of names; a loop, a count that cannot fit or a segment whose
// data lie outside the file refuses the file.
void DafFile::readSummaries() {
  int words = m_nd + (m_ni + 1) / 2;
  // With 5 words per summary a record holds up to 25 of them.
  int perRecord = 125 / words;
  std::set<int> visited;
  int record = m_forward;
  int last = 0;
  while (record != 0) {
    // Each record may be visited once. Without the set, a chain that points back to itself would
    // never end.
    if (record < 2 || !visited.insert(record).second) {
      refuse("SPICE(BADDAFFILE)", "its chain of summary records returns to or names the record " +
                                      std::to_string(record));
    }
    unsigned char summaries[RecordBytes], names[RecordBytes];
    readBytes(static_cast<int64_t>(record - 1) * RecordBytes, RecordBytes, summaries);
    // Records count from 1, so the offset record * 1024 is that of the record right after the
    // summaries, where the names are.
    readBytes(static_cast<int64_t>(record) * RecordBytes, RecordBytes, names);
    // The next record and the count are stored as doubles in the first and third words; the second
    // word is not used here.
    const double nextWord = doubleAt(summaries), countWord = doubleAt(summaries + 16);
    const int next = SegmentData::count(nextWord), count = SegmentData::count(countWord);
    if (count < 0 || count > perRecord || next < 0) {
      refuse("SPICE(BADDAFFILE)", "the summary record " + std::to_string(record) + " holds a count of " +
                                      std::to_string(countWord) + " summaries or a next record of " +
                                      std::to_string(nextWord));
    }
    for (int i = 0; i < count; ++i) {
      // Summaries begin after 24 bytes of control words. With 5 words each, the second one starts
      // at byte 64.
      const unsigned char *bytes = summaries + 24 + i * words * 8;
      unsigned char packed[RecordBytes];
      std::memcpy(packed, bytes, static_cast<size_t>(words) * 8);
      // Doubles and integers are swapped separately. Reversing a whole word that packs two
      // integers would also exchange the two.
      if (m_swap) {
        swapEach(packed, static_cast<size_t>(m_nd) * 8, 8);
        swapEach(packed + m_nd * 8, static_cast<size_t>(m_ni) * 4, 4);
      }
      Segment segment;
      segment.summary.resize(static_cast<size_t>(words));
      // The summary stays packed, with integers as raw bits inside doubles, so those words mean
      // nothing as numbers until unpack splits them.
      std::memcpy(segment.summary.data(), packed, static_cast<size_t>(words) * 8);
      segment.name = trimmedText(names + i * words * 8, static_cast<size_t>(words) * 8);
      checkAddresses(segment);
      m_segments.push_back(segment);
    }
    last = record;
    record = next;
  }
  // Arriving at the last record the file record names shows that the chain was not cut short.
  if (last != m_backward) {
    refuse("SPICE(BADDAFFILE)", "its chain of summary records ends at the record " + std::to_string(last) +
                                    ", not at the last summary record " + std::to_string(m_backward) +
                                    " its file record names");
  }
}

void DafFile::checkAddresses(const Segment &segment) const {
  std::vector<double> dc(static_cast<size_t>(m_nd));
  std::vector<int> ic(static_cast<size_t>(m_ni));
  unpack(segment.summary.data(), m_nd, m_ni, dc.data(), ic.data());
  // The last two integer components are the first and last word of the segment's data.
  int begin = ic[static_cast<size_t>(m_ni - 2)], end = ic[static_cast<size_t>(m_ni - 1)];
  // m_free is the first unused word, so the data must end before it. The product is formed in 64
  // bits because end * 8 could overflow an int.
  if (begin < 1 || end < begin || end >= m_free || static_cast<int64_t>(end) * 8 > m_file.size()) {
    refuse("SPICE(BADDAFFILE)", "the segment [" + segment.name + "] claims the words " + std::to_string(begin) +
                                    " to " + std::to_string(end) + ", outside the " +
                                    std::to_string(std::min<int64_t>(m_free - 1, m_file.size() / 8)) +
                                    " words of data the file holds");
  }
}

void DafFile::unpack(const double *summary, int nd, int ni, double *dc, int *ic) {
  // The counts are clamped because they set the copy lengths, and nd also sets where the integers
  // begin.
  nd = std::max(0, std::min(nd, 124));
  ni = std::max(0, std::min(ni, 250));
  // A summary without doubles or integers may come with no array for them.
  if (nd > 0) {
    std::memcpy(dc, summary, static_cast<size_t>(nd) * sizeof(double));
  }
  if (ni > 0) {
    std::memcpy(ic, reinterpret_cast<const unsigned char *>(summary) + nd * 8, static_cast<size_t>(ni) * 4);
  }
}

// Each block has one possible slot, its index modulo the number of slots, so with 64 slots blocks
// 0 and 64 displace each other. The returned reference holds its contents only until another block
// is loaded into that slot.
const DafFile::Block &DafFile::block(int64_t index) {
  Block &slot = m_blocks[static_cast<size_t>(index) % m_blocks.size()];
  if (slot.index == index) {
    return slot;
  }
  int64_t first = index * BlockWords;
  // The last block of the file may be shorter, and a trailing part of a word is left out.
  int64_t available = std::min<int64_t>(BlockWords, m_file.size() / 8 - first);
  std::vector<unsigned char> bytes(static_cast<size_t>(available) * 8);
  readBytes(first * 8, bytes.size(), bytes.data());
  if (m_swap) {
    swapEach(bytes.data(), bytes.size(), 8);
  }
  slot.words.resize(static_cast<size_t>(available));
  std::memcpy(slot.words.data(), bytes.data(), bytes.size());
  // The slot changes only after the bytes have been read, so a failed read leaves the old block
  // and its index in agreement.
  slot.index = index;
  return slot;
}

void DafFile::read(int begin, int end, double *data) {
  if (begin <= 0) {
    throw ToolkitError("SPICE(DAFNEGADDR)", "The first word to read, " + std::to_string(begin) +
                                                ", is not a positive address.");
  }
  if (begin > end) {
    throw ToolkitError("SPICE(DAFBEGGTEND)", "The first word to read, " + std::to_string(begin) +
                                                 ", lies after the last, " + std::to_string(end) + ".");
  }
  // This bound also ensures that each block the loop asks for has words left to copy, so the loop
  // advances.
  if (static_cast<int64_t>(end) * 8 > m_file.size()) {
    refuse("SPICE(FILEREADFAILED)", "the words " + std::to_string(begin) + " to " + std::to_string(end) +
                                        " lie past its end");
  }
  // From here on the position counts from 0. For words 1020 to 1030 it starts at 1019, copies 5
  // words from block 0, then 6 from block 1.
  int64_t word = begin - 1;
  while (word < end) {
    const Block &cached = block(word / BlockWords);
    int64_t offset = word - cached.index * BlockWords;
    int64_t count = std::min<int64_t>(end - word, static_cast<int64_t>(cached.words.size()) - offset);
    // The copy must finish before the next call of block, which may reuse the slot.
    std::memcpy(data, cached.words.data() + offset, static_cast<size_t>(count) * sizeof(double));
    data += count;
    word += count;
  }
}

// The comment area is the first 1000 bytes of each reserved record; its
// lines end in NUL and the text in EOT.
std::vector<std::string> DafFile::comments() const {
  std::string text;
  for (int record = 2; record < m_forward; ++record) {
    unsigned char bytes[RecordBytes];
    readBytes(static_cast<int64_t>(record - 1) * RecordBytes, RecordBytes, bytes);
    // The last 24 bytes of each record are skipped and the pieces joined, so a line may run on
    // from one record to the next.
    text.append(reinterpret_cast<const char *>(bytes), CommentBytesPerRecord);
  }
  std::vector<std::string> lines;
  // With no reserved records there is no comment area, which gives an empty list and not the
  // missing-mark error below.
  if (m_forward <= 2) {
    return lines;
  }
  size_t end = text.find(EndOfComments);
  if (end == std::string::npos) {
    throw ToolkitError("SPICE(BADCOMMENTAREA)", "The comment area of the binary kernel [" + m_file.path() +
                                                    "] has no end-of-comments mark.");
  }
  size_t start = 0;
  while (start < end) {
    // When no NUL is left, find returns npos and the minimum picks the end mark, so an
    // unterminated last line is kept.
    size_t stop = std::min(text.find('\0', start), end);
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

}
