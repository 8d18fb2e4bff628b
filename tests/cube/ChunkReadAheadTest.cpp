#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ChunkReadAhead.h"

using namespace Tavi;

namespace {
  //! Fills the memory with the chunk's index, one byte per byte read.
  bool fillWithIndex(int chunkIndex, int, char *into, int count) {
    std::memset(into, chunkIndex, size_t(count));
    return true;
  }

  //! A reader that holds its first read until released, so that a test knows what is under way.
  class HeldReader {
    public:
      bool read(int chunkIndex, int offset, char *into, int count) {
        calls++;
        if (calls == 1) {
          m_started.set_value();
          m_release.get_future().wait();
        }
        const bool done = fillWithIndex(chunkIndex, offset, into, count);
        finished++;
        return done;
      }
      void waitUntilReading() {
        m_started.get_future().wait();
      }
      void release() {
        m_release.set_value();
      }

      std::atomic<int> calls{0};
      std::atomic<int> finished{0};

    private:
      std::promise<void> m_started;
      std::promise<void> m_release;
  };
}

TEST(ChunkReadAhead, AReadAtItsOffsetIsTakenOnceWithItsBytes) {
  std::vector<char> memory(16, 0);
  std::promise<void> read;
  ChunkReadAhead ahead([&read](int chunkIndex, int offset, char *into, int count) {
    const bool done = fillWithIndex(chunkIndex, offset, into, count);
    read.set_value();
    return done;
  });
  ahead.start(7, 4, memory.data(), 16);
  read.get_future().wait();
  EXPECT_EQ(ahead.take(7, 4), 16);
  EXPECT_EQ(memory, std::vector<char>(16, 7));
  // Taken once; a chunk never asked for has nothing ready.
  EXPECT_EQ(ahead.take(7, 4), 0);
  EXPECT_EQ(ahead.take(3, 0), 0);
}

TEST(ChunkReadAhead, FailedReadsHaveNothingReady) {
  std::vector<char> memory(8, 0);
  ChunkReadAhead refusing([](int, int, char *, int) { return false; });
  refusing.start(1, 0, memory.data(), 8);
  EXPECT_EQ(refusing.take(1, 0), 0);

  ChunkReadAhead throwing([](int, int, char *, int) -> bool { throw std::runtime_error("gone"); });
  throwing.start(1, 0, memory.data(), 8);
  EXPECT_EQ(throwing.take(1, 0), 0);
}

namespace {
  //! Chunk 1 read under way, held, and chunk 2 waiting behind it.
  class ChunkReadAheadWithAHeldRead : public ::testing::Test {
    protected:
      ChunkReadAheadWithAHeldRead()
          : first(8, 0), second(8, 0),
            ahead(new ChunkReadAhead([this](qint64 chunk, int offset, char *into, int count) {
              return reader.read(chunk, offset, into, count);
            })) {
        ahead->start(1, 0, first.data(), 8);
        reader.waitUntilReading();
        ahead->start(2, 0, second.data(), 8);
      }

      //! Drops reads on another thread, which must wait until the held read is released.
      void dropWhileHeld(const std::function<void()> &drop) {
        std::future<void> dropped = std::async(std::launch::async, drop);
        EXPECT_NE(dropped.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        reader.release();
        dropped.get();
      }

      HeldReader reader;
      std::vector<char> first, second;
      std::unique_ptr<ChunkReadAhead> ahead;
  };
}

TEST_F(ChunkReadAheadWithAHeldRead, AReadNotYetBegunIsWithdrawnAndAReadUnderWayIsAwaited) {
  // Chunk 2 waits behind chunk 1: the caller reads it itself and it is never read here.
  EXPECT_EQ(ahead->take(2, 0), 0);
  dropWhileHeld([this] { ahead->forget(1); });
  EXPECT_EQ(reader.finished.load(), 1);
  EXPECT_EQ(first, std::vector<char>(8, 1));
  EXPECT_EQ(ahead->take(1, 0), 0);
  EXPECT_EQ(second, std::vector<char>(8, 0));
  EXPECT_EQ(reader.calls.load(), 1);
}

TEST_F(ChunkReadAheadWithAHeldRead, DestroyingLeavesNoReadUnderWay) {
  dropWhileHeld([this] { ahead.reset(); });
  // Chunk 2 may have begun before the end was asked for, but no read is left running.
  EXPECT_EQ(reader.finished.load(), reader.calls.load());
  EXPECT_EQ(first, std::vector<char>(8, 1));
}
