#include <gtest/gtest.h>

#include <fstream>
#include <istream>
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
  //! One step of a reader: a seek, a read of some bytes or a clear of the stream's state.
  struct Step {
    enum Kind { Seek, Read, Clear } kind;
    long long amount;
    std::ios_base::seekdir way;
  };

  Step seek(long long offset, std::ios_base::seekdir way = std::ios_base::beg) {
    return {Step::Seek, offset, way};
  }
  Step read(long long bytes) { return {Step::Read, bytes, std::ios_base::beg}; }
  Step clear() { return {Step::Clear, 0, std::ios_base::beg}; }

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

  TemporaryFolder folder;
  const QString path = folder.writeFile("bytes", fileBytes());
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  // The holder's own offset, which the buffer must leave alone.
  ASSERT_EQ(777, ::lseek(descriptor, 777, SEEK_SET));
  for (const auto &reader : readers) {
    SCOPED_TRACE(reader.first);
    std::ifstream plain(QFile::encodeName(path).constData(), std::ios::in | std::ios::binary);
    DescriptorReadBuffer held(descriptor);
    std::istream stream(&held);
    EXPECT_EQ(trace(plain, reader.second), trace(stream, reader.second));
  }
  EXPECT_EQ(777, ::lseek(descriptor, 0, SEEK_CUR));
  ::close(descriptor);
}
