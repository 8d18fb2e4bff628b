#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "DescriptorReadBuffer.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! One step of a reader: a seek, a read of some bytes, a look at or a take of the next
  //! byte (as the label reader goes), a step back over the last byte or a byte put back in
  //! its place, a look at the position or a clear of the stream's state.
  struct Step {
    enum Kind { Seek, Read, Peek, Get, Unget, PutBack, Tell, Clear } kind;
    long long amount;
    std::ios_base::seekdir way;
  };

  Step seek(long long offset, std::ios_base::seekdir way = std::ios_base::beg) {
    return {Step::Seek, offset, way};
  }
  Step read(long long bytes) { return {Step::Read, bytes, std::ios_base::beg}; }
  Step clear() { return {Step::Clear, 0, std::ios_base::beg}; }
  Step peek() { return {Step::Peek, 0, std::ios_base::beg}; }
  Step get() { return {Step::Get, 0, std::ios_base::beg}; }
  Step unget() { return {Step::Unget, 0, std::ios_base::beg}; }
  Step putBack(char byte) { return {Step::PutBack, static_cast<unsigned char>(byte), std::ios_base::beg}; }
  Step tell() { return {Step::Tell, 0, std::ios_base::beg}; }

  //! 40,000 bytes that differ from one place to the next.
  QByteArray fileBytes() {
    QByteArray bytes(40000, '\0');
    unsigned value = 12345;
    for (char &byte : bytes) {
      value = value * 1103515245u + 12345u;
      byte = char(value >> 16);
    }
    return bytes;
  }

  //! Steps drawn at random, around the edges of the held bytes and of the file.
  std::vector<Step> randomSteps(unsigned seed, const QByteArray &file) {
    std::mt19937 random(seed);
    const long long fileSize = file.size();
    const long long edges[] = {0, 1, 8191, 8192, 8193, fileSize - 1, fileSize, fileSize + 1};
    auto near = [&](long long edge) {
      return edge + std::uniform_int_distribution<long long>(-3, 3)(random);
    };
    auto anywhere = [&]() { return std::uniform_int_distribution<long long>(0, fileSize)(random); };
    std::vector<Step> steps;
    for (int i = 0; i < 200; i++) {
      const long long edge = edges[random() % 8];
      switch (random() % 11) {
        case 0: steps.push_back(seek(random() % 2 ? near(edge) : anywhere())); break;
        case 1: steps.push_back(seek(near(0) * 97, std::ios_base::cur)); break;
        case 2: steps.push_back(seek(-near(0) * 13 - 2, std::ios_base::end)); break;
        case 3: steps.push_back(read(std::max(0LL, random() % 2 ? near(edge) : anywhere() % 300))); break;
        case 4: steps.push_back(peek()); break;
        case 5: steps.push_back(get()); break;
        case 6: steps.push_back(unget()); break;
        case 7: steps.push_back(putBack(char(random()))); break;
        case 8: {
          // The byte the file holds there, put back from the edge's position.
          const long long at = std::max(1LL, std::min(fileSize, near(edge)));
          steps.push_back(seek(at));
          steps.push_back(putBack(file[int(at - 1)]));
          break;
        }
        case 9: steps.push_back(tell()); break;
        default: steps.push_back(clear());
      }
    }
    return steps;
  }

  /**
   * Steps back and puts back at each edge of the held bytes and of the file:
   * the byte the file has there, another one, two in a row, each then read,
   * and an unget after the end, as the label reader makes after an error.
   */
  std::vector<Step> puttingBackAtEveryEdge(const QByteArray &file) {
    const long long fileSize = file.size();
    std::vector<Step> steps;
    for (long long edge : {0LL, 1LL, 2LL, 8191LL, 8192LL, 8193LL, 16384LL, fileSize - 1, fileSize,
                           fileSize + 1}) {
      const char there = edge >= 1 && edge <= fileSize ? file[int(edge - 1)] : 'q';
      const char other = char(there ^ 0x5a);
      const std::vector<Step> around = {
          seek(edge), unget(), get(), get(), clear(),
          seek(edge), unget(), unget(), get(), get(), clear(),
          seek(edge), putBack(there), get(), tell(), clear(),
          seek(edge), putBack(other), get(), get(), tell(), clear(),
          seek(edge), putBack(other), peek(), tell(), get(), clear(),
          seek(edge), putBack(other), putBack(other), get(), clear(),
          seek(edge), putBack(other), unget(), get(), get(), clear(),
          seek(edge), putBack(other), get(), unget(), get(), get(), clear(),
          seek(edge), putBack(other), get(), putBack(other), get(), putBack(there), clear(),
          seek(edge), putBack(other), read(3), seek(-2, std::ios_base::cur), read(2), clear(),
          seek(edge), putBack(other), read(9000), clear(),
          seek(edge), read(1), unget(), read(2), clear(),
          seek(edge), read(1), putBack(other), get(), get(), clear(),
          seek(edge), read(20000), clear(), unget(), get(), tell(), clear(),
          seek(edge), get(), unget(), unget(), unget(), get(), clear(),
          seek(edge), get(), putBack(other), putBack(other), get(), clear(), get(), clear()};
      steps.insert(steps.end(), around.begin(), around.end());
    }
    // At the end of the file, as the label reader finds it after an error.
    const std::vector<Step> atTheEnd = {seek(fileSize - 3), read(10), clear(), unget(), tell(),
                                        seek(0), read(4), clear()};
    steps.insert(steps.end(), atTheEnd.begin(), atTheEnd.end());
    return steps;
  }

  /**
   * What a stream gave at each step: its state, what it read and where it
   * stands. A file stream that holds a byte put back in place of the file's
   * tells its position from the end of the bytes it has read ahead, so from
   * such a put back on, the position is shown again only after a seek (not
   * to where it stands) or a read that reaches the buffer, which drop that
   * byte.
   */
  std::string trace(std::istream &stream, const std::vector<Step> &steps, const QByteArray &file) {
    std::ostringstream out;
    bool mayHoldPutBack = false;
    for (const Step &step : steps) {
      // Where it stands, looked at without touching the stream's state.
      const long long at =
          mayHoldPutBack ? -1
                         : (long long)(stream.rdbuf()->pubseekoff(0, std::ios_base::cur,
                                                                  std::ios_base::in));
      const bool putsBackAnother = step.kind == Step::PutBack &&
                                   (at < 1 || at > file.size() || file[int(at - 1)] != char(step.amount));
      const bool staysPut = step.amount == 0 && step.way == std::ios_base::cur;
      const bool dropsPutBack = (step.kind == Step::Seek && !staysPut && !stream.fail()) ||
                                (step.kind == Step::Read && stream.good());
      if (step.kind == Step::Seek) {
        stream.seekg(step.amount, step.way);
      }
      else if (step.kind == Step::Clear) {
        stream.clear();
      }
      else if (step.kind == Step::Peek) {
        out << " peek " << stream.peek();
      }
      else if (step.kind == Step::Get) {
        out << " get " << stream.get();
      }
      else if (step.kind == Step::Unget) {
        stream.unget();
        out << " unget";
      }
      else if (step.kind == Step::PutBack) {
        stream.putback(char(step.amount));
        out << " putback";
      }
      else if (step.kind == Step::Tell) {
        out << " tell";
      }
      else {
        std::string bytes(size_t(step.amount), '\0');
        stream.read(&bytes[0], step.amount);
        bytes.resize(size_t(stream.gcount()));
        out << " read " << stream.gcount() << " [" << QByteArray::fromStdString(bytes).toHex().toStdString()
            << "]";
      }
      mayHoldPutBack = putsBackAnother || (mayHoldPutBack && !dropsPutBack);
      out << " state " << stream.rdstate();
      if (!mayHoldPutBack) {
        out << " at " << stream.tellg();
      }
      out << "\n";
    }
    return out.str();
  }
}

// The buffer reads, seeks and puts back as a file stream does on the same file, step by step.
TEST(DescriptorReadBuffer, ReadsAndSeeksAsAFileStream) {
  std::vector<Step> records;
  // A table's records, each sought before it is read.
  for (int r = 0; r < 300; r++) {
    records.push_back(seek(1000 + r * 56));
    records.push_back(read(56));
  }
  const std::vector<std::pair<const char *, std::vector<Step>>> readers = {
      {"across the held bytes", {read(10), read(8181), read(3), read(8192), read(1)}},
      {"back and forth", {seek(5000), read(100), seek(-50, std::ios_base::cur), read(100),
                          seek(4990), read(20), seek(20000), read(8), seek(100), read(8)}},
      {"large reads", {seek(5), read(30000), read(10), seek(20), read(8192), read(8193)}},
      {"past the end", {seek(30000), read(20000), clear(), seek(39990), read(10), read(1), clear(),
                        seek(50000), read(1), clear(), seek(-16, std::ios_base::end), read(16),
                        clear(), seek(10, std::ios_base::end), read(1)}},
      {"before the start", {seek(-1), read(4), clear(), seek(8), seek(-9, std::ios_base::cur),
                            clear(), read(4)}},
      {"table records", records},
      {"putting back at every edge", puttingBackAtEveryEdge(fileBytes())}};
  std::vector<std::pair<std::string, std::vector<Step>>> all(readers.begin(), readers.end());
  for (unsigned seed = 1; seed <= 40; seed++) {
    all.emplace_back("random steps, seed " + std::to_string(seed), randomSteps(seed, fileBytes()));
  }

  TemporaryFolder folder;
  const QString path = folder.writeFile("bytes", fileBytes());
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  // The holder's own offset, which the buffer must leave alone.
  ASSERT_EQ(777, ::lseek(descriptor, 777, SEEK_SET));
  for (const auto &reader : all) {
    SCOPED_TRACE(reader.first);
    // The file stream reads through a buffer larger than the file: a read
    // that passes its buffer by leaves the buffer's old bytes before the
    // position, and an unget then gives back one of those, not the file's.
    std::vector<char> plainBuffer(65536);
    std::ifstream plain;
    plain.rdbuf()->pubsetbuf(plainBuffer.data(), std::streamsize(plainBuffer.size()));
    plain.open(QFile::encodeName(path).constData(), std::ios::in | std::ios::binary);
    DescriptorReadBuffer held(descriptor);
    std::istream stream(&held);
    EXPECT_EQ(trace(plain, reader.second, fileBytes()), trace(stream, reader.second, fileBytes()));
  }
  EXPECT_EQ(777, ::lseek(descriptor, 0, SEEK_CUR));
  ::close(descriptor);
}
