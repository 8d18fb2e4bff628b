/*
 * Checks the rules by which a cube cache chooses the chunks it may free. An algorithm is given the
 * chunks now in memory, those the current request has just used, and the request's buffer; it
 * answers with a list to free, or says that it did not understand the access. Three of the
 * algorithms remember earlier requests, so the order of the calls inside their tests matters. The
 * chunks are stacked by line in a single band and carry no pixel values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BoxcarCachingAlgorithm.h"
#include "Buffer.h"
#include "FilterCachingAlgorithm.h"
#include "IException.h"
#include "QtPrinting.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"
#include "UniqueIOCachingAlgorithm.h"

using namespace Tavi;

namespace {
  //! Chunks of one band, one per row of lines, owned by the fixture.
  class Chunks {
    public:
      // Row i covers lines i * lines + 1 to (i + 1) * lines; with 256 lines, chunk 1 covers 257 to
      // 512.
      Chunks(int count, int samples, int lines, int bytesPerPixel) {
        for (int i = 0; i < count; i++) {
          m_chunks.emplace_back(new RawCubeChunk(1, i * lines + 1, 1, samples, (i + 1) * lines, 1,
                                                 samples * lines * bytesPerPixel));
        }
      }
      // The pointers given out stay owned here, so the fixture must outlive the lists built from
      // them.
      RawCubeChunk *operator[](int i) {
        return m_chunks[i].get();
      }
      QList<RawCubeChunk *> all() {
        QList<RawCubeChunk *> list;
        for (auto &chunk : m_chunks) {
          list.append(chunk.get());
        }
        return list;
      }

    private:
      std::vector<std::unique_ptr<RawCubeChunk>> m_chunks;
  };
}

TEST(CacheResult, AbsentAndPresentLists) {
  // A result without a list also reads as an empty list, so a caller has to ask
  // algorithmUnderstoodData to tell it from "nothing to free".
  CubeCachingAlgorithm::CacheResult notUnderstood;
  EXPECT_FALSE(notUnderstood.algorithmUnderstoodData());
  EXPECT_TRUE(notUnderstood.getChunksToFree().isEmpty());
  // The braces matter: with round brackets this line would declare a function.
  CubeCachingAlgorithm::CacheResult empty{QList<RawCubeChunk *>()};
  EXPECT_TRUE(empty.algorithmUnderstoodData());
  CubeCachingAlgorithm::CacheResult copy(empty);
  EXPECT_TRUE(copy.algorithmUnderstoodData());
  copy = notUnderstood;
  EXPECT_FALSE(copy.algorithmUnderstoodData());
}

TEST(RegionalCachingAlgorithm, KeepsWhatOneRequestSpans) {
  Chunks chunks(10, 512, 512, 4);
  Buffer line(512, 1, 1, Real);
  RegionalCachingAlgorithm regional;
  // One line fits inside a single chunk, so just the chunk in use is kept and the other nine are
  // freed.
  auto result = regional.recommendChunksToFree(chunks.all(), {chunks[4]}, line);
  ASSERT_TRUE(result.algorithmUnderstoodData());
  QList<RawCubeChunk *> expected = chunks.all();
  expected.removeAt(4);
  EXPECT_EQ(result.getChunksToFree(), expected);
}

TEST(RegionalCachingAlgorithm, TenMebibyteBound) {
  // 4 MiB chunks: a request five chunks long keeps only two besides nothing else.
  Chunks big(6, 1024, 1024, 4);
  Buffer request(1, 5 * 1024, 1, Real);
  RegionalCachingAlgorithm regional;
  // Two chunks of 4 MiB fit in 10 MiB and a third would not, so the chunk in use and one more,
  // big[4], are kept.
  auto result = regional.recommendChunksToFree(big.all(), {big[5]}, request);
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{big[0], big[1], big[2], big[3]}));

  // 16 MiB chunks keep nothing but what was just used.
  Chunks huge(3, 2048, 2048, 4);
  result = regional.recommendChunksToFree(huge.all(), {huge[1]}, Buffer(2048, 1, 1, Real));
  // One 16 MiB chunk is already over the bound, but the chunk in use is kept all the same.
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{huge[0], huge[2]}));

  EXPECT_FALSE(regional.recommendChunksToFree({}, {}, request).algorithmUnderstoodData());
}

TEST(BoxcarCachingAlgorithm, FreesWhatTheWindowLeftBehind) {
  Chunks chunks(4, 100, 256, 1);
  Buffer box(3, 3, 1, UnsignedByte);
  BoxcarCachingAlgorithm boxcar;
  auto result = boxcar.recommendChunksToFree(chunks.all(), {chunks[0]}, box);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  // Chunks 1 to 3 lie below the window and stay, although this request did not use them.
  EXPECT_TRUE(result.getChunksToFree().isEmpty());

  result = boxcar.recommendChunksToFree(chunks.all(), {chunks[1], chunks[2]}, box);
  // The window now starts in chunk 1, so chunk 0 is above it and goes.
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{chunks[0]}));

  // The window never moves back up.
  result = boxcar.recommendChunksToFree(chunks.all(), {chunks[0]}, box);
  EXPECT_TRUE(result.getChunksToFree().isEmpty());
}

TEST(FilterCachingAlgorithm, RemembersTheLastRequests) {
  Chunks chunks(4, 10, 10, 1);
  Buffer buffer(10, 1, 1, UnsignedByte);
  FilterCachingAlgorithm filter(2);
  auto result = filter.recommendChunksToFree(chunks.all(), {chunks[0]}, buffer);
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{chunks[1], chunks[2], chunks[3]}));
  result = filter.recommendChunksToFree(chunks.all(), {chunks[1]}, buffer);
  // With two slots the last two requests count: chunk 0 from the first and chunk 1 from this one
  // are kept.
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{chunks[2], chunks[3]}));
  // Slot 0 again holds chunk 0: nothing is freed, the slot still advances.
  result = filter.recommendChunksToFree(chunks.all(), {chunks[0]}, buffer);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_TRUE(result.getChunksToFree().isEmpty());
  // An empty request clears slot 1: only chunk 0 stays.
  result = filter.recommendChunksToFree(chunks.all(), {}, buffer);
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{chunks[1], chunks[2], chunks[3]}));
}

TEST(UniqueIOCachingAlgorithm, KeepsTheMostRecentDistinctLists) {
  Chunks chunks(4, 10, 10, 1);
  Buffer buffer(10, 1, 1, UnsignedByte);
  UniqueIOCachingAlgorithm unique(2);
  const QList<RawCubeChunk *> x{chunks[0]}, y{chunks[1]}, z{chunks[2]};
  unique.recommendChunksToFree(chunks.all(), x, buffer);
  unique.recommendChunksToFree(chunks.all(), y, buffer);
  // Asking for x again makes it the more recent of the two, so z pushes out y. Without that
  // renewal chunk 0 would be freed in place of chunk 1. Chunk 3 was never used and goes as well.
  unique.recommendChunksToFree(chunks.all(), x, buffer);
  auto result = unique.recommendChunksToFree(chunks.all(), z, buffer);
  EXPECT_EQ(result.getChunksToFree(), (QList<RawCubeChunk *>{chunks[1], chunks[3]}));

  try {
    UniqueIOCachingAlgorithm none(0);
    // Reached when the constructor accepts a count of zero, which would leave no request to
    // remember.
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ(e.toString(false),
              QString("**PROGRAMMER ERROR** At least one unique IO must be used when using the "
                      "unique IO cube caching algorithm."));
  }
}
