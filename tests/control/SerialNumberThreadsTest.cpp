/*
 * Composes serial and observation numbers for 56 label files on four threads, repeats the work on
 * one thread and compares the two sets. The threaded pass has to run first: after a serial pass
 * the tables would already have been met, and the threads would no longer meet them at the same
 * time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>

#include "MiniatureDataArea.h"
#include "ObservationNumber.h"
#include "QtPrinting.h"
#include "SerialNumber.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Images of several instruments and missions composed on four threads at
// once, the tables first met there, give what one thread gives.
TEST(SerialNumberThreads, ComposingOnFourThreadsGivesTheSerialResults) {
  MiniatureDataArea area;
  const struct {
    const char *spacecraft;
    const char *instrument;
  } kinds[] = {{"TESTSAT", "KEYED"}, {"TESTSAT", "PLAIN"},  {"TESTSAT", "SINGLE"},
               {"TESTSAT", "ONEKEY"}, {"OTHERSAT", "KEYED"}, {"TESTSAT", "EXTRA"},
               {"MYSTERY", "KEYED"}};
  QStringList files;
  for (int i = 0; i < 56; i++) {
    ImageLabel label;
    label.spacecraft = kinds[i % 7].spacecraft;
    label.instrument = kinds[i % 7].instrument;
    label.observation = QString("orbit %1").arg(i / 7);
    label.frame = QString::number(i);
    files << area.writeLabel(QString("image%1.lbl").arg(i), label);
  }

  // Sized before the threads start, so no element moves while they write. File i owns slots 2i and
  // 2i + 1, which keeps two threads off the same element without a lock.
  std::vector<QString> threaded(2 * files.size());
  std::atomic<int> next(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&]() {
      for (int i = next++; i < files.size(); i = next++) {
        threaded[2 * i] = SerialNumber::Compose(files[i], true);
        threaded[2 * i + 1] = ObservationNumber::Compose(files[i], true);
      }
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }

  for (int i = 0; i < files.size(); i++) {
    SCOPED_TRACE(files[i].toStdString());
    EXPECT_EQ(SerialNumber::Compose(files[i], true), threaded[2 * i]);
    EXPECT_EQ(ObservationNumber::Compose(files[i], true), threaded[2 * i + 1]);
  }
  EXPECT_EQ("TESTSAT/orbit 0/0", threaded[0]);
  EXPECT_EQ("TESTSAT/orbit 0", threaded[1]);
  // Slot 12 is the serial number of file 6, the MYSTERY spacecraft, which falls back to the file
  // name.
  EXPECT_EQ("image6.lbl", threaded[12]);
}
