#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <QString>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "IException.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// This executable's allocations go through a counter that can make one of
// them fail, as a machine out of memory would: a network read must then
// raise, never free a point twice.

namespace {
  std::atomic<long> allocations{0};
  //! The allocation (counted from 0) that fails; -1 for none.
  std::atomic<long> failing{-1};

  void *allocate(std::size_t size) {
    if (allocations++ == failing.load()) {
      throw std::bad_alloc();
    }
    if (void *memory = std::malloc(size ? size : 1)) {
      return memory;
    }
    throw std::bad_alloc();
  }

  //! Counts from 0 and fails the allocation of that number (-1: none).
  void countFrom(long fail) {
    failing = -1;
    allocations = 0;
    failing = fail;
  }
}

void *operator new(std::size_t size) {
  return allocate(size);
}

void *operator new[](std::size_t size) {
  return allocate(size);
}

void operator delete(void *memory) noexcept {
  std::free(memory);
}

void operator delete[](void *memory) noexcept {
  std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept {
  std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept {
  std::free(memory);
}

// A point of many measures, each in an image of its own, grows the image
// graph by a node and its connections per measure after the network has
// taken the point. Every allocation of that growth is made to fail in turn.
TEST(ControlNetAllocation, APointThatCannotJoinTheGraphIsFreedOnce) {
  TemporaryFolder folder;
  const QString path = folder.filePath("many.net");
  const int measures = 16;
  {
    ControlNet saved;
    ControlPoint *point = new ControlPoint("Many");
    for (int i = 0; i < measures; i++) {
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(QString("SN%1").arg(i));
      point->Add(measure);
    }
    saved.AddPoint(point);
    saved.Write(path);
  }

  // The read's allocations, and those of adding such a point, which are
  // the read's last.
  long read = 0;
  long adding = 0;
  {
    countFrom(-1);
    ControlNet probe(path);
    read = allocations;
    ControlNet other;
    ControlPoint *copy = new ControlPoint(*probe.GetPoint(0));
    countFrom(-1);
    other.AddPoint(copy);
    adding = allocations;
  }
  ASSERT_GT(adding, measures);

  int failed = 0;
  for (long k = read - adding - 8; k < read; k++) {
    countFrom(k);
    try {
      ControlNet net(path);
      countFrom(-1);
      EXPECT_EQ(1, net.GetNumPoints());
    }
    catch (const std::bad_alloc &) {
      countFrom(-1);
      failed++;
    }
    catch (const IException &) {
      countFrom(-1);
      failed++;
    }
  }
  countFrom(-1);
  EXPECT_GE(failed, adding);
}
