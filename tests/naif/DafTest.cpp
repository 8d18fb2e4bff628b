/*
 * Writes small DAF/SPK files with DafWriter, loads them through the toolkit's C calls and checks
 * what the array search, the address reads and the comment reader return. Summaries and data words
 * are computed from the segment's index, so a test works out what it expects instead of storing
 * it. A search call needs a handle, and a handle comes from the path of a loaded file, so furnsh_c
 * comes before handleOf. Failures stay pending until reset_c, which is why the error tests clear
 * them between cases. The last test edits bytes of a sound image and expects the load itself to
 * fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DafWriter.h"
#include "NaifToolkit.h"
#include "ToolkitFixture.h"

using Tavi::Testing::DafWriter;

namespace {

class DafTest : public ToolkitFixture {
 protected:
  // Asks kinfo_c about a loaded path for the sake of the handle alone; type and source are short
  // buffers whose text is not used. The check is non-fatal because an ASSERT macro cannot stand in
  // a function that returns a value, so after a miss the caller goes on with whatever handle
  // holds.
  SpiceInt handleOf(const std::string &path) {
    char type[8], source[8];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(path.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
    EXPECT_TRUE(found) << path;
    return handle;
  }

  SpiceInt loadedCount() {
    // Starting at -1 keeps a call that does not write the count from passing for a count of 0.
    SpiceInt count = -1;
    ktotal_c("ALL", &count);
    return count;
  }

  // Reads the comment area in calls of perCall lines until dafec_c reports the end or a failure.
  // perCall may be at most 4, the number of rows in buffer; a row takes 40 characters and the
  // closing null.
  std::vector<std::string> commentLines(SpiceInt handle, SpiceInt perCall) {
    std::vector<std::string> lines;
    SpiceBoolean done = SPICEFALSE;
    while (!done && !failed_c()) {
      char buffer[4][41];
      // Set anew for each call: if a failing call leaves n alone, the loop below adds no lines
      // from an unfilled buffer.
      SpiceInt n = -1;
      dafec_c(handle, perCall, 41, &n, buffer, &done);
      for (SpiceInt i = 0; i < n; ++i) {
        lines.push_back(buffer[i]);
      }
    }
    return lines;
  }
};

// Segment i holds 50 + 37 i words of value 1000 i + k, so that arrays cross
// record boundaries and every word tells where it came from.
std::vector<double> dataOf(int i) {
  std::vector<double> data;
  // Segment 0 has 50 words and segment 3 has 161, more than the 128 doubles of a 1024-byte record.
  for (int k = 0; k < 50 + 37 * i; ++k) {
    data.push_back(1000.0 * i + k);
  }
  return data;
}

DafWriter ephemerisFile(int segments) {
  DafWriter writer("DAF/SPK", 2, 6);
  for (int i = 0; i < segments; ++i) {
    // Only four of the six integers are given here; the last two of a summary are the first and
    // last address of the data. Coverage, target and centre differ from segment to segment, so a
    // summary read back shows which one it is.
    writer.segment({-100.0 * i, 100.0 * i + 1}, {i + 1, -(i + 1), 1, 2}, dataOf(i), "SEGMENT " + std::to_string(i));
  }
  return writer;
}

// Thirty segments fill one summary record (25 fit) and start a second, in
// both byte orders and in a file without format word; the search reads them
// in file order and the data come back word for word.
TEST_F(DafTest, ArraysAreSearchedAndReadInEitherByteOrder) {
  struct Case {
    const char *name;
    DafWriter writer;
  };
  // The third file is in the order opposite to the machine's and has no label saying so, so
  // reading it in the machine's own order would give wrong numbers.
  Case cases[] = {{"little.bsp", ephemerisFile(30).bigEndian(false)},
                  {"big.bsp", ephemerisFile(30).bigEndian(true)},
                  {"old.bsp", ephemerisFile(30).bigEndian(!DafWriter::machineIsBigEndian()).withoutFormatWord()}};
  for (Case &c : cases) {
    std::string path = c.writer.write(folder() + "/" + c.name);
    furnsh_c(path.c_str());
    ASSERT_FALSE(failed_c()) << c.name << ": " << longMessage();
    SpiceInt handle = handleOf(path);
    dafbfs_c(handle);
    SpiceBoolean found = SPICEFALSE;
    int i = 0;
    // daffna_c moves to the next array before each pass, and i counts the arrays already handled,
    // so i is the index the current array was written with.
    for (daffna_c(&found); found; daffna_c(&found), ++i) {
      double summary[5], dc[2];
      SpiceInt ic[6];
      dafgs_c(summary);
      // A summary packs 2 doubles and 6 integers, two integers to a double, into 2 + 3 = 5
      // doubles; dafus_c takes them apart.
      dafus_c(summary, 2, 6, dc, ic);
      EXPECT_EQ(dc[0], -100.0 * i) << c.name;
      EXPECT_EQ(dc[1], 100.0 * i + 1) << c.name;
      EXPECT_EQ(ic[0], i + 1) << c.name;
      EXPECT_EQ(ic[1], -(i + 1)) << c.name;
      std::vector<double> expected = dataOf(i);
      // Fatal on purpose: dafgda_c below writes as many words as the addresses span, and data has
      // room only for the expected number.
      ASSERT_EQ(ic[5] - ic[4] + 1, static_cast<int>(expected.size())) << c.name;
      std::vector<double> data(expected.size());
      dafgda_c(handle, ic[4], ic[5], data.data());
      EXPECT_EQ(data, expected) << c.name << " segment " << i;
    }
    // Without this count a search that ends early, or finds nothing, would pass, since the checks
    // in the loop would simply not run.
    EXPECT_EQ(i, 30) << c.name;
    EXPECT_FALSE(failed_c()) << c.name << ": " << longMessage();
  }
}

TEST_F(DafTest, TwoSearchesTakeTurns) {
  std::string first = ephemerisFile(3).write(folder() + "/first.bsp");
  std::string second = ephemerisFile(2).write(folder() + "/second.bsp");
  furnsh_c(first.c_str());
  furnsh_c(second.c_str());
  // daffna_c takes no handle and works on the current search, so this shows which file that is.
  // Targets start at 1, which leaves 0 free to mean that no array is left.
  auto nextTarget = [] {
    SpiceBoolean found = SPICEFALSE;
    daffna_c(&found);
    double summary[5], dc[2];
    SpiceInt ic[6] = {0};
    if (found) {
      dafgs_c(summary);
      dafus_c(summary, 2, 6, dc, ic);
    }
    return found ? ic[0] : 0;
  };
  dafbfs_c(handleOf(first));
  EXPECT_EQ(nextTarget(), 1);
  dafbfs_c(handleOf(second));
  EXPECT_EQ(nextTarget(), 1);
  // dafcs_c goes back to a search already begun and keeps its place: the first file gave target 1
  // before, so 2 comes next. dafbfs_c would start over at 1.
  dafcs_c(handleOf(first));
  EXPECT_EQ(nextTarget(), 2);
  EXPECT_EQ(nextTarget(), 3);
  EXPECT_EQ(nextTarget(), 0);
  // The end of the first file's search leaves the second one where it stood, after its first
  // array.
  dafcs_c(handleOf(second));
  EXPECT_EQ(nextTarget(), 2);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(DafTest, MisusedSearchesFailWithTheToolkitCodes) {
  std::string path = ephemerisFile(1).write(folder() + "/one.bsp");
  std::string other = ephemerisFile(1).write(folder() + "/other.bsp");
  furnsh_c(path.c_str());
  furnsh_c(other.c_str());
  SpiceInt handle = handleOf(path);
  double summary[5], data[2];
  SpiceBoolean found = SPICEFALSE;
  struct Case {
    const char *what;
    std::function<void()> call;
    const char *code;
  };
  // The order matters: the first two cases need a process state in which no search has begun, and
  // the file named other is never searched at all. With one segment in the file, the second
  // daffna_c finds nothing and leaves no current array.
  const Case cases[] = {
    {"next without a search", [&] { daffna_c(&found); }, "SPICE(DAFNOSEARCH)"},
    {"summary without a search", [&] { dafgs_c(summary); }, "SPICE(DAFNOSEARCH)"},
    {"unknown handle", [&] { dafbfs_c(handle + 100); }, "SPICE(NOSUCHHANDLE)"},
    {"continuing a file never searched", [&] { dafcs_c(handleOf(other)); }, "SPICE(DAFNOSEARCH)"},
    {"summary before the first array", [&] { dafbfs_c(handle); dafgs_c(summary); }, "SPICE(NOCURRENTARRAY)"},
    {"summary past the last array",
     [&] { dafbfs_c(handle); daffna_c(&found); daffna_c(&found); dafgs_c(summary); }, "SPICE(NOCURRENTARRAY)"},
    {"address 0", [&] { dafgda_c(handle, 0, 1, data); }, "SPICE(DAFNEGADDR)"},
    {"begin after end", [&] { dafgda_c(handle, 300, 299, data); }, "SPICE(DAFBEGGTEND)"},
    {"past the end of the file", [&] { dafgda_c(handle, 100000, 100001, data); }, "SPICE(FILEREADFAILED)"},
  };
  for (const Case &c : cases) {
    // Clears the failure of the case before, so that the code read below belongs to this call.
    reset_c();
    c.call();
    EXPECT_EQ(shortMessage(), c.code) << c.what;
  }
  reset_c();
  unload_c(path.c_str());
  dafbfs_c(handle);
  EXPECT_EQ(shortMessage(), "SPICE(NOSUCHHANDLE)") << "an unloaded file";
}

TEST_F(DafTest, CommentsAreReadLineByLineAndAgainFromTheStart) {
  std::vector<std::string> lines;
  // The 60 lines hold 1280 characters without their ends, more than the 1000 that one comment
  // record takes, so some line runs on into the next record. The longest has 36 characters and
  // fits a row of the reader.
  for (int i = 0; i < 60; ++i) {
    lines.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 30), '*'));
  }
  lines.push_back("");
  lines.push_back("ID:PLNX_SPK_ABCORR after an empty line");
  std::string path = ephemerisFile(1).comments(lines).write(folder() + "/commented.bsp");
  furnsh_c(path.c_str());
  SpiceInt handle = handleOf(path);
  EXPECT_EQ(commentLines(handle, 1), lines);
  // 62 lines in calls of three make 20 full calls and a last one that fills only two rows.
  EXPECT_EQ(commentLines(handle, 3), lines) << "a second reading starts from the first line";

  std::string bare = ephemerisFile(1).write(folder() + "/bare.bsp");
  furnsh_c(bare.c_str());
  char buffer[41];
  // n and done start at values the checks below reject, so both have to be written by the call.
  SpiceInt n = -1;
  SpiceBoolean done = SPICEFALSE;
  dafec_c(handleOf(bare), 1, sizeof(buffer), &n, buffer, &done);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(done);

  // One character more than the 40 that a row of commentLines can hold.
  std::string wide = ephemerisFile(1).comments({std::string(41, 'w')}).write(folder() + "/wide.bsp");
  furnsh_c(wide.c_str());
  commentLines(handleOf(wide), 1);
  EXPECT_EQ(shortMessage(), "SPICE(COMMENTTOOLONG)");
  reset_c();

  std::string image = ephemerisFile(1).comments({"unterminated"}).image();
  // The comment area begins at byte 1024. The 12 characters are followed by the null that ends the
  // line at 1024 + 12 and by the mark that ends the comments at 1024 + 13; a blank there leaves
  // the area without an end.
  image[1024 + 13] = ' ';
  std::string unterminated = DafWriter::writeImage(folder() + "/unterminated.bsp", image);
  furnsh_c(unterminated.c_str());
  commentLines(handleOf(unterminated), 1);
  EXPECT_EQ(shortMessage(), "SPICE(BADCOMMENTAREA)");
}

// A damaged or truncated file is refused when it is loaded, with the file
// named, and is not listed; nothing of it is ever read later.
TEST_F(DafTest, DamagedFilesAreRefusedWhenLoaded) {
  const std::string sound = ephemerisFile(3).image();
  const size_t summaryRecord = 1024;
  struct Case {
    const char *what;
    std::string image;
    const char *code;
  };
  auto changed = [&sound](size_t at, const std::string &bytes) {
    std::string image = sound;
    image.replace(at, bytes.size(), bytes);
    return image;
  };
  // The value goes in by the machine's byte order, which has to be the order of the image for it
  // to read back as given.
  auto withInt = [&sound](size_t at, int32_t value) {
    std::string image = sound;
    DafWriter::putInt(image, at, value, DafWriter::machineIsBigEndian());
    return image;
  };
  auto withDouble = [&sound](size_t at, double value) {
    std::string image = sound;
    DafWriter::putDouble(image, at, value, DafWriter::machineIsBigEndian());
    return image;
  };
  // In the file record, bytes 8 and 12 hold the counts of doubles and integers, 76 and 80 the
  // first and last summary record, 84 the free address and 88 the format word. A summary record
  // opens with the next record's number, has its count at byte 16 and its summaries from 24, 40
  // bytes each. So 24 + 40 is the start time of the second segment, which ends at 101, and a next
  // record of 2 points the record at itself.
  const Case cases[] = {
    {"a file record cut short", sound.substr(0, 700), "SPICE(DAFFRNOTFOUND)"},
    {"data cut short", sound.substr(0, sound.size() - 8), "SPICE(BADDAFFILE)"},
    {"no name record", sound.substr(0, 2048 + 100), "SPICE(FILEREADFAILED)"},
    {"probe bytes of a text-mode transfer", changed(699 + 7, "\r\n"), "SPICE(FTPXFERERROR)"},
    {"an unknown binary format", changed(88, "VAX-GFLT"), "SPICE(UNKNOWNBFF)"},
    {"impossible component counts", withInt(12, 300), "SPICE(BADDAFFILE)"},
    {"summaries of a binary PCK", withInt(12, 5), "SPICE(BADDAFFILE)"},
    {"summaries without doubles", withInt(8, 0), "SPICE(BADDAFFILE)"},
    {"a summary record past the end", withInt(76, 40), "SPICE(FILEREADFAILED)"},
    {"a last record that is not the end of the chain", withInt(80, 5), "SPICE(BADDAFFILE)"},
    {"more summaries than a record holds", withDouble(summaryRecord + 16, 26), "SPICE(BADDAFFILE)"},
    {"a chain that loops", withDouble(summaryRecord, 2), "SPICE(BADDAFFILE)"},
    {"a summary count that is not a number", withDouble(summaryRecord + 16, std::nan("")), "SPICE(BADDAFFILE)"},
    {"a next record past every int", withDouble(summaryRecord, 1e300), "SPICE(BADDAFFILE)"},
    {"data beyond the free address", withInt(84, 100), "SPICE(BADDAFFILE)"},
    {"a segment that ends before it starts", withDouble(summaryRecord + 24 + 40, 1e9), "SPICE(BADDAFFILE)"},
  };
  int index = 0;
  for (const Case &c : cases) {
    reset_c();
    // A new name for each case, so that the path found in the message can only be that of the file
    // just refused.
    std::string path = DafWriter::writeImage(folder() + "/damaged" + std::to_string(index++) + ".bsp", c.image);
    furnsh_c(path.c_str());
    EXPECT_EQ(shortMessage(), c.code) << c.what;
    EXPECT_NE(longMessage().find(path), std::string::npos) << c.what << ": " << longMessage();
    // The failure is cleared before counting, because a toolkit call may return at once while one
    // is pending.
    reset_c();
    EXPECT_EQ(loadedCount(), 0) << c.what;
  }
}

}
