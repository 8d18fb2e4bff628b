#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "DescriptorWriteBuffer.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! One step of a writer: a seek, a write of some bytes, a flush or a clear of the stream's state.
  struct Step {
    enum Kind { Seek, Write, Flush, Clear } kind;
    long long amount;
    std::ios_base::seekdir way;
  };

  Step seek(long long offset, std::ios_base::seekdir way = std::ios_base::beg) {
    return {Step::Seek, offset, way};
  }
  Step write(long long bytes) { return {Step::Write, bytes, std::ios_base::beg}; }
  Step flush() { return {Step::Flush, 0, std::ios_base::beg}; }
  Step clear() { return {Step::Clear, 0, std::ios_base::beg}; }

  //! Steps drawn at random, around the edges of the held bytes and of the file.
  std::vector<Step> randomSteps(unsigned seed, long long fileSize) {
    std::mt19937 random(seed);
    const long long edges[] = {0, 1, 65535, 65536, 65537, fileSize - 1, fileSize, fileSize + 1};
    auto near = [&](long long edge) {
      return edge + std::uniform_int_distribution<long long>(-3, 3)(random);
    };
    std::vector<Step> steps;
    for (int i = 0; i < 120; i++) {
      const long long edge = edges[random() % 8];
      switch (random() % 7) {
        case 0: steps.push_back(seek(near(edge))); break;
        case 1: steps.push_back(seek(near(0) * 97, std::ios_base::cur)); break;
        case 2: steps.push_back(seek(-near(0) * 13 - 2, std::ios_base::end)); break;
        case 3: steps.push_back(write(std::max(0LL, near(edge)))); break;
        case 4: steps.push_back(write(random() % 300)); break;
        case 5: steps.push_back(flush()); break;
        default: steps.push_back(clear());
      }
    }
    return steps;
  }

  //! What a stream gave at each step: its state and where it stands.
  std::string trace(std::ostream &stream, const std::vector<Step> &steps) {
    std::ostringstream out;
    unsigned char next = 0;
    for (const Step &step : steps) {
      if (step.kind == Step::Seek) {
        stream.seekp(step.amount, step.way);
      }
      else if (step.kind == Step::Write) {
        std::string bytes(size_t(step.amount), '\0');
        for (char &byte : bytes) {
          byte = char(next++ * 7 + 1);
        }
        stream.write(bytes.data(), std::streamsize(bytes.size()));
        out << " write " << step.amount;
      }
      else if (step.kind == Step::Flush) {
        stream.flush();
        out << " flush";
      }
      else {
        stream.clear();
      }
      out << " state " << stream.rdstate() << " at " << stream.tellp() << "\n";
    }
    stream.flush();
    out << " end state " << stream.rdstate() << "\n";
    return out.str();
  }

  QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
  }
}

// The buffer writes and seeks as a file stream does on a copy of the same
// file, step by step, and leaves the same bytes.
TEST(DescriptorWriteBuffer, WritesAndSeeksAsAFileStream) {
  std::vector<Step> records;
  // A table as a blob writes it: where the end is, then its records there.
  records.push_back(seek(0, std::ios_base::end));
  records.push_back(seek(150000));
  for (int r = 0; r < 3000; r++) {
    records.push_back(write(56));
  }
  const std::vector<std::pair<const char *, std::vector<Step>>> writers = {
      {"across the held bytes", {write(10), write(65525), write(3), write(65536), write(1)}},
      {"back and forth", {seek(5000), write(100), seek(-50, std::ios_base::cur), write(100),
                          seek(4990), write(20), seek(70000), write(8), seek(100), write(8)}},
      {"large writes", {seek(5), write(200000), write(10), seek(20), write(65536), write(65537)}},
      {"past the end", {seek(120000), write(20), seek(10, std::ios_base::end), write(5),
                        seek(-16, std::ios_base::end), write(32), flush(), seek(0, std::ios_base::end)}},
      {"before the start", {seek(-1), write(4), clear(), seek(8), seek(-9, std::ios_base::cur),
                            clear(), write(4)}},
      {"table records", records}};
  std::vector<std::pair<std::string, std::vector<Step>>> all(writers.begin(), writers.end());
  for (unsigned seed = 1; seed <= 40; seed++) {
    all.emplace_back("random steps, seed " + std::to_string(seed), randomSteps(seed, 100000));
  }

  TemporaryFolder folder;
  const QByteArray start(100000, 'o');
  for (const auto &writer : all) {
    SCOPED_TRACE(writer.first);
    const QString plainPath = folder.writeFile("plain", start);
    const QString heldPath = folder.writeFile("held", start);
    std::string plainTrace;
    {
      std::fstream plain(QFile::encodeName(plainPath).constData(),
                         std::ios::in | std::ios::out | std::ios::binary);
      plainTrace = trace(plain, writer.second);
    }
    const int descriptor = ::open(QFile::encodeName(heldPath).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // The holder's own offset, which the buffer must leave alone.
    ASSERT_EQ(777, ::lseek(descriptor, 777, SEEK_SET));
    {
      DescriptorWriteBuffer held(descriptor);
      std::ostream stream(&held);
      EXPECT_EQ(plainTrace, trace(stream, writer.second));
    }
    EXPECT_EQ(777, ::lseek(descriptor, 0, SEEK_CUR));
    ::close(descriptor);
    EXPECT_TRUE(bytesOf(plainPath) == bytesOf(heldPath));
  }
}
