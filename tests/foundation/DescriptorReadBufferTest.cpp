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
  //! byte (as the label reader goes) or a clear of the stream's state.
  struct Step {
    enum Kind { Seek, Read, Peek, Get, Clear } kind;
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

  //! Steps drawn at random, around the edges of the held bytes and of the file.
  std::vector<Step> randomSteps(unsigned seed, long long fileSize) {
    std::mt19937 random(seed);
    const long long edges[] = {0, 1, 8191, 8192, 8193, fileSize - 1, fileSize, fileSize + 1};
    auto near = [&](long long edge) {
      return edge + std::uniform_int_distribution<long long>(-3, 3)(random);
    };
    auto anywhere = [&]() { return std::uniform_int_distribution<long long>(0, fileSize)(random); };
    std::vector<Step> steps;
    for (int i = 0; i < 200; i++) {
      const long long edge = edges[random() % 8];
      switch (random() % 7) {
        case 0: steps.push_back(seek(random() % 2 ? near(edge) : anywhere())); break;
        case 1: steps.push_back(seek(near(0) * 97, std::ios_base::cur)); break;
        case 2: steps.push_back(seek(-near(0) * 13 - 2, std::ios_base::end)); break;
        case 3: steps.push_back(read(std::max(0LL, random() % 2 ? near(edge) : anywhere() % 300))); break;
        case 4: steps.push_back(peek()); break;
        case 5: steps.push_back(get()); break;
        default: steps.push_back(clear());
      }
    }
    return steps;
  }

  //! What a stream gave at each step: its state, what it read and where it stands.
  std::string trace(std::istream &stream, const std::vector<Step> &steps) {
    std::ostringstream out;
    for (const Step &step : steps) {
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
      else {
        std::string bytes(size_t(step.amount), '\0');
        stream.read(&bytes[0], step.amount);
        bytes.resize(size_t(stream.gcount()));
        out << " read " << stream.gcount() << " [" << QByteArray::fromStdString(bytes).toHex().toStdString()
            << "]";
      }
      out << " state " << stream.rdstate() << " at " << stream.tellg() << "\n";
    }
    return out.str();
  }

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
}

// The buffer reads as a file stream reads the same file, step by step.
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
      {"table records", records}};
  std::vector<std::pair<std::string, std::vector<Step>>> all(readers.begin(), readers.end());
  for (unsigned seed = 1; seed <= 40; seed++) {
    all.emplace_back("random steps, seed " + std::to_string(seed), randomSteps(seed, 40000));
  }

  TemporaryFolder folder;
  const QString path = folder.writeFile("bytes", fileBytes());
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  // The holder's own offset, which the buffer must leave alone.
  ASSERT_EQ(777, ::lseek(descriptor, 777, SEEK_SET));
  for (const auto &reader : all) {
    SCOPED_TRACE(reader.first);
    std::ifstream plain(QFile::encodeName(path).constData(), std::ios::in | std::ios::binary);
    DescriptorReadBuffer held(descriptor);
    std::istream stream(&held);
    EXPECT_EQ(trace(plain, reader.second), trace(stream, reader.second));
  }
  EXPECT_EQ(777, ::lseek(descriptor, 0, SEEK_CUR));
  ::close(descriptor);
}
