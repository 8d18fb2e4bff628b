// Shows that the thread sanitizer, with the suppressions of this folder, still
// speaks about a race inside a slot that Qt calls through a queued connection
// on another thread, and stays silent about a queued call whose data is
// handed over as Tavi hands its own. The receiver is built like the cube data
// thread: a QThread that lives in itself and serves its event loop.
//
//   QueuedSlotRaceProbe named|signal|functor|direct   a race the sanitizer must report
//   QueuedSlotRaceProbe handed-over                   a clean queued call: no report

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "ThreadHandOff.h"

using Tavi::handOffFrom;
using Tavi::handOffTo;

namespace {
  // Written by the main thread right after it queues a call and by the slot
  // of that call on the receiver's thread: truly unordered.
  int unorderedValue = 0;

  // Tells the main thread that the racing slot has run, without ordering
  // anything (a relaxed flag is no hand-over to the sanitizer or anyone).
  std::atomic<bool> unorderedWritten(false);

  //! The racing half of every slot.
  void writeUnorderedValue(int value) {
    unorderedValue = value;
    unorderedWritten.store(true, std::memory_order_relaxed);
  }

  // Written before a queued call and after it, with the hand-over told.
  int handedOverValue = 0;

  class QueuedRaceReceiver : public QThread {
      Q_OBJECT

    public:
      QueuedRaceReceiver() {
        connect(this, &QThread::finished, this, [this] { handOffFrom(this); },
                Qt::DirectConnection);
        start();
        moveToThread(this);
      }

      ~QueuedRaceReceiver() override {
        quit();
        wait();
        handOffTo(this);
      }

    public slots:
      void writeUnordered(int value) {
        writeUnorderedValue(value);
      }

      void overwriteUnordered(int value) {
        unorderedValue = value;
      }

      //! Two arguments: Qt keeps them inside its event.
      void addHandedOver(int value, const QString &label) {
        handOffTo(this);
        handedOverValue += value + label.size();
        handOffFrom(this);
      }

      //! Three arguments: Qt keeps them in an array of their own.
      void addHandedOverTimes(int value, const QString &label, int times) {
        for (int i = 0; i < times; i++) {
          addHandedOver(value, label);
        }
      }
  };

  class QueuedRaceSender : public QObject {
      Q_OBJECT

    signals:
      void unordered(int value);
      void handedOver(int value, const QString &label);
  };

  //! Returns once the receiver has served everything queued to it before.
  void waitForReceiver(QueuedRaceReceiver &receiver) {
    QMetaObject::invokeMethod(&receiver, [] {}, Qt::BlockingQueuedConnection);
  }

  //! Waits for the racing slot on the relaxed flag, and reads what it left.
  int awaitQueuedSlot() {
    while (!unorderedWritten.load(std::memory_order_relaxed)) {
      QThread::yieldCurrentThread();
    }
    std::printf("the last write left %d\n", unorderedValue);
    return 0;
  }

  /*
   * In each race the main thread writes right after it queued the call. It
   * waits for the slot on the relaxed flag only: waiting through Qt would
   * post to the receiver again, and the sanitizer takes the wake-up of the
   * receiver's event loop for a hand-over that would cover the write.
   */

  int raceThroughNamedCall(QueuedRaceReceiver &receiver) {
    QMetaObject::invokeMethod(&receiver, "writeUnordered", Qt::QueuedConnection, Q_ARG(int, 2));
    unorderedValue = 1;
    return awaitQueuedSlot();
  }

  int raceThroughSignal(QueuedRaceReceiver &receiver) {
    QueuedRaceSender sender;
    QObject::connect(&sender, &QueuedRaceSender::unordered, &receiver,
                     &QueuedRaceReceiver::writeUnordered, Qt::QueuedConnection);
    emit sender.unordered(2);
    unorderedValue = 1;
    return awaitQueuedSlot();
  }

  int raceThroughFunctor(QueuedRaceReceiver &receiver) {
    QMetaObject::invokeMethod(&receiver, [] { writeUnorderedValue(2); }, Qt::QueuedConnection);
    unorderedValue = 1;
    return awaitQueuedSlot();
  }

  //! The main thread's half runs in a slot that it calls directly by name.
  int raceWithDirectCall(QueuedRaceReceiver &receiver) {
    QMetaObject::invokeMethod(&receiver, "writeUnordered", Qt::QueuedConnection, Q_ARG(int, 2));
    QMetaObject::invokeMethod(&receiver, "overwriteUnordered", Qt::DirectConnection,
                              Q_ARG(int, 1));
    return awaitQueuedSlot();
  }

  /**
   * A named call, a signal and a functor, with arguments Qt copies, and the
   * hand-overs told both ways. The strings are made before the hand-over, as
   * anything the receiver is to read must be.
   */
  int handOverCleanly(QueuedRaceReceiver &receiver) {
    QueuedRaceSender sender;
    QObject::connect(&sender, &QueuedRaceSender::handedOver, &receiver,
                     &QueuedRaceReceiver::addHandedOver, Qt::QueuedConnection);
    const QString first("abc");
    const QString second("de");
    handedOverValue = 1;
    handOffFrom(&receiver);
    QMetaObject::invokeMethod(&receiver, "addHandedOverTimes", Qt::QueuedConnection,
                              Q_ARG(int, 10), Q_ARG(QString, first), Q_ARG(int, 2));
    handOffFrom(&receiver);
    emit sender.handedOver(100, second);
    waitForReceiver(receiver);
    handOffTo(&receiver);
    const int expected = 1 + 2 * (10 + 3) + (100 + 2);
    if (handedOverValue != expected) {
      std::fprintf(stderr, "the queued calls gave %d, not %d\n", handedOverValue, expected);
      return 1;
    }
    return 0;
  }
}

int main(int argc, char **argv) {
  const std::map<std::string, std::function<int(QueuedRaceReceiver &)>> cases = {
      {"named", raceThroughNamedCall},
      {"signal", raceThroughSignal},
      {"functor", raceThroughFunctor},
      {"direct", raceWithDirectCall},
      {"handed-over", handOverCleanly}};
  const auto chosen = argc == 2 ? cases.find(argv[1]) : cases.end();
  if (chosen == cases.end()) {
    std::fprintf(stderr, "usage: %s named|signal|functor|direct|handed-over\n", argv[0]);
    return 2;
  }
  QCoreApplication application(argc, argv);
  QueuedRaceReceiver receiver;
  return chosen->second(receiver);
}

#include "QueuedSlotRaceProbe.moc"
