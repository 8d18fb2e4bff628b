/*
 * Reads typed words out of a DAS file by logical address. The constructor checks the file record,
 * takes the byte order from it and follows the chain of directories, which fills a list of
 * physical record numbers and a highest address for each data type. Later reads use only those
 * lists: an address is checked against the highest one, turned into a record and an offset, and
 * swapped to the machine's order if needed. Nothing is cached, so each read goes to the file.
 */
#include "DasFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const int RecordBytes = 1024;
// Indexed by Type: a record of 1024 bytes holds 1024 characters, 128 doubles of 8 bytes or 256
// integers of 4 bytes.
const int WordsPerRecord[3] = {1024, 128, 256};
const int DirectoryCounts = 256;

// Copies through memcpy because the bytes may not be aligned for Number; the reversal works on the
// copy and leaves the source as it was.
template <typename Number>
Number numberIn(const unsigned char *bytes, bool swap) {
  unsigned char copy[sizeof(Number)];
  std::memcpy(copy, bytes, sizeof(Number));
  if (swap) {
    std::reverse(copy, copy + sizeof(Number));
  }
  Number value;
  std::memcpy(&value, copy, sizeof(Number));
  return value;
}

const char *typeName(DasFile::Type type) {
  static const char *const names[3] = {"character", "double precision", "integer"};
  return names[static_cast<int>(type)];
}

// Cluster types cycle character -> double -> integer; the sign of a count
// steps forward or back from the type of the cluster before.
DasFile::Type stepped(DasFile::Type type, int32_t count) {
  // Adding 2 modulo 3 is one step back without a negative remainder: from character (0), a
  // positive count gives double (1) and a negative one gives integer (2).
  int next = (static_cast<int>(type) + (count > 0 ? 1 : 2)) % 3;
  return static_cast<DasFile::Type>(next);
}

}

DasFile::DasFile(const std::string &path)
    : m_file(path, "The DAS file", "The DAS file"), m_swap(false), m_last{0, 0, 0} {
  readFileRecord();
}

void DasFile::refuse(const char *code, const std::string &why) const {
  m_file.refuse(code, why);
}

void DasFile::readBytes(int64_t offset, size_t count, unsigned char *bytes) const {
  m_file.readBytes(offset, count, bytes);
}

void DasFile::readFileRecord() {
  // Has to come first, since the fields below are taken at fixed offsets in a full record.
  if (m_file.size() < RecordBytes) {
    refuse("SPICE(FILEREADFAILED)", "it has " + std::to_string(m_file.size()) +
                                        " bytes, too few for the file record of 1024 bytes");
  }
  unsigned char record[RecordBytes];
  readBytes(0, RecordBytes, record);
  m_identification = trimmedText(record, 8);
  if (m_identification.compare(0, 4, "DAS/") != 0 && m_identification != "NAIF/DAS") {
    refuse("SPICE(NOTADASFILE)", "its identification word [" + m_identification + "] is not that of a DAS file");
  }
  std::string format = trimmedText(record + 84, 8);
  if (format != "BIG-IEEE" && format != "LTL-IEEE") {
    refuse("SPICE(UNKNOWNBFF)", "its binary format [" + format + "] is neither BIG-IEEE nor LTL-IEEE");
  }
  // Must be set before the first numberIn() call; the fields read above are text and do not depend
  // on byte order.
  m_swap = (format == "BIG-IEEE") != machineIsBigEndian();
  // Only a probe that starts correctly and then differs is refused. A file without the probe's
  // first 7 bytes passes, as it has nothing to compare.
  if (std::memcmp(record + 699, FtpValidation, 7) == 0 &&
      std::memcmp(record + 699, FtpValidation, sizeof(FtpValidation)) != 0) {
    refuse("SPICE(FTPXFERERROR)", "its transfer probe bytes were changed, as a text-mode file transfer does");
  }
  int32_t reserved = numberIn<int32_t>(record + 68, m_swap);
  int32_t comments = numberIn<int32_t>(record + 76, m_swap);
  if (reserved < 0 || comments < 0) {
    refuse("SPICE(BADDASFILE)", "its file record counts " + std::to_string(reserved) + " reserved and " +
                                    std::to_string(comments) + " comment records");
  }
  // Record numbers are 1-based and record 1 is the file record, so with no reserved and 3 comment
  // records the first directory is record 5.
  readDirectories(2 + static_cast<int64_t>(reserved) + comments);
}

// Each directory is followed by its clusters of data records; the records
// of a type, counted in file order through all clusters, hold that type's
// logical addresses one after another.
void DasFile::readDirectories(int64_t firstDirectory) {
  // The division rounds down, so an incomplete record at the end does not count as one.
  const int64_t records = m_file.size() / RecordBytes;
  int64_t directory = firstDirectory;
  while (directory != 0) {
    if (directory > records) {
      refuse("SPICE(BADDASFILE)", "its directory record " + std::to_string(directory) + " lies past its " +
                                      std::to_string(records) + " records");
    }
    unsigned char bytes[RecordBytes];
    readBytes((directory - 1) * RecordBytes, RecordBytes, bytes);
    int32_t words[DirectoryCounts];
    for (int i = 0; i < DirectoryCounts; ++i) {
      words[i] = numberIn<int32_t>(bytes + 4 * i, m_swap);
    }
    for (int type = 0; type < 3; ++type) {
      // Words 3, 5 and 7 hold the highest character, double and integer address of this directory.
      // The maximum is kept because a directory without words of a type must not lower an earlier
      // value.
      m_last[type] = std::max<int64_t>(m_last[type], words[3 + 2 * type]);
    }
    int32_t firstType = words[8];
    if (firstType < 1 || firstType > 3) {
      refuse("SPICE(BADDASFILE)", "its directory record " + std::to_string(directory) +
                                      " gives the cluster type " + std::to_string(firstType));
    }
    Type type = static_cast<Type>(firstType - 1);
    int64_t record = directory + 1;
    // Word 9 belongs to the type named in word 8, so its sign is not used for stepping. A zero
    // count ends the list before the record is full.
    for (int i = 9; i < DirectoryCounts && words[i] != 0; ++i) {
      if (i > 9) {
        type = stepped(type, words[i]);
      }
      // Widened before the sign is changed, since the negative of the lowest 32-bit integer does
      // not fit in 32 bits.
      int64_t count = words[i] < 0 ? -static_cast<int64_t>(words[i]) : words[i];
      if (record + count - 1 > records) {
        refuse("SPICE(BADDASFILE)", "its directory record " + std::to_string(directory) + " describes " +
                                        std::to_string(count) + " records from record " + std::to_string(record) +
                                        ", past its " + std::to_string(records) + " records");
      }
      for (int64_t r = 0; r < count; ++r) {
        m_records[static_cast<int>(type)].push_back(record + r);
      }
      record += count;
    }
    int64_t next = words[1];
    // The next directory must lie at or after the record following this one's clusters. Record
    // numbers therefore only grow, and a chain that points back cannot loop forever.
    if (next != 0 && next < record) {
      refuse("SPICE(BADDASFILE)", "its directory record " + std::to_string(directory) +
                                      " names the earlier record " + std::to_string(next) + " as the next directory");
    }
    directory = next;
  }
  for (int type = 0; type < 3; ++type) {
    // Checked once all directories are read, because the clusters that hold a type may be spread
    // over several. Two double records give room for 256 words, so a highest address of 257 is
    // refused. readWords() relies on this when it indexes the record list.
    int64_t room = static_cast<int64_t>(m_records[type].size()) * WordsPerRecord[type];
    if (m_last[type] < 0 || m_last[type] > room) {
      refuse("SPICE(BADDASFILE)", "its directories use " + std::to_string(m_last[type]) + " " +
                                      typeName(static_cast<Type>(type)) + " words, but its records hold " +
                                      std::to_string(room));
    }
  }
}

// With 256 words in use, 57 words from address 200 end exactly at 256 and pass, while 58 are
// refused. A count of zero is allowed, even just past the last word.
void DasFile::checkRange(Type type, int64_t first, int64_t count) const {
  if (first < 1 || count < 0 || first - 1 + count > m_last[static_cast<int>(type)]) {
    refuse("SPICE(BADDASFILE)", std::to_string(count) + " " + typeName(type) + " words from the address " +
                                    std::to_string(first) + " lie outside its " +
                                    std::to_string(m_last[static_cast<int>(type)]) + " words of that type");
  }
}

// Word must have the size that the type has in the file, or the offsets and the one-record buffer
// no longer fit.
template <typename Word>
void DasFile::readWords(Type type, int64_t first, int64_t count, Word *data) const {
  checkRange(type, first, count);
  const int perRecord = WordsPerRecord[static_cast<int>(type)];
  const std::vector<int64_t> &records = m_records[static_cast<int>(type)];
  unsigned char bytes[RecordBytes];
  int64_t done = 0;
  while (done < count) {
    int64_t address = first - 1 + done;
    int64_t within = address % perRecord;
    // Stops at the record's end, because the type's next record need not follow it in the file.
    // For 20 doubles from address 120, the first turn takes 9 words from the first record and the
    // second takes 11 from the next.
    int64_t take = std::min<int64_t>(count - done, perRecord - within);
    int64_t record = records[static_cast<size_t>(address / perRecord)];
    readBytes((record - 1) * RecordBytes + within * static_cast<int64_t>(sizeof(Word)),
              static_cast<size_t>(take) * sizeof(Word), bytes);
    for (int64_t i = 0; i < take; ++i) {
      data[done + i] = numberIn<Word>(bytes + i * static_cast<int64_t>(sizeof(Word)), m_swap);
    }
    done += take;
  }
}

void DasFile::readIntegers(int64_t first, int64_t count, int32_t *data) const {
  readWords(Type::Integer, first, count, data);
}

void DasFile::readDoubles(int64_t first, int64_t count, double *data) const {
  readWords(Type::Double, first, count, data);
}

}
