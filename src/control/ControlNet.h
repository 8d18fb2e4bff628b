#ifndef ControlNet_h
#define ControlNet_h

#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "Distance.h"
#include "GraphNodeIndex.h"
#include "InsertionOrderedSet.h"
#include "PointIdIndex.h"

class QMutex;

namespace Tavi {
  class Camera;
  class ControlCubeGraphNode;
  class ControlMeasure;
  class ControlPoint;
  class GraphBacklog;
  class Progress;
  class SerialNumberList;

  /**
   * The in-memory control network: ground points, each with its
   * measurements in images, and a header (id, target, user, dates,
   * description). Points are found by id and by position in the order they
   * were added, which is also the order in which they are written.
   *
   * Beside its points the network keeps the graph of the images its
   * measures lie in: a node per image serial number, and between two images
   * the points that join them (a point that is not ignored, with measures
   * that are not ignored in both). Points and measures call the network's
   * four measure hooks whenever a measure is added, deleted, ignored or
   * unignored, so the graph follows every change; the signal
   * networkStructureModified() follows each such change.
   *
   * A point entered whole (AddPoint) makes the nodes of its images and
   * links its measures to them at once, but the measures' entries in the
   * nodes and the joins between its images are noted in a backlog
   * (GraphBacklog) and made, image by image, when the graph is next read
   * or changed otherwise: the graph then is the one the hooks would have
   * built, order included, and a network read from a file builds its
   * graph without waiting on memory for every measure and every pair. The
   * backlog is the network's and goes with its nodes. Every reading
   * completes it first, and threads that read the graph together may find
   * it owed: the first completes it while the others wait.
   *
   * Ownership: the network owns its points (until take() hands them out)
   * and its graph nodes; a point owns its measures. The links back (measure
   * to point and to node, point to network) are plain pointers that the
   * owners keep. The cameras that SetImages makes for the images of a list
   * are shared by the network and its copies and released with the last of
   * them; a measure of a point taken out of the network keeps its camera
   * only while such a network lives. A network has no lock of its own and
   * is used by one thread at a time; the one lock it takes is the external
   * mutex registered with SetMutex, held while SetTarget looks up the radii.
   *
   * The traversals read the graph and change nothing but what is owed,
   * which they make first; their seeded shuffles keep one pseudo-random
   * state per thread.
   */
  class ControlNet : public QObject {
      Q_OBJECT

    public:
      ControlNet();
      //! Reads a network file; the progress reporter may be null.
      ControlNet(const QString &filename, Progress *progress = nullptr);
      ControlNet(const ControlNet &other);
      ~ControlNet() override;

      ControlNet &operator=(const ControlNet &other);
      void swap(ControlNet &other);
      void clear();
      //! Hands every point to the caller, in insertion order, each in no network.
      QList<ControlPoint *> take();

      void ReadControl(const QString &filename, Progress *progress = nullptr);
      void Write(const QString &filename, bool pvl = false);

      /**
       * Takes the point. A null point or a repeated id is refused with the
       * network unchanged, and the caller keeps the point; from the moment
       * the point's id is entered the network owns it, also when a later
       * step (its measures joining the image graph) fails: the caller then
       * lets it go (ContainsPoint tells which).
       */
      void AddPoint(ControlPoint *point);
      int DeletePoint(ControlPoint *point);
      int DeletePoint(QString pointId);
      int DeletePoint(int index);
      bool ContainsPoint(QString pointId) const;

      //! Called by a point whose id changed: it keeps its place in the order.
      void UpdatePointReference(ControlPoint *point, QString oldId);

      // The measure hooks, called by the network itself and by points and
      // measures whenever a measure enters, leaves, is ignored or unignored.
      void measureAdded(ControlMeasure *measure);
      void measureDeleted(ControlMeasure *measure);
      void measureIgnored(ControlMeasure *measure);
      void measureUnIgnored(ControlMeasure *measure);

      void emitNetworkStructureModified();

      ControlCubeGraphNode *getGraphNode(QString serialNumber);
      const ControlCubeGraphNode *getGraphNode(QString serialNumber) const;
      QList<ControlCubeGraphNode *> GetCubeGraphNodes();
      QList<QString> GetCubeSerials() const;
      void ValidateSerialNumber(QString serialNumber) const;
      QList<ControlMeasure *> GetMeasuresInCube(QString serialNumber);
      void DeleteMeasuresWithId(QString serialNumber);
      ControlPoint *FindClosest(QString serialNumber, double sample, double line);
      int getEdgeCount() const;
      QString CubeGraphToString() const;

      QString CreatedDate() const;
      QString Description() const;
      QString GetNetworkId() const;
      QString GetTarget() const;
      QString GetUserName() const;
      bool IsValid() const;

      int GetNumEditLockMeasures();
      int GetNumEditLockPoints();
      int GetNumIgnoredMeasures();
      int GetNumMeasures() const;
      int GetNumPoints() const;
      int GetNumValidMeasures();
      int GetNumValidPoints();
      void ClearTrueupRejected();

      const ControlPoint *GetPoint(QString pointId) const;
      ControlPoint *GetPoint(QString pointId);
      const ControlPoint *GetPoint(int index) const;
      ControlPoint *GetPoint(int index);
      const ControlPoint *operator[](QString pointId) const;
      ControlPoint *operator[](QString pointId);
      const ControlPoint *operator[](int index) const;
      ControlPoint *operator[](int index);
      QList<ControlPoint *> GetPoints();
      QList<QString> GetPointIds() const;

      std::vector<Distance> GetTargetRadii();
      void SetCreatedDate(const QString &date);
      void SetDescription(const QString &newDescription);
      void SetModifiedDate(const QString &date);
      void SetMutex(QMutex *mutex);
      void SetNetworkId(const QString &id);
      void SetTarget(const QString &target);
      void SetUserName(const QString &name);

      //! Makes a camera for every image of the list and hands each measure its image's camera.
      void SetImages(SerialNumberList &list, Progress *progress = nullptr);
      //! The same for the images of a list file, all of one target.
      void SetImages(const QString &imageListFile);
      //! The camera at a position of the image lists given so far.
      Tavi::Camera *Camera(int index);
      int GetNumberOfValidMeasuresInImage(const QString &serialNumber);
      int GetNumberOfTrueupRejectedMeasuresInImage(const QString &serialNumber);
      void IncrementNumberOfRejectedMeasuresInImage(const QString &serialNumber);
      //! Never below 0.
      void DecrementNumberOfRejectedMeasuresInImage(const QString &serialNumber);
      void ComputeResiduals();
      void ComputeApriori();
      //! The mean over points that are not ignored of their average residual, where they have one.
      double AverageResidual();
      double GetMaximumResidual();

      //! Fisher-Yates through the C library's rand_r(), whose seeded draws fix the traversals' orders.
      void Shuffle(QList<ControlCubeGraphNode *> &list) const;
      //! The island of the node that the shuffle with seed 42 puts first; none for no nodes.
      QList<ControlCubeGraphNode *> RandomBFS(QList<ControlCubeGraphNode *> list) const;
      QList<QList<ControlCubeGraphNode *>> GetNodeConnections() const;
      QList<QList<QString>> GetSerialConnections() const;
      /**
       * The measures of a spanning tree over the island's images and the
       * points measured in them, chosen greedily by the comparison (less
       * is preferred), without the measures of points it reaches once.
       */
      QSet<ControlMeasure *> MinimumSpanningTree(
          QList<ControlCubeGraphNode *> &island,
          bool lessThan(const ControlMeasure *, const ControlMeasure *)) const;
      //! In this order of images: the largest distance between joined ones, and how many reach it.
      QPair<int, int> CalcBWAndCE(QList<QString> serials) const;
      //! Measures not ignored, of points not ignored, with min < value <= max, by value.
      QList<ControlMeasure *> sortedMeasureList(double (ControlMeasure::*statFunc)() const,
                                                double min, double max);

    signals:
      void networkStructureModified();

    private:
      //! A vertex of the spanning tree's disjoint-set forest: an image or a point, and its parent.
      struct ControlVertex {
        ControlCubeGraphNode *node;
        ControlPoint *point;
        ControlVertex *parent;
      };

      //! Orders measures by the value of one of their accessors.
      class ControlMeasureLessThanFunctor {
        public:
          explicit ControlMeasureLessThanFunctor(double (ControlMeasure::*accessor)() const)
              : m_accessor(accessor) {}
          bool operator()(ControlMeasure *const &a, ControlMeasure *const &b) const;

        private:
          double (ControlMeasure::*m_accessor)() const;
      };

      ControlPoint *pointOf(const QString &pointId) const;
      ControlPoint *pointAt(int index) const;
      //! The node of an image of the network, or the not-found error.
      ControlCubeGraphNode *nodeOf(const QString &serialNumber) const;
      void checkMeasure(ControlMeasure *measure) const;
      void requirePointOf(ControlMeasure *measure) const;
      void joinThroughPoint(ControlCubeGraphNode *node, ControlPoint *point);
      //! The measure-added hook for every measure of a point just entered, in order.
      void enterMeasures(ControlPoint *point);
      //! Makes the node of an image that has none, in both tables of nodes.
      ControlCubeGraphNode *makeNode(const QString &serialNumber);
      //! Makes the entries and joins owed by the points entered whole.
      void completeBacklog() const;
      void clearGraph();
      //! Deletes the points the network owns, in the order they were added.
      void deleteOwnPoints();
      /**
       * Refuses, as the user's error naming the id and the file, a point read
       * from a file with the id of a point the network holds, read from the
       * same file (after the first `pointsBefore` points) or there before.
       */
      void refuseRepeatedId(const ControlPoint &point, const QString &filename,
                            int pointsBefore) const;

      PointIdIndex points;
      //! The nodes in the order the network's walks and lists give them.
      QHash<QString, ControlCubeGraphNode *> cubeGraphNodes;
      //! The same nodes, where they are looked up.
      GraphNodeIndex nodesBySerial;
      //! What the nodes are owed; the nodes point to it.
      std::unique_ptr<GraphBacklog> m_backlog;
      //! The points in the order they were added (the order of the point ids).
      InsertionOrderedSet<ControlPoint *> pointOrder;
      QMutex *m_mutex;

      QString p_targetName;
      QString p_networkId;
      QString p_created;
      QString p_modified;
      QString p_description;
      QString p_userName;
      QMap<QString, Tavi::Camera *> p_cameraMap;
      QMap<QString, int> p_cameraValidMeasuresMap;
      QMap<QString, int> p_cameraRejectedMeasuresMap;
      QVector<Tavi::Camera *> p_cameraList;
      //! The cameras of p_cameraList, owned with the network's copies.
      QVector<std::shared_ptr<Tavi::Camera>> m_cameras;
      std::vector<Distance> p_targetRadii;

      bool p_invalid;
      bool m_ownPoints;
  };
}

#endif
