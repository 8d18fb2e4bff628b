// Speed of a control network's image graph.
//
// 1. Networks of 10^3, 10^4 and 10^5 points of 10 measures each (10^4 to
//    10^6 measures) over 10^4 images, each point in 10 distinct images drawn
//    at random, added through AddPoint (the points and measures are made
//    outside the clock): nanoseconds and heap bytes per measure, beside the
//    same graph (the measures of every image by point, and for every pair
//    of images the points that join them) built as plain std::unordered_map
//    adjacency lists. The time per measure must stay flat from 10^4 to 10^6
//    measures and within 10 times the plain graph's. The network makes the
//    joins between images when its graph is first read: that first reading
//    (GetCubeGraphNodes) is timed on its own, and the two together are the
//    graph's whole cost. Times are the least of three runs; bytes are the
//    heap in use after the first reading less before the points were added.
// 2. Two images sharing 12,500 to 100,000 points, the points then deleted by
//    pointer in random order: nanoseconds per point for adding and for
//    deleting, beside the plain path of the joining points in a QList
//    (append unless present, remove where it stands), which is quadratic.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include <QList>
#include <QString>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"

using namespace Tavi;

namespace {
  const int Images = 10000;
  const int MeasuresPerPoint = 10;

  using Clock = std::chrono::steady_clock;

  double seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
  }

  //! Bytes the heap has handed out and not had back.
  size_t heapInUse() {
    return mallinfo2().uordblks;
  }

  //! The images of every point, the same for the network and its plain peer.
  std::vector<std::vector<int>> imagesOfPoints(int points) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> image(0, Images - 1);
    std::vector<std::vector<int>> result(points);
    for (std::vector<int> &images : result) {
      while (static_cast<int>(images.size()) < MeasuresPerPoint) {
        const int candidate = image(random);
        if (std::find(images.begin(), images.end(), candidate) == images.end()) {
          images.push_back(candidate);
        }
      }
    }
    return result;
  }

  QString serialOf(int image) {
    return QString("TESTSAT/FRAMER/%1").arg(image, 6, 10, QChar('0'));
  }

  struct PeerNode {
    std::unordered_map<int, int> measures;
    std::unordered_map<int, std::vector<int>> connections;
  };

  //! Seconds to add freshly made points to an empty network, the least of three runs.
  struct NetworkRun {
    double seconds = 1e300;
    double firstReading = 1e300;
    double whole = 1e300;
    size_t pointBytes = 0;
    size_t graphBytes = 0;
    int edges = 0;
  };

  NetworkRun runNetwork(const std::vector<std::vector<int>> &images,
                        const std::vector<QString> &serials) {
    NetworkRun run;
    for (int repeat = 0; repeat < 3; ++repeat) {
      const size_t before = heapInUse();
      ControlNet *net = new ControlNet;
      std::vector<ControlPoint *> prepared;
      prepared.reserve(images.size());
      for (size_t p = 0; p < images.size(); ++p) {
        ControlPoint *point = new ControlPoint(QString("P%1").arg(p));
        for (int image : images[p]) {
          ControlMeasure *measure = new ControlMeasure;
          measure->SetCubeSerialNumber(serials[image]);
          measure->SetCoordinate(100.0, 200.0);
          point->Add(measure);
        }
        prepared.push_back(point);
      }
      const size_t made = heapInUse();
      const Clock::time_point start = Clock::now();
      for (ControlPoint *point : prepared) net->AddPoint(point);
      const Clock::time_point added = Clock::now();
      net->GetCubeGraphNodes();
      const Clock::time_point read = Clock::now();
      const size_t after = heapInUse();
      run.seconds = std::min(run.seconds, seconds(start, added));
      run.firstReading = std::min(run.firstReading, seconds(added, read));
      run.whole = std::min(run.whole, seconds(start, read));
      run.pointBytes = made - before;
      run.graphBytes = after - made;
      run.edges = net->getEdgeCount();
      delete net;
    }
    return run;
  }

  //! The same graph as plain adjacency lists, the least of three runs.
  NetworkRun runPeer(const std::vector<std::vector<int>> &images) {
    NetworkRun run;
    for (int repeat = 0; repeat < 3; ++repeat) {
      const size_t before = heapInUse();
      const Clock::time_point start = Clock::now();
      std::unordered_map<int, PeerNode> graph;
      int measureIndex = 0;
      for (size_t p = 0; p < images.size(); ++p) {
        const std::vector<int> &own = images[p];
        for (int a : own) graph[a].measures[p] = measureIndex++;
        for (int a : own) {
          PeerNode &node = graph[a];
          for (int b : own) {
            if (a != b) node.connections[b].push_back(p);
          }
        }
      }
      const Clock::time_point end = Clock::now();
      run.graphBytes = heapInUse() - before;
      run.seconds = std::min(run.seconds, seconds(start, end));
      run.edges = 0;
      for (const auto &node : graph) run.edges += node.second.connections.size();
    }
    return run;
  }

  //! Prints the figures of one size; returns AddPoint's nanoseconds per measure.
  double addPoints(int points) {
    const std::vector<std::vector<int>> images = imagesOfPoints(points);
    const int measures = points * MeasuresPerPoint;
    std::vector<QString> serials;
    for (int i = 0; i < Images; ++i) serials.push_back(serialOf(i));

    const NetworkRun ours = runNetwork(images, serials);
    const NetworkRun peer = runPeer(images);
    const double oursNs = 1e9 * ours.seconds / measures;
    const double wholeNs = 1e9 * ours.whole / measures;
    const double peerNs = 1e9 * peer.seconds / measures;
    std::printf("AddPoint %7d measures %6d points: %7.1f ns/measure, first reading %6.1f, "
                "with it %7.1f | graph %5.0f B/measure, points and measures %4.0f B/measure | "
                "plain graph %7.1f ns/measure, %5.0f B/measure | ratio %4.1f | directed edges "
                "%d = %d\n",
                measures, points, oursNs, 1e9 * ours.firstReading / measures, wholeNs,
                double(ours.graphBytes) / measures, double(ours.pointBytes) / measures, peerNs,
                double(peer.graphBytes) / measures, wholeNs / peerNs, ours.edges, peer.edges);
    return oursNs;
  }

  struct SharedRun {
    double adding = 1e300, deleting = 1e300;
    int joined = 0, left = 0;
  };

  SharedRun runShared(int points) {
    SharedRun run;
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::mt19937 random(5 + repeat);
      ControlNet net;
      std::vector<ControlPoint *> all;
      for (int p = 0; p < points; ++p) {
        ControlPoint *point = new ControlPoint(QString("P%1").arg(p));
        for (const char *serial : {"A", "B"}) {
          ControlMeasure *measure = new ControlMeasure;
          measure->SetCubeSerialNumber(serial);
          point->Add(measure);
        }
        all.push_back(point);
      }
      Clock::time_point start = Clock::now();
      for (ControlPoint *point : all) net.AddPoint(point);
      run.adding = std::min(run.adding, seconds(start, Clock::now()));
      run.joined = net.getGraphNode("A")->getConnectingPoints(net.getGraphNode("B")).size();
      std::shuffle(all.begin(), all.end(), random);
      start = Clock::now();
      for (ControlPoint *point : all) net.DeletePoint(point);
      run.deleting = std::min(run.deleting, seconds(start, Clock::now()));
      run.left = net.GetNumPoints();
    }
    return run;
  }

  //! The plain path: one list of joining points per direction, searched and shrunk in place.
  SharedRun runPlainLists(int points) {
    SharedRun run;
    std::mt19937 random(5);
    std::vector<int> order(points);
    for (int p = 0; p < points; ++p) order[p] = p;
    std::shuffle(order.begin(), order.end(), random);
    QList<int> ab, ba;
    Clock::time_point start = Clock::now();
    for (int p = 0; p < points; ++p) {
      if (!ab.contains(p)) ab.append(p);
      if (!ba.contains(p)) ba.append(p);
    }
    run.adding = seconds(start, Clock::now());
    start = Clock::now();
    for (int p : order) {
      ab.removeOne(p);
      ba.removeOne(p);
    }
    run.deleting = seconds(start, Clock::now());
    return run;
  }

  void sharedImages(int points) {
    const SharedRun ours = runShared(points);
    const SharedRun plain = runPlainLists(points);
    std::printf("Two images sharing %6d points (%d joined): add %6.1f ns/point, delete by "
                "pointer %6.1f ns/point, %d left | plain lists: add %8.1f ns/point, delete "
                "%8.1f ns/point\n",
                points, ours.joined, 1e9 * ours.adding / points, 1e9 * ours.deleting / points,
                ours.left, 1e9 * plain.adding / points, 1e9 * plain.deleting / points);
  }
}

//! "add" or "shared" runs one part only; "add" with a count adds that many points only.
int main(int argc, char **argv) {
  const QString part = argc > 1 ? argv[1] : "";
  if (part == "add" && argc > 2) {
    addPoints(QString(argv[2]).toInt());
    return 0;
  }
  if (part != "shared") {
    const double smallest = addPoints(1000);
    addPoints(10000);
    const double largest = addPoints(100000);
    std::printf("AddPoint per measure at 10^6 measures against 10^4: %.2f times\n",
                largest / smallest);
  }
  if (part != "add") {
    for (int points : {12500, 25000, 50000, 100000}) sharedImages(points);
  }
  return 0;
}
