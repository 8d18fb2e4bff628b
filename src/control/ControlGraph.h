#ifndef ControlGraph_h
#define ControlGraph_h

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include "GroupedStatistics.h"

namespace Tavi {
  class ControlNet;

  /**
   * A snapshot of a control network as a graph of images, taken once at
   * construction: two images are joined when a point that is not ignored
   * has measures in both. It tells whether the network ties all its images
   * together and, where it does not, which images each island holds; and it
   * keeps, per image, statistics of the data values of the measures in it.
   * Later changes of the network are not followed.
   *
   * Images are numbered (cube indexes) in the order their serial numbers
   * are first met, point by point in the network's order. Every numbered
   * image has a graph entry, with no adjacent images where none of its
   * points joins it to another, so such an image is an island of its own.
   * The graph holds the network by a plain pointer and owns everything
   * else; copies share the network and copy the rest.
   */
  class ControlGraph {
    public:
      //! The connections of one image: per adjacent image, the (point, measure) pairs that join them.
      class AdjacentCubeList {
        public:
          AdjacentCubeList();
          AdjacentCubeList(const int &cubeIndex, const int &pointIndex, const int &measureIndex);

          void AddConnection(const int &cubeIndex, const int &pointIndex, const int &measureIndex);
          //! Ascending, each once.
          QVector<int> GetAdjacentCubes() const;

        private:
          QMap<int, QVector<QPair<int, int>>> connections;
      };

      explicit ControlGraph(ControlNet *someControlNet);

      bool IsConnected() const;
      int GetIslandCount() const;
      //! The serial numbers of an island's images, by ascending cube index.
      QVector<QString> GetCubesOnIsland(const int &island) const;
      QVector<QString> GetCubeList() const;
      const GroupedStatistics &GetMeasureStats(const QString &serialNumber) const;

    private:
      void HashCubesAndPopulateGraph();
      void CalculateIslands();

      ControlNet *cnet;
      QHash<QString, int> cubeIdToIndexHash;
      QHash<int, QString> cubeIndexToIdHash;
      //! By cube index: the cube's connections and the statistics of its measures.
      QVector<QPair<AdjacentCubeList, GroupedStatistics>> graph;
      bool connected;
      QVector<QVector<int>> islands;
  };
}

#endif
