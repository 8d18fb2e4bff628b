/*
 * Builds a graph of the cubes in a control network, in which two cubes are joined when a point
 * that is not ignored has measures on both. The constructor does all the work in a fixed order: it
 * numbers the cubes and fills the graph, then finds the islands, then derives connected from them.
 * Cube indexes tie everything together, as the graph, the islands and both hashes use the same
 * numbering. The query methods only read these results, so they describe the network as it was at
 * construction.
 */
#include "ControlGraph.h"

#include <algorithm>

#include <QQueue>
#include <QStringList>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "IException.h"
#include "IString.h"

namespace Tavi {
  ControlGraph::AdjacentCubeList::AdjacentCubeList() {
  }


  ControlGraph::AdjacentCubeList::AdjacentCubeList(const int &cubeIndex, const int &pointIndex,
                                                   const int &measureIndex) {
    AddConnection(cubeIndex, pointIndex, measureIndex);
  }


  void ControlGraph::AdjacentCubeList::AddConnection(const int &cubeIndex, const int &pointIndex,
                                                     const int &measureIndex) {
    // One list is kept per adjacent cube, with a pair for each joining measure. The measure index
    // is that of the measure on the adjacent cube, not on the cube that owns this list.
    connections[cubeIndex].append(qMakePair(pointIndex, measureIndex));
  }


  QVector<int> ControlGraph::AdjacentCubeList::GetAdjacentCubes() const {
    const QList<int> cubes = connections.keys();
    return QVector<int>(cubes.begin(), cubes.end());
  }


  ControlGraph::ControlGraph(ControlNet *someControlNet) : cnet(someControlNet), connected(false) {
    // A rough guess of one cube per five points, so 1000 points reserve room for 200 cubes; the
    // hashes still grow if there are more.
    const int room = std::max(1, cnet->GetNumPoints() / 5);
    cubeIdToIndexHash.reserve(room);
    cubeIndexToIdHash.reserve(room);
    HashCubesAndPopulateGraph();
    CalculateIslands();
    connected = islands.isEmpty();
  }


  /**
   * A measure's data values count for its image once the first point
   * joining the image to another has been met; so a single-measure point
   * met before that adds nothing. Every cube gets its entry with its index,
   * empty until a point joins it.
   */
  void ControlGraph::HashCubesAndPopulateGraph() {
    // By cube index, whether a point has joined the cube to another yet.
    std::vector<char> entered;
    // Returns the cube's index, giving a new cube the next free one. Both hashes, entered and
    // graph must grow together here, because the index is also the position in entered and graph.
    auto indexOf = [this, &entered](const QString &serialNumber) {
      auto known = cubeIdToIndexHash.constFind(serialNumber);
      if (known != cubeIdToIndexHash.constEnd()) {
        return known.value();
      }
      const int index = static_cast<int>(entered.size());
      cubeIdToIndexHash.insert(serialNumber, index);
      cubeIndexToIdHash.insert(index, serialNumber);
      entered.push_back(0);
      graph.append(qMakePair(AdjacentCubeList(), GroupedStatistics()));
      return index;
    };

    const QStringList dataNames = ControlMeasure::GetMeasureDataNames();
    for (int i = 0; i < cnet->GetNumPoints(); i++) {
      const ControlPoint *point = cnet->GetPoint(i);
      // A cube seen only in ignored points gets no index, so GetMeasureStats throws for it.
      if (point->IsIgnored()) continue;

      for (int m = 0; m < point->GetNumMeasures(); m++) {
        const ControlMeasure *measure = point->GetMeasure(m);
        const int cube = indexOf(measure->GetCubeSerialNumber());

        for (int k = 0; k < point->GetNumMeasures(); k++) {
          if (k == m) continue;
          // Looked up before graph is indexed, because indexOf may append to graph and a reference
          // taken earlier could then dangle.
          const int adjacent = indexOf(point->GetMeasure(k)->GetCubeSerialNumber());
          graph[cube].first.AddConnection(adjacent, i, k);
          entered[cube] = 1;
        }

        // If cube A has a lone measure in point 0, shares point 1 with B and has a lone measure in
        // point 2, its statistics take in points 1 and 2 but not 0.
        if (entered[cube]) {
          for (const QString &name : dataNames) {
            graph[cube].second.AddStatistic(name, measure->GetMeasureData(name));
          }
        }
      }
    }
  }


  // Islands are numbered by their smallest cube index and list their cubes
  // ascending; each cube is visited once.
  void ControlGraph::CalculateIslands() {
    islands.clear();
    const int cubes = graph.size();
    std::vector<char> visited(cubes, 0);
    int start = 0;
    while (true) {
      while (start < cubes && visited[start]) start++;
      if (start == cubes) break;

      QVector<int> island;
      QQueue<int> queue;
      visited[start] = 1;
      queue.enqueue(start);
      while (!queue.isEmpty()) {
        const int cube = queue.dequeue();
        island.append(cube);
        for (const int adjacent : graph.at(cube).first.GetAdjacentCubes()) {
          if (!visited[adjacent]) {
            // Marked when queued rather than when taken out, so a cube reached from several
            // neighbours is queued once. Each pair of measures was entered in both directions, so
            // the walk reaches the whole island from any of its cubes.
            visited[adjacent] = 1;
            queue.enqueue(adjacent);
          }
        }
      }
      // The walk lists cubes by distance from the start, which need not be ascending.
      std::sort(island.begin(), island.end());
      islands.append(island);
    }

    // A single island means that the graph is connected, and is stored as none. GetIslandCount
    // therefore gives 0 for a connected or empty graph, and otherwise at least 2.
    if (islands.size() == 1) {
      islands.clear();
    }
  }


  bool ControlGraph::IsConnected() const {
    return connected;
  }


  int ControlGraph::GetIslandCount() const {
    return islands.size();
  }


  QVector<QString> ControlGraph::GetCubesOnIsland(const int &island) const {
    if (connected) {
      throw IException(IException::ProgrammerError,
                       "\n\nGetCubesOnIsland called on connected graph with no islands!!!\n\n",
                       TAVI_FILEINFO);
    }
    if (island < 0 || island >= islands.size()) {
      throw IException(IException::ProgrammerError,
                       "\n\nA list of cubes was requested from island " + toString(island) +
                           "\nbut that island does not exist!!!\n\nThere are " +
                           toString(static_cast<int>(islands.size())) +
                           " islands numbered from 0 to " +
                           toString(static_cast<int>(islands.size()) - 1) + "\n\n",
                       TAVI_FILEINFO);
    }

    QVector<QString> serials;
    serials.reserve(islands[island].size());
    for (const int cube : islands[island]) {
      serials.append(cubeIndexToIdHash.value(cube));
    }
    return serials;
  }


  // The serial numbers come in the hash's order, not by cube index.
  QVector<QString> ControlGraph::GetCubeList() const {
    const QList<QString> serials = cubeIdToIndexHash.keys();
    return QVector<QString>(serials.begin(), serials.end());
  }


  // The reference points into the graph and is valid only as long as this object. A cube that no
  // point joins to another has an entry with no statistics, which is not an error.
  const GroupedStatistics &ControlGraph::GetMeasureStats(const QString &serialNumber) const {
    const auto cube = cubeIdToIndexHash.constFind(serialNumber);
    if (cube == cubeIdToIndexHash.constEnd()) {
      throw IException(IException::ProgrammerError,
                       "Cube Serial Number [" + serialNumber + "] not found in the control graph",
                       TAVI_FILEINFO);
    }
    return graph[cube.value()].second;
  }
}
