/*
 * Exercises a ControlNet as the owner and index of control points: look-up, deletion, counts,
 * copying, swapping, target radii and the signal that reports a change of structure. The helpers
 * allocate points on the heap, and a successful AddPoint hands them to the network; a test deletes
 * by hand just those that were refused or given back by take. Changes made through a point or
 * measure reach the network as well, so many tests attach a SignalCount once their setup is done
 * and then read how many signals an operation raised. The mutex tests use a second thread, since a
 * lock can be seen to block or not block only from outside the thread that holds it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QMutex>
#include <QString>

#include "Application.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The flag is set while the measure has no parent, so no network hears of it. The caller passes
  // the measure on to a point.
  ControlMeasure *measure(const QString &serial, bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetIgnored(ignored);
    return m;
  }

  // Points made with the default serials share the images A and B, and so the same graph nodes.
  // Until AddPoint accepts the point, the caller has to delete it.
  ControlPoint *point(const QString &id, const QStringList &serials = {"A", "B"}) {
    ControlPoint *p = new ControlPoint(id);
    for (const QString &serial : serials) {
      p->Add(measure(serial));
    }
    return p;
  }

  //! Counts the network's structure signals.
  struct SignalCount {
    // The connection has no receiver object, so the lambda runs directly inside the emitting call
    // and the count is up to date when that call returns. It holds this object's address: don't
    // copy or move a counter. Attach it after the setup, or the setup's AddPoint signals are
    // counted too.
    explicit SignalCount(ControlNet &net) {
      QObject::connect(&net, &ControlNet::networkStructureModified, [this] { ++count; });
    }
    int count = 0;
  };

  // Reads the ids from the points themselves, so that a test can hold them against the network's
  // own id list.
  QList<QString> idsOf(const QList<ControlPoint *> &points) {
    QList<QString> ids;
    for (const ControlPoint *p : points) ids.append(p->GetId());
    return ids;
  }
}

TEST(ControlNet, AFreshNetworkIsEmptyAndDatedNow) {
  // The construction lies between two clock readings, so its date is checked without knowing the
  // exact moment. The dates are compared as text.
  const QString before = Application::DateTime();
  const ControlNet net;
  const QString after = Application::DateTime();
  EXPECT_EQ(0, net.GetNumPoints());
  EXPECT_EQ(0, net.GetNumMeasures());
  EXPECT_TRUE(net.IsValid());
  EXPECT_GE(net.CreatedDate(), before);
  EXPECT_LE(net.CreatedDate(), after);
  EXPECT_EQ("", net.GetTarget());
  EXPECT_EQ("", net.GetNetworkId());
  EXPECT_TRUE(const_cast<ControlNet &>(net).GetTargetRadii().empty());
  EXPECT_TRUE(net.GetCubeSerials().isEmpty());
  EXPECT_EQ("", net.CubeGraphToString());
}

TEST(ControlNet, TheHeaderKeepsWhatItIsGiven) {
  ControlNet net;
  net.SetNetworkId("Id 1");
  net.SetUserName("someone");
  net.SetCreatedDate("yesterday");
  net.SetModifiedDate("today");
  net.SetDescription("A network");
  EXPECT_EQ("Id 1", net.GetNetworkId());
  EXPECT_EQ("someone", net.GetUserName());
  EXPECT_EQ("yesterday", net.CreatedDate());
  EXPECT_EQ("A network", net.Description());
}

TEST(ControlNet, PointsAreFoundByIdAndByPositionInTheOrderAdded) {
  ControlNet net;
  // The ids are added out of alphabetical order, so a network that sorted them would fail here.
  for (const char *id : {"P3", "P1", "P2"}) net.AddPoint(point(id));
  EXPECT_EQ(QList<QString>({"P3", "P1", "P2"}), net.GetPointIds());
  EXPECT_EQ(QList<QString>({"P3", "P1", "P2"}), idsOf(net.GetPoints()));
  EXPECT_EQ("P1", net.GetPoint(1)->GetId());
  EXPECT_EQ("P2", net[2]->GetId());
  EXPECT_EQ(net.GetPoint(0), net.GetPoint("P3"));
  EXPECT_EQ(net.GetPoint(0), net["P3"]);
  EXPECT_EQ(&net, net.GetPoint("P2")->Parent());
  EXPECT_TRUE(net.ContainsPoint("P1"));
  // Ids are case-sensitive.
  EXPECT_FALSE(net.ContainsPoint("p1"));

  const ControlNet &constant = net;
  EXPECT_EQ("P1", constant.GetPoint(1)->GetId());
  EXPECT_EQ("P1", constant["P1"]->GetId());

  // With three points the valid indexes run from 0 to 2; these two lie just outside each end.
  for (int index : {-1, 3}) {
    expectError([&] { net.GetPoint(index); }, IException::ProgrammerError,
                QString("Index [%1] out of range").arg(index));
    expectError([&] { net.DeletePoint(index); }, IException::ProgrammerError,
                QString("Index [%1] out of range").arg(index));
  }
  expectError([&] { net.GetPoint("P9"); }, IException::ProgrammerError,
              "The control network has no control points with an ID equal to [P9]");
  expectError([&] { constant["P9"]; }, IException::ProgrammerError,
              "The control network has no control points with an ID equal to [P9]");
}

TEST(ControlNet, AddingAndDeletingRefusesWhatCannotBeDone) {
  ControlNet net;
  net.AddPoint(point("P1"));
  // No other point uses image C. If the refusal came after the point had partly entered the
  // network, C would turn up among the serials.
  ControlPoint *duplicate = point("P1", {"C"});
  expectError([&] { net.AddPoint(duplicate); }, IException::ProgrammerError,
              "ControlPoint must have unique Id");
  EXPECT_EQ(nullptr, duplicate->Parent());
  EXPECT_EQ(1, net.GetNumPoints());
  EXPECT_FALSE(net.GetCubeSerials().contains("C"));
  // The network does hold a P1, but a different object. Deleting by pointer asks for this very
  // point, not for one with an equal id.
  expectError([&] { net.DeletePoint(duplicate); }, IException::UserError,
              "point [P1] does not exist in the network");
  // A refused point still belongs to the caller.
  delete duplicate;
  expectError([&] { net.AddPoint(nullptr); }, IException::ProgrammerError,
              "Null pointer passed to ControlNet::AddPoint!");
  expectError([&] { net.DeletePoint("P9"); }, IException::UserError,
              "point Id [P9] does not exist in the network");
  // The cast selects the pointer overload; a bare nullptr would not say which one is meant.
  expectError([&] { net.DeletePoint(static_cast<ControlPoint *>(nullptr)); },
              IException::ProgrammerError, "Null pointer passed to ControlNet::DeletePoint!");
  EXPECT_EQ(1, net.GetNumPoints());
}

TEST(ControlNet, DeletingAnswersWithTheLockAndSignalsUnlessThePointWasIgnored) {
  ControlNet net;
  for (const char *id : {"P1", "P2", "P3", "P4", "P5"}) net.AddPoint(point(id));
  net.GetPoint("P1")->SetEditLock(true);
  net.GetPoint("P2")->SetIgnored(true);
  SignalCount seen(net);

  // The answer 2 means that the lock kept the point in place, 1 that the point is gone.
  EXPECT_EQ(2, net.DeletePoint("P1"));
  EXPECT_EQ(0, seen.count);
  EXPECT_EQ(1, net.DeletePoint("P2"));
  EXPECT_EQ(0, seen.count);
  EXPECT_EQ(1, net.DeletePoint(net.GetPoint("P4")));
  EXPECT_EQ(1, seen.count);
  // P1, P3 and P5 are left at this moment, so index 1 is P3. Positions close up after each
  // deletion.
  EXPECT_EQ(1, net.DeletePoint(1));
  EXPECT_EQ(2, seen.count);
  EXPECT_EQ(QList<QString>({"P1", "P5"}), net.GetPointIds());
  EXPECT_EQ("P5", net.GetPoint(1)->GetId());
}

TEST(ControlNet, CountsOverPointsAndMeasures) {
  ControlNet net;
  ControlPoint *p1 = point("P1", {"A", "B", "C"});
  p1->GetMeasure("C")->SetIgnored(true);
  p1->GetMeasure("B")->SetEditLock(true);
  net.AddPoint(p1);
  ControlPoint *p2 = point("P2", {"A", "B"});
  p2->GetMeasure("B")->SetIgnored(true);
  p2->SetIgnored(true);
  net.AddPoint(p2);
  ControlPoint *p3 = point("P3", {"B", "C"});
  p3->SetEditLock(true);
  net.AddPoint(p3);

  // P1 and P3 are valid, and the measures number 3 + 2 + 2 = 7. The valid ones are A and B of P1
  // and both of P3, which makes 4; A of the ignored P2 counts neither as valid nor as ignored. Two
  // measures are ignored, C of P1 and B of P2. Locking the point P3 adds one locked measure to the
  // one set on P1, not one for each of its two.
  EXPECT_EQ(3, net.GetNumPoints());
  EXPECT_EQ(2, net.GetNumValidPoints());
  EXPECT_EQ(7, net.GetNumMeasures());
  EXPECT_EQ(4, net.GetNumValidMeasures());
  EXPECT_EQ(2, net.GetNumIgnoredMeasures());
  EXPECT_EQ(1, net.GetNumEditLockPoints());
  EXPECT_EQ(2, net.GetNumEditLockMeasures());

  // Point and measure carry separate rejection marks, and a single call on the network clears
  // both.
  p1->SetRejected(true);
  p1->GetMeasure("A")->SetRejected(true);
  net.ClearTrueupRejected();
  EXPECT_FALSE(p1->IsRejected());
  EXPECT_FALSE(p1->GetMeasure("A")->IsRejected());
}

TEST(ControlNet, ARenamedPointKeepsItsPlace) {
  ControlNet net;
  for (const char *id : {"P1", "P2", "P3"}) net.AddPoint(point(id));
  SignalCount seen(net);
  // As with deletion, 1 reports success and 2 a lock that prevented the change.
  EXPECT_EQ(1, net.GetPoint(1)->SetId("Q2"));
  EXPECT_EQ(QList<QString>({"P1", "Q2", "P3"}), net.GetPointIds());
  EXPECT_EQ("Q2", net.GetPoint(1)->GetId());
  EXPECT_EQ(net.GetPoint(1), net.GetPoint("Q2"));
  EXPECT_FALSE(net.ContainsPoint("P2"));
  net.GetPoint("Q2")->SetEditLock(true);
  EXPECT_EQ(2, net.GetPoint("Q2")->SetId("R2"));
  EXPECT_EQ(0, seen.count);
  // Removing the point in front shows that positions and ids still agree after the rename: Q2
  // moves from index 1 to 0.
  EXPECT_EQ(1, net.DeletePoint("P1"));
  EXPECT_EQ("Q2", net.GetPoint(0)->GetId());
}

TEST(ControlNet, TakeHandsThePointsOverOnce) {
  // The list lives outside the block, so the points are examined after their network has been
  // destroyed, which must not take them along.
  QList<ControlPoint *> taken;
  {
    ControlNet net;
    for (const char *id : {"P2", "P1"}) net.AddPoint(point(id));
    SignalCount seen(net);
    taken = net.take();
    EXPECT_EQ(0, seen.count);
    EXPECT_EQ(0, net.GetNumPoints());
    EXPECT_TRUE(net.GetCubeSerials().isEmpty());
    expectError([&] { net.take(); }, IException::ProgrammerError,
                "Ownership has already been taken");
  }
  EXPECT_EQ(QList<QString>({"P2", "P1"}), idsOf(taken));
  for (ControlPoint *p : taken) {
    // The points come back detached: no parent network, and no graph node behind their measures.
    // Their measures stay with them, and the caller now deletes the points.
    EXPECT_EQ(nullptr, p->Parent());
    EXPECT_EQ(nullptr, p->GetMeasure(0)->ControlSN());
    EXPECT_EQ(2, p->GetNumMeasures());
    delete p;
  }
}

TEST(ControlNet, CopiesHaveTheirOwnPointsAndNoMutex) {
  ControlNet net;
  net.SetTarget("Mars");
  net.SetNetworkId("Id");
  net.SetDescription("Description");
  for (const char *id : {"P2", "P1"}) net.AddPoint(point(id));
  // There is no camera at this address. The test compares the pointer and nothing else, so a copy
  // has to carry it over without following it.
  Camera *camera = reinterpret_cast<Camera *>(0x1000);
  net.GetPoint("P1")->GetMeasure("A")->SetCamera(camera);
  QMutex mutex;
  net.SetMutex(&mutex);

  ControlNet copy(net);
  EXPECT_EQ(QList<QString>({"P2", "P1"}), copy.GetPointIds());
  // Equal contents in a different object: the points are duplicated, not shared.
  EXPECT_NE(net.GetPoint("P1"), copy.GetPoint("P1"));
  EXPECT_EQ(&copy, copy.GetPoint("P1")->Parent());
  EXPECT_TRUE(*net.GetPoint("P1") == *copy.GetPoint("P1"));
  EXPECT_EQ(camera, copy.GetPoint("P1")->GetMeasure("A")->Camera());
  EXPECT_EQ("Mars", copy.GetTarget());
  EXPECT_EQ(3u, copy.GetTargetRadii().size());
  EXPECT_EQ("Id", copy.GetNetworkId());
  EXPECT_EQ(net.CreatedDate(), copy.CreatedDate());
  EXPECT_EQ(net.CubeGraphToString(), copy.CubeGraphToString());
  copy.GetPoint("P1")->SetId("Changed");
  EXPECT_TRUE(net.ContainsPoint("P1"));

  ControlNet assigned;
  assigned.AddPoint(point("Old"));
  // Unlike the copy, this network has registered the mutex itself, so the assignment has to drop
  // that registration for the last part of the test to get through.
  assigned.SetMutex(&mutex);
  SignalCount seen(assigned);
  // Replacing the old point with copies of two others changes the structure, yet no signal is
  // sent.
  assigned = net;
  EXPECT_EQ(0, seen.count);
  EXPECT_EQ(QList<QString>({"P2", "P1"}), assigned.GetPointIds());
  EXPECT_EQ(&assigned, assigned.GetPoint("P2")->Parent());
  EXPECT_EQ("Description", assigned.Description());

  // Neither the copy nor the assigned network waits for the mutex another thread holds.
  std::mutex gate;
  std::condition_variable changed;
  bool held = false, release = false;
  // The thread takes the QMutex, reports this through held and keeps the lock until release is
  // set. If either SetTarget below waited for that mutex, release would never be set and the test
  // would hang instead of failing an expectation.
  std::thread holder([&] {
    mutex.lock();
    std::unique_lock<std::mutex> lock(gate);
    held = true;
    changed.notify_all();
    // The wait gives up gate while it sleeps, which lets the main thread read held and later set
    // release. The predicate covers spurious wake-ups and a release that was set before the wait
    // began.
    changed.wait(lock, [&] { return release; });
    mutex.unlock();
  });
  {
    std::unique_lock<std::mutex> lock(gate);
    changed.wait(lock, [&] { return held; });
  }
  copy.SetTarget("");
  assigned.SetTarget("");
  {
    std::lock_guard<std::mutex> lock(gate);
    release = true;
  }
  changed.notify_all();
  // The thread uses local variables of this test, so it has to end before they go out of scope.
  holder.join();
  EXPECT_EQ("", copy.GetTarget());
}

TEST(ControlNet, SwapExchangesEverythingButOwnershipAndSignalsNothing) {
  ControlNet first, second;
  first.AddPoint(point("P1"));
  first.SetNetworkId("First");
  second.AddPoint(point("Q1", {"C", "D"}));
  second.AddPoint(point("Q2", {"C", "E"}));
  // An empty target still yields three radii, so the swap has something to move: first ends up
  // with three and second with none.
  second.SetTarget("");
  SignalCount firstSeen(first), secondSeen(second);
  first.swap(second);
  EXPECT_EQ(0, firstSeen.count + secondSeen.count);
  EXPECT_EQ(QList<QString>({"Q1", "Q2"}), first.GetPointIds());
  EXPECT_EQ(&first, first.GetPoint("Q2")->Parent());
  EXPECT_EQ(&second, second.GetPoint("P1")->Parent());
  EXPECT_EQ("First", second.GetNetworkId());
  EXPECT_EQ(3u, first.GetTargetRadii().size());
  EXPECT_TRUE(second.GetTargetRadii().empty());
  // Q1 and Q2 share image C, which leaves C, D and E.
  EXPECT_EQ(3, first.GetCubeSerials().size());
  // Deleting by id on both sides shows that the index and the graph moved along with the points.
  EXPECT_EQ(1, first.DeletePoint("Q1"));
  EXPECT_EQ(1, second.DeletePoint("P1"));
}

TEST(ControlNet, ClearEmptiesThePointsAndTheGraphButKeepsTheHeader) {
  ControlNet net;
  net.SetNetworkId("Id");
  net.AddPoint(point("P1"));
  SignalCount seen(net);
  net.clear();
  EXPECT_EQ(0, seen.count);
  EXPECT_EQ(0, net.GetNumPoints());
  EXPECT_TRUE(net.GetPointIds().isEmpty());
  EXPECT_TRUE(net.GetCubeSerials().isEmpty());
  EXPECT_EQ("Id", net.GetNetworkId());
  // The same id is accepted again, so clear has also freed the ids.
  net.AddPoint(point("P1"));
  EXPECT_EQ(1, net.GetNumPoints());
}

// Who signals a change of structure, and how often.
TEST(ControlNet, StructureSignalsComeExactlyFromTheChangesOfShape) {
  // Each case runs once on a fresh network. P1 has valid measures on A and B and an ignored one on
  // Quiet; the point Ignored has measures on A and B.
  const struct {
    const char *name;
    std::function<void(ControlNet &)> change;
    int expected;
  } cases[] = {
      {"AddPoint", [](ControlNet &n) { n.AddPoint(point("New", {"A", "B", "C"})); }, 1},
      {"AddPoint of an ignored point",
       [](ControlNet &n) {
         // The flag is set before the network knows the point, so the one signal comes from
         // AddPoint. Being ignored silences a deletion, but not an addition.
         ControlPoint *p = point("New");
         p->SetIgnored(true);
         n.AddPoint(p);
       },
       1},
      {"DeletePoint", [](ControlNet &n) { n.DeletePoint("P1"); }, 1},
      {"DeletePoint of an ignored point", [](ControlNet &n) { n.DeletePoint("Ignored"); }, 0},
      {"DeletePoint of a locked point",
       [](ControlNet &n) {
         // Setting the lock raises no signal, and the refused deletion changes nothing that could
         // raise one.
         n.GetPoint("P1")->SetEditLock(true);
         n.DeletePoint("P1");
       },
       0},
      {"point Add", [](ControlNet &n) { n.GetPoint("P1")->Add(measure("C")); }, 1},
      {"point Add to an ignored point", [](ControlNet &n) { n.GetPoint("Ignored")->Add(measure("C")); },
       1},
      {"point Delete", [](ControlNet &n) { n.GetPoint("P1")->Delete("B"); }, 1},
      {"point Delete of an ignored measure",
       [](ControlNet &n) { n.GetPoint("P1")->Delete("Quiet"); }, 0},
      {"point Delete in an ignored point", [](ControlNet &n) { n.GetPoint("Ignored")->Delete("B"); },
       0},
      {"point SetIgnored", [](ControlNet &n) { n.GetPoint("P1")->SetIgnored(true); }, 1},
      {"point SetIgnored unchanged", [](ControlNet &n) { n.GetPoint("P1")->SetIgnored(false); }, 0},
      {"point SetIgnored back", [](ControlNet &n) { n.GetPoint("Ignored")->SetIgnored(false); }, 1},
      {"measure SetIgnored", [](ControlNet &n) { n.GetPoint("P1")->GetMeasure("A")->SetIgnored(true); },
       1},
      {"measure SetIgnored back",
       [](ControlNet &n) { n.GetPoint("P1")->GetMeasure("Quiet")->SetIgnored(false); }, 1},
      {"measure SetIgnored in an ignored point",
       [](ControlNet &n) { n.GetPoint("Ignored")->GetMeasure("A")->SetIgnored(true); }, 0},
      {"DeleteMeasuresWithId", [](ControlNet &n) { n.DeleteMeasuresWithId("A"); }, 1},
      {"SetId", [](ControlNet &n) { n.GetPoint("P1")->SetId("Renamed"); }, 0},
      {"header and target",
       [](ControlNet &n) {
         n.SetNetworkId("x");
         n.SetDescription("x");
         n.SetTarget("");
         n.GetNumValidMeasures();
       },
       0},
      {"clear", [](ControlNet &n) { n.clear(); }, 0},
      {"take",
       [](ControlNet &n) {
         // Once taken, the points have no parent, so deleting them no longer reaches the network.
         for (ControlPoint *p : n.take()) delete p;
       },
       0},
      {"swap",
       [](ControlNet &n) {
         // After the swap other holds the points, and it is destroyed at the end of the lambda,
         // still without a signal from n.
         ControlNet other;
         n.swap(other);
       },
       0},
      {"assignment", [](ControlNet &n) { n = ControlNet(); }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet net;
    ControlPoint *p1 = point("P1", {"A", "B"});
    p1->Add(measure("Quiet", true));
    net.AddPoint(p1);
    // Both points have a measure on A, yet DeleteMeasuresWithId("A") is expected to signal once:
    // losing a measure counts for P1, but not for an ignored point.
    ControlPoint *ignored = point("Ignored", {"A", "B"});
    ignored->SetIgnored(true);
    net.AddPoint(ignored);
    // Attached last, because each AddPoint above sends a signal of its own.
    SignalCount seen(net);
    c.change(net);
    EXPECT_EQ(c.expected, seen.count);
  }
}

TEST(ControlNet, TheSignalOfANewPointFollowsItsMeasuresIntoTheGraph) {
  ControlNet net;
  // A value of -1 at the end would mean that no signal came at all, as distinct from a signal that
  // found an empty graph.
  int measuresSeen = -1;
  QObject::connect(&net, &ControlNet::networkStructureModified, [&] {
    measuresSeen = 0;
    for (ControlCubeGraphNode *node : net.GetCubeGraphNodes()) measuresSeen += node->getMeasureCount();
  });
  net.AddPoint(point("P1", {"A", "B", "C"}));
  // The slot reads the graph during the signal. One measure on each of A, B and C gives 3; a
  // signal sent before the measures were in place would find fewer.
  EXPECT_EQ(3, measuresSeen);
}

TEST(ControlNet, TheTargetGivesThreeRadii) {
  ControlNet net;
  EXPECT_TRUE(net.GetTargetRadii().empty());
  // An empty name is still a target: it gives three invalid distances, whereas a network without a
  // target gives an empty list.
  net.SetTarget("");
  ASSERT_EQ(3u, net.GetTargetRadii().size());
  for (const Distance &radius : net.GetTargetRadii()) EXPECT_FALSE(radius.isValid());

  net.SetTarget("Mars");
  EXPECT_EQ("Mars", net.GetTarget());
  const std::vector<Distance> radii = net.GetTargetRadii();
  ASSERT_EQ(3u, radii.size());
  // Mars is modelled with two equal equatorial radii followed by the shorter polar one.
  EXPECT_EQ(3396190.0, radii[0].meters());
  EXPECT_EQ(3396190.0, radii[1].meters());
  EXPECT_EQ(3376200.0, radii[2].meters());

  EXPECT_THROW(net.SetTarget("Planet Nine"), IException);
  // The name is stored even though its look-up throws, and the radii of the previous target are
  // gone, so name and radii can't contradict each other.
  EXPECT_EQ("Planet Nine", net.GetTarget());
  EXPECT_TRUE(net.GetTargetRadii().empty());
}

TEST(ControlNet, SetTargetWaitsForTheRegisteredMutex) {
  ControlNet net;
  QMutex mutex;
  net.SetMutex(&mutex);
  mutex.lock();
  // Both threads touch these flags without a lock, hence atomics.
  std::atomic<bool> started{false}, finished{false};
  std::thread reader([&] {
    started = true;
    net.SetTarget("Mars");
    finished = true;
  });
  while (!started) std::this_thread::yield();
  // A SetTarget that ignored the mutex would get time to finish in this loop. One that waits can't
  // finish, however the threads are scheduled, so the check below doesn't fail through bad timing.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(finished);
  mutex.unlock();
  reader.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(3u, net.GetTargetRadii().size());

  // A failed look-up lets the mutex go as well.
  EXPECT_THROW(net.SetTarget("Planet Nine"), IException);
  // A QMutex is not recursive by default, so tryLock succeeds only if SetTarget released it while
  // throwing.
  EXPECT_TRUE(mutex.tryLock());
  mutex.unlock();
  // The mutex is declared after the network and therefore destroyed before it; unregistering
  // leaves the network no dangling pointer.
  net.SetMutex(nullptr);
}
