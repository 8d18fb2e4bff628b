#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "Directory.h"
#include "EventLoopWait.h"
#include "FailureText.h"
#include "Image.h"
#include "ImageList.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "RenameProjectWorkOrder.h"
#include "TabBar.h"
#include "WorkOrderTesting.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class WorkOrderTest : public ::testing::Test {
    protected:
      Project *project() const { return m_directory.project(); }

      //! A work order added to the project as a menu entry would add it; the undo stack owns it.
      SlowWorkOrder *add(const QString &text, bool dependent = true) {
        SlowWorkOrder *workOrder = new SlowWorkOrder(project(), text, dependent);
        project()->addToProject(workOrder);
        return workOrder;
      }

      static bool settle(WorkOrder *workOrder) {
        return QTest::qWaitFor([&] { return workOrder->isInStableState(); }, 10000);
      }

      static QString barText(WorkOrder *workOrder) {
        return workOrder->progressBar() ? workOrder->progressBar()->text().section(' ', 0, -2)
                                        : QString("no bar");
      }

      PrivateTemp m_temp;
      Directory m_directory;
  };
}

TEST_F(WorkOrderTest, RedoAndUndoRunTheirThreePhasesInOrder) {
  SlowWorkOrder *workOrder = add("Alpha");
  QSignalSpy finished(workOrder, SIGNAL(finished(WorkOrder *)));
  EXPECT_TRUE(workOrder->isRedoing());
  EXPECT_EQ("In Progress", workOrder->statusText());
  EXPECT_EQ((QStringList{"syncRedo"}), workOrder->phases);
  workOrder->release();
  ASSERT_TRUE(settle(workOrder));
  EXPECT_TRUE(workOrder->isRedone());
  EXPECT_EQ(1, finished.count());
  EXPECT_EQ("Finished", barText(workOrder));
  EXPECT_TRUE(workOrder->statusText().startsWith("Completed (elapsed: 0:0")) << workOrder->statusText().toStdString();

  project()->undoStack()->undo();
  EXPECT_TRUE(workOrder->isUndoing());
  workOrder->release();
  ASSERT_TRUE(settle(workOrder));
  EXPECT_TRUE(workOrder->isUndone());
  EXPECT_EQ("Undone", barText(workOrder));
  EXPECT_EQ((QStringList{"syncRedo", "asyncRedo", "postSyncRedo", "syncUndo", "asyncUndo",
                         "postSyncUndo"}),
            workOrder->phases);
  EXPECT_TRUE(workOrder->asyncOnPoolThread);
}

TEST_F(WorkOrderTest, WaitingTextsCutTheAwaitedTextAfterFiveCharacters) {
  struct Case {
    const char *earlierText;
    bool dependent;
    const char *waiting;
  };
  const Case cases[] = {{"Alpha", true, "Wait for [Alpha]"},
                        {"Alphas", true, "Wait for [Alpha...]"},
                        {"Import &Images...", true, "Wait for [Impor...]"},
                        {"Alpha", false, "Running..."}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.earlierText);
    SlowWorkOrder *earlier = add(c.earlierText);
    SlowWorkOrder *later = add("Later", c.dependent);
    EXPECT_EQ(c.waiting, barText(later));
    EXPECT_EQ(c.dependent, later->status() == WorkOrder::StatusNotStarted);
    earlier->release();
    later->release();
    ASSERT_TRUE(settle(earlier));
    ASSERT_TRUE(settle(later));
    EXPECT_TRUE(later->isRedone()) << "the waiting order started by itself";
  }
}

TEST_F(WorkOrderTest, UndoWaitsForALaterRunningOrder) {
  SlowWorkOrder *first = add("First");
  first->release();
  ASSERT_TRUE(settle(first));
  SlowWorkOrder *second = add("Second", false);
  first->undo();
  EXPECT_EQ("Undo after [Secon...]", barText(first));
  EXPECT_TRUE(first->isRedone());
  second->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->isRedone(); }, 10000));
  EXPECT_TRUE(first->isRedone()) << "a later order that is done still comes first";
  second->undo();
  second->release();
  first->release();
  ASSERT_TRUE(settle(second));
  ASSERT_TRUE(settle(first));
  EXPECT_TRUE(second->isUndone());
  EXPECT_TRUE(first->isUndone());

  // Later orders that are undone or never started do not block.
  SlowWorkOrder *third = add("Third");
  EXPECT_TRUE(third->isRedoing()) << "the earlier orders are done or undone";
  third->release();
  ASSERT_TRUE(settle(third));
}

TEST_F(WorkOrderTest, RequestsWhileBusyAreQueuedAndTheLatestWins) {
  SlowWorkOrder *workOrder = add("Busy");
  workOrder->undo();
  workOrder->redo();
  workOrder->release();
  ASSERT_TRUE(settle(workOrder));
  EXPECT_TRUE(workOrder->isRedone()) << "the queued redo found the order redone";
  EXPECT_EQ((QStringList{"syncRedo", "asyncRedo", "postSyncRedo"}), workOrder->phases);

  workOrder->undo();
  workOrder->redo();
  workOrder->release(2);
  ASSERT_TRUE(settle(workOrder));
  EXPECT_TRUE(workOrder->isRedone()) << "redo ran after the undo";
  EXPECT_EQ(9, workOrder->phases.count());

  SlowWorkOrder never(project(), "Never");
  never.execute();
  never.undo();
  EXPECT_EQ(WorkOrder::StatusNotStarted, never.status());
  EXPECT_EQ("Undone", barText(&never));
}

TEST_F(WorkOrderTest, CleanStateOrdersAreFinishedAtOnceAndNeverPushed) {
  SlowWorkOrder *clean = new SlowWorkOrder(project(), "Clean");
  clean->setCleanState(true);
  QSignalSpy status(clean, SIGNAL(statusChanged(WorkOrder *)));
  project()->addToProject(clean);
  EXPECT_TRUE(clean->isFinished());
  EXPECT_EQ(1, status.count());
  EXPECT_EQ(0, project()->undoStack()->count());
  EXPECT_EQ(QList<WorkOrder *>{clean}, project()->workOrderHistory());
  EXPECT_TRUE(clean->phases.isEmpty());
  EXPECT_EQ("Finished", clean->statusText());
  delete clean;
}

namespace {
  //! Reports progress from its asynchronous phase until the GUI thread has seen it move.
  class CountingWorkOrder : public WorkOrder {
    public:
      explicit CountingWorkOrder(Project *project) : WorkOrder(project) {
        QUndoCommand::setText("Counting");
      }
      CountingWorkOrder(const CountingWorkOrder &other) : WorkOrder(other) {}
      CountingWorkOrder *clone() const override { return new CountingWorkOrder(*this); }
      int progress() const { return progressValue(); }

      std::atomic<bool> seen{false};

    protected:
      void asyncRedo() override {
        setProgressRange(1, 1000);
        for (int i = 0; !seen.load() && i < 100000000; i++) {
          setProgressValue(i % 1000 + 1);
        }
      }
  };
}

// The phase writes its progress while the GUI thread reads it, directly and
// through the bar's timer (the thread sanitizer run sees any unordered access).
TEST_F(WorkOrderTest, TheBarFollowsTheProgressOfTheAsynchronousPhaseWhileItRuns) {
  auto *workOrder = new CountingWorkOrder(project());
  project()->addToProject(workOrder);
  ASSERT_TRUE(workOrder->isRedoing());
  EXPECT_TRUE(QTest::qWaitFor([&] { return workOrder->progressBar()->value() > 0; }, 10000));
  EXPECT_GT(workOrder->progress(), 0);
  EXPECT_EQ(1000, workOrder->progressBar()->maximum());
  workOrder->seen.store(true);
  ASSERT_TRUE(settle(workOrder));
  EXPECT_TRUE(workOrder->isRedone());
}

TEST_F(WorkOrderTest, AnErrorInTheAsynchronousPhaseStaysInsideIt) {
  SlowWorkOrder *workOrder = new SlowWorkOrder(project(), "Failing");
  workOrder->setThrowInAsync(true);
  project()->addToProject(workOrder);
  workOrder->release();
  ASSERT_TRUE(settle(workOrder));
  EXPECT_TRUE(workOrder->isRedone());
  EXPECT_EQ((QStringList{"syncRedo", "asyncRedo", "postSyncRedo"}), workOrder->phases);
}

// A synchronous phase that raises starts no other phase, so nothing ended the
// busy state: every save refused the order, later orders waited for it and the
// closing project for its undo, for good.
TEST_F(WorkOrderTest, AnErrorInASynchronousPhaseLeavesTheOrderAsItWas) {
  SlowWorkOrder *done = add("Done");
  done->release();
  ASSERT_TRUE(settle(done));
  done->setThrowInSync(true);
  EXPECT_THROW(project()->undoStack()->undo(), IException);
  EXPECT_TRUE(done->isRedone());
  EXPECT_TRUE(done->isInStableState());
  EXPECT_EQ(1, project()->undoStack()->index()) << "still done";
  QString history;
  QXmlStreamWriter stream(&history);
  EXPECT_NO_THROW(project()->saveHistory(stream));

  // A first redo that raises leaves no trace, and the next order does not wait for it.
  QPointer<SlowWorkOrder> failing = new SlowWorkOrder(project(), "Failing");
  failing->setThrowInSync(true);
  EXPECT_THROW(project()->addToProject(failing), IException);
  EXPECT_TRUE(failing.isNull());
  EXPECT_EQ(1, project()->workOrderHistory().count());
  SlowWorkOrder *next = add("Next");
  EXPECT_TRUE(next->isRedoing());
  next->release();
  ASSERT_TRUE(settle(next));

  done->setThrowInSync(false);
  project()->undoStack()->undo();
  next->release();
  ASSERT_TRUE(settle(next));
  project()->undoStack()->undo();
  done->release();
  ASSERT_TRUE(settle(done));
  EXPECT_TRUE(done->isUndone());
}

TEST_F(WorkOrderTest, AnOrderWhoseImageLeftWaitsForImages) {
  TemporaryFolder folder;
  Image *image = new Image(writeImageCube(folder.filePath("a.cub"), false, true));
  const QString id = image->id();
  ImageList list(QList<Image *>{image});
  SlowWorkOrder prototype(project(), "Imaging");
  prototype.setData(&list);
  SlowWorkOrder *workOrder = prototype.clone();
  delete image;
  ASSERT_EQ(nullptr, workOrder->imageList());
  project()->addToProject(workOrder);
  EXPECT_EQ("Wait for images", barText(workOrder));

  Image *returning = new Image(folder.filePath("a.cub"));
  returning->setId(id);
  project()->addImages(ImageList(QList<Image *>{returning}));
  EXPECT_TRUE(workOrder->isRedoing());
  ASSERT_NE(nullptr, workOrder->imageList());
  EXPECT_EQ(returning, workOrder->imageList()->first());
  workOrder->release();
  ASSERT_TRUE(settle(workOrder));
}

TEST_F(WorkOrderTest, TheHistoryElementKeepsWhatReadingRestores) {
  SlowWorkOrder *workOrder = new SlowWorkOrder(project(), "Stored");
  workOrder->QAction::setText("&Stored...");
  workOrder->setStored({"one", "two"});
  workOrder->setData(WorkOrder::ProjectContext);
  project()->addToProject(workOrder);
  QString text;
  QXmlStreamWriter stream(&text);
  EXPECT_EQ("**ERROR** Can not store an unstable work order. The work order [Stored] is currently "
            "working.",
            failureOf([&] { workOrder->save(stream); }));
  EXPECT_EQ("**ERROR** Can not copy work order [Stored] because it is currently running.",
            failureOf([&] { delete workOrder->clone(); }));
  workOrder->release();
  ASSERT_TRUE(settle(workOrder));
  workOrder->save(stream);
  const QString time = workOrder->executionTime().toString(Qt::TextDate);
  EXPECT_EQ("<workOrder actionText=\"&amp;Stored...\" undoText=\"Stored\" executionTime=\"" + time +
                "\" type=\"Tavi::WorkOrder\" status=\"Completed\"><internalDataValues>"
                "<dataValue value=\"one\"/><dataValue value=\"two\"/></internalDataValues>"
                "<context value=\"ProjectContext\"/></workOrder>",
            text);

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  SlowWorkOrder restored(project(), "");
  XmlStackedHandlerReader reader;
  restored.read(&reader);
  QXmlInputSource source;
  source.setData(QString(text).replace("Completed", "completed"));
  ASSERT_TRUE(reader.parse(source));
  QT_WARNING_POP
  EXPECT_EQ("&Stored...", restored.QAction::text());
  EXPECT_EQ("Stored", restored.bestText());
  EXPECT_EQ(WorkOrder::StatusRedone, restored.status());
  EXPECT_EQ((QStringList{"one", "two"}), restored.stored());
  EXPECT_EQ(time, restored.executionTime().toString(Qt::TextDate));

  EXPECT_EQ(WorkOrder::StatusUnknown, WorkOrder::fromStatusString("Done"));
  EXPECT_EQ("", WorkOrder::toString(WorkOrder::WorkOrderStatus(7)));
  EXPECT_EQ("Rename Project", RenameProjectWorkOrder(project()).bestText());
  RenameProjectWorkOrder untitled(project());
  untitled.QUndoCommand::setText("");
  EXPECT_EQ("Rename Project", untitled.bestText()) << "the spaced class name";
  EXPECT_EQ("**PROGRAMMER ERROR** Work orders cannot be created without a project.",
            failureOf([] { SlowWorkOrder orphan(nullptr, "x"); }));
}

namespace {
  /**
   * One project driven through a sequence of steps, every asynchronous phase
   * held until a step lets the oldest running one end:
   *   D  an order that depends on every earlier one is pushed
   *   I  an order that depends on none is pushed
   *   S  a save (a clean-state order), only while nothing runs or waits, as a save refuses then
   *   U  undo, R  redo (when the stack can)
   *   F  the phase that started first of those still running ends
   *   X  the synchronous phases of the newest order raise from then on
   */
  class OrderSequence {
    public:
      static QString barText(WorkOrder *order) {
        return order->progressBar() ? order->progressBar()->text() : QString("no bar");
      }

      explicit OrderSequence(Project *project) : m_project(project) {
        QObject::connect(project, &Project::workOrderFinished, &m_context, [this] { m_finished++; });
      }

      ~OrderSequence() {
        m_project->undoStack()->clear();
        for (const QPointer<SlowWorkOrder> &order : m_orders) delete order.data();
      }

      //! Runs the steps, lets every phase end, and tells what is wrong at the end; empty when all is well.
      QString run(const QString &steps) {
        for (const QChar step : steps) {
          if (!take(step.toLatin1())) return "a phase never ended";
        }
        while (oldestRunning()) {
          if (!finishOldest()) return "a phase never ended";
        }
        if (!m_redoAhead.isEmpty()) return m_redoAhead;
        QUndoStack *stack = m_project->undoStack();
        for (int i = 0; i < stack->count(); i++) {
          const SlowWorkOrder *order = dynamic_cast<const SlowWorkOrder *>(stack->command(i));
          const QString name = QString("order %1 (%2)").arg(i + 1).arg(order->bestText());
          if (!order->isInStableState()) {
            return name + " waits while nothing runs: " + barText(const_cast<SlowWorkOrder *>(order));
          }
          // A failed phase leaves its order as it was, whatever the stack took it for.
          if (order->throwsInSync()) continue;
          if (i < stack->index() && !order->isRedone()) return name + " is done on the stack but not redone";
          if (i >= stack->index() && !order->isUndone() && order->status() != WorkOrder::StatusNotStarted) {
            return name + " is undone on the stack but " + order->statusText();
          }
        }
        return QString();
      }

    private:
      bool take(char step) {
        QUndoStack *stack = m_project->undoStack();
        switch (step) {
          case 'D':
          case 'I':
            push(new SlowWorkOrder(m_project, QString(step) + QString::number(m_orders.count() + 1),
                                   step == 'D'));
            return true;
          case 'S':
            if (allStable()) {
              SlowWorkOrder *save = new SlowWorkOrder(m_project, "Save");
              save->setCleanState(true);
              push(save);
            }
            return true;
          case 'U':
          case 'R':
            try {
              if (step == 'U' && stack->canUndo()) stack->undo();
              if (step == 'R' && stack->canRedo()) stack->redo();
            }
            catch (IException &) {
              // The error of a phase that starts at once goes to the one who asked.
            }
            return true;
          case 'X':
            failNewest();
            return true;
          default:
            return finishOldest();
        }
      }

      void failNewest() {
        for (int i = m_orders.count() - 1; i >= 0; i--) {
          if (m_orders[i] && !m_orders[i]->createsCleanState()) {
            m_orders[i]->setThrowInSync(true);
            return;
          }
        }
      }

      void push(SlowWorkOrder *order) {
        // The push waits for the phases of the undone orders it drops, which end by themselves.
        QUndoStack *stack = m_project->undoStack();
        for (int i = stack->index(); i < stack->count() && !order->createsCleanState(); i++) {
          const_cast<SlowWorkOrder *>(dynamic_cast<const SlowWorkOrder *>(stack->command(i)))->letGo();
        }
        m_orders << order;
        QObject::connect(order, &WorkOrder::statusChanged, &m_context, [this, order] {
          if (order->isRedoing() || order->isUndoing()) m_began[order] = m_clock++;
          if (order->isRedoing()) noteRedoAhead(order);
        });
        m_project->addToProject(order);
      }

      bool allStable() const {
        for (const QPointer<SlowWorkOrder> &order : m_orders) {
          if (order && !order->isInStableState()) return false;
        }
        return true;
      }

      //! A redo may not start while an earlier order it depends on is still to be redone.
      void noteRedoAhead(SlowWorkOrder *order) {
        for (const QPointer<SlowWorkOrder> &earlier : m_orders) {
          if (earlier == order) return;
          if (earlier && earlier->isOnItsWayToRedone() && order->dependsOn(earlier) &&
              m_redoAhead.isEmpty()) {
            m_redoAhead = order->bestText() + " redoes before " + earlier->bestText();
          }
        }
      }

      //! The running order whose phase began first.
      SlowWorkOrder *oldestRunning() const {
        SlowWorkOrder *oldest = nullptr;
        for (const QPointer<SlowWorkOrder> &order : m_orders) {
          if (order && (order->isRedoing() || order->isUndoing()) &&
              (!oldest || m_began.value(order) < m_began.value(oldest))) {
            oldest = order;
          }
        }
        return oldest;
      }

      bool finishOldest() {
        SlowWorkOrder *order = oldestRunning();
        if (!order) return true;
        const int before = m_finished;
        order->release();
        return settleUntil([&] { return m_finished > before; }, 10000);
      }

      Project *m_project;
      QObject m_context;
      QList<QPointer<SlowWorkOrder>> m_orders;
      //! When each order's running phase began, by a clock of status changes.
      QMap<const WorkOrder *, int> m_began;
      int m_clock = 0;
      int m_finished = 0;
      QString m_redoAhead;
  };

  //! Every text of those steps from one to the given length.
  QStringList sequences(const QString &steps, int length) {
    QStringList all;
    QStringList shorter{""};
    for (int i = 0; i < length; i++) {
      QStringList longer;
      for (const QString &start : shorter) {
        for (const QChar step : steps) longer << start + step;
      }
      all << longer;
      shorter = longer;
    }
    return all;
  }
}

// An order undone, or dropped from the stack by a new push, was still
// waited for: DUD (an order undone while its redo ran, then a new one), DDUD
// (one undone while it waited) and DFSUD (a save between an order and its
// undo) left the new order at "Wait for [D1]" for good, as "View File Names"
// was left at "Wait for [Rando...]"; in DDDUU the undone waiting orders kept
// their queued undo for good, so no save took them. In DUFRD an order redone
// while its undo ran was passed over, and the new order ran ahead of it. A
// phase that raised when its turn came went on into the event loop and never
// finished: in DDXD the third order waited for the failed second for good,
// and in DIXUU the first order's undo waited for the second's failed one.
TEST_F(WorkOrderTest, NoSequenceOfPushesUndosAndRedosLeavesAnOrderWaiting) {
  QThreadPool *pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  // Every held phase holds a pool thread; the phase to end must have one.
  pool->setMaxThreadCount(std::max(threads, 16));
  QStringList failures;
  // A failed phase is a project warning, which goes to standard error without a warning view.
  testing::internal::CaptureStderr();
  for (const QString &steps : sequences("DISURFX", 5)) {
    OrderSequence sequence(project());
    const QString failure = sequence.run(steps);
    if (!failure.isEmpty()) failures << steps + ": " + failure;
    if (failures.count() == 5) break;
  }
  testing::internal::GetCapturedStderr();
  pool->setMaxThreadCount(threads);
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}
