#ifndef ControlPoint_h
#define ControlPoint_h

#include <bitset>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ControlMeasure.h"
#include "Distance.h"
#include "Statistics.h"
#include "SurfacePoint.h"

namespace Tavi {
  class ControlNet;
  class ControlPointFileEntryV0002;
  class PvlObject;
  class SharedTexts;

  /**
   * One ground point of a control network: an id, a type that says how its
   * ground position may move in an adjustment, an a priori and an adjusted
   * ground position with the sources of the a priori one, flags, who chose
   * it and when, and its measures, one per image, held by serial number in
   * the order they were added. One of them is the reference measure. Where
   * the point walks its measures in no particular order (its map order), it
   * walks them in the order of their serial numbers, the same in every run.
   *
   * The point owns its measures; a network owns the point and is a link
   * here. Whenever the point's measures change, the point tells its
   * network's image graph through the network's measure hooks and then
   * signals the change of structure, so the graph is current at all times.
   * Setters answer 1 when done and 2 when the point is locked; the
   * computations answer 0 when they skip an ignored point.
   */
  class ControlPoint : public QObject {
    public:
      //! How the ground position may move; the file numbering differs.
      enum PointType {
        Fixed = 0,
        Constrained = 1,
        Free = 2
      };

      //! Return codes of the setters.
      enum Status {
        Failure = 0,
        Success = 1,
        PointLocked = 2
      };

      struct SurfacePointSource {
        enum Source {
          None = 0,
          User = 1,
          AverageOfMeasures = 2,
          Reference = 3,
          Basemap = 4,
          BundleSolution = 5
        };
      };

      struct RadiusSource {
        enum Source {
          None = 0,
          User = 1,
          AverageOfMeasures = 2,
          Ellipsoid = 3,
          DEM = 4,
          BundleSolution = 5
        };
      };

      //! Bits of the constraint status.
      enum ConstraintStatus {
        LatitudeConstrained = 0,
        LongitudeConstrained = 1,
        RadiusConstrained = 2
      };

      ControlPoint();
      explicit ControlPoint(const QString &id);
      //! A point from its file message, the target's radii applied to its surface points.
      ControlPoint(const ControlPointFileEntryV0002 &fileEntry, const Distance &majorRad,
                   const Distance &minorRad, const Distance &polarRad);
      //! An independent copy with copies of the measures, in no network.
      ControlPoint(const ControlPoint &other);
      ~ControlPoint() override;

      const ControlPoint &operator=(const ControlPoint &other);
      //! Equal in every stored value, the measures by value in their order.
      bool operator==(const ControlPoint &other) const;
      bool operator!=(const ControlPoint &other) const;

      ControlNet *Parent() const { return parentNetwork; }

      void Load(PvlObject &p);

      void Add(ControlMeasure *measure);
      int Delete(ControlMeasure *measure);
      int Delete(QString serialNumber);
      int Delete(int index);
      Status ResetApriori();

      const ControlMeasure *GetMeasure(QString serialNumber) const;
      ControlMeasure *GetMeasure(QString serialNumber);
      const ControlMeasure *GetMeasure(int index) const;
      ControlMeasure *GetMeasure(int index);
      const ControlMeasure *operator[](QString serialNumber) const;
      ControlMeasure *operator[](QString serialNumber);
      const ControlMeasure *operator[](int index) const;
      ControlMeasure *operator[](int index);

      const ControlMeasure *GetRefMeasure() const;
      ControlMeasure *GetRefMeasure();

      Status SetChooserName(QString name);
      Status SetDateTime(QString newDateTime);
      Status SetEditLock(bool editLock);
      Status SetId(QString id);
      Status SetRefMeasure(ControlMeasure *measure);
      Status SetRefMeasure(int index);
      Status SetRefMeasure(QString serialNumber);
      Status SetRejected(bool rejected);
      Status SetIgnored(bool newIgnoreStatus);
      Status SetAdjustedSurfacePoint(SurfacePoint newSurfacePoint);
      Status SetType(PointType newType);
      Status SetAprioriRadiusSource(RadiusSource::Source source);
      Status SetAprioriRadiusSourceFile(QString sourceFile);
      Status SetAprioriSurfacePoint(SurfacePoint aprioriSP);
      Status SetAprioriSurfacePointSource(SurfacePointSource::Source source);
      Status SetAprioriSurfacePointSourceFile(QString sourceFile);

      //! Clears the date-time, marking the point as changed.
      void PointModified();

      Status ComputeApriori();
      Status ComputeResiduals();
      Status ComputeResiduals_Millimeters();

      SurfacePoint GetAdjustedSurfacePoint() const;
      //! The adjusted surface point when it is valid, else the a priori one.
      SurfacePoint GetBestSurfacePoint() const;
      QString GetChooserName() const;
      QString GetDateTime() const;
      bool IsEditLocked() const;
      bool IsRejected() const;
      QString GetId() const;
      bool IsIgnored() const;
      bool IsFixed() const;
      bool HasAprioriCoordinates();
      bool IsConstrained();
      bool IsLatitudeConstrained();
      bool IsLongitudeConstrained();
      bool IsRadiusConstrained();
      int NumberOfConstrainedCoordinates();

      static QString PointTypeToString(PointType type);
      static PointType StringToPointType(QString pointTypeString);
      QString GetPointTypeString() const;
      PointType GetType() const;

      static QString RadiusSourceToString(RadiusSource::Source source);
      static RadiusSource::Source StringToRadiusSource(QString str);
      QString GetRadiusSourceString() const;
      static QString SurfacePointSourceToString(SurfacePointSource::Source source);
      static SurfacePointSource::Source StringToSurfacePointSource(QString str);
      QString GetSurfacePointSourceString() const;
      SurfacePoint GetAprioriSurfacePoint() const;
      RadiusSource::Source GetAprioriRadiusSource() const;
      QString GetAprioriRadiusSourceFile() const;
      SurfacePointSource::Source GetAprioriSurfacePointSource() const;
      QString GetAprioriSurfacePointSourceFile() const;

      int GetNumMeasures() const;
      int GetNumValidMeasures() const;
      int GetNumLockedMeasures() const;
      bool HasSerialNumber(QString serialNumber) const;
      int IndexOf(ControlMeasure *measure, bool throws = true) const;
      int IndexOf(QString serialNumber, bool throws = true) const;
      int IndexOfRefMeasure() const;
      bool IsReferenceExplicit() const;
      QString GetReferenceSN() const;

      Statistics GetStatistic(double (ControlMeasure::*statFunc)() const) const;
      Statistics GetStatistic(long dataType) const;
      double GetResidualRms() const;
      double GetSampleResidualRms() const;
      double GetLineResidualRms() const;

      QList<ControlMeasure *> getMeasures(bool excludeIgnored = false) const;
      QList<QString> getCubeSerialNumbers() const;

      void ClearTrueupRejected();
      void ZeroNumberOfRejectedMeasures();
      void SetNumberOfRejectedMeasures(int numRejected);
      int GetNumberOfRejectedMeasures() const;

      ControlPointFileEntryV0002 ToFileEntry() const;

    private:
      friend class ControlMeasure;
      friend class ControlNet;

      //! From its file message, its texts shared through the table when one is given.
      ControlPoint(const ControlPointFileEntryV0002 &fileEntry, const Distance &majorRad,
                   const Distance &minorRad, const Distance &polarRad, SharedTexts *texts);

      void initialize();
      void copyValues(const ControlPoint &other);
      void requireIdFree(const QString &newId) const;
      template <typename Value>
      Status changeUnlessLocked(Value &member, const Value &value);
      void AddMeasure(ControlMeasure *measure);
      //! The reference measure, or null; never raises.
      const ControlMeasure *referenceMeasure() const { return referenceMeasure_; }
      double residualRms(bool samples, bool lines) const;
      ControlMeasure *measureOf(const QString &serialNumber) const;
      ControlMeasure *measureAt(int index) const;
      void deleteMeasures();
      //! Asks for the lines the deletion of the measures writes outside the point: their serial numbers' counts.
      void prefetchMeasureTexts() const;
      void requireCameras(const char *purpose) const;

      ControlNet *parentNetwork;
      QMap<QString, ControlMeasure *> measures;
      QStringList cubeSerials;
      ControlMeasure *referenceMeasure_;
      QString id;
      QString chooserName;
      QString dateTime;
      PointType type;
      bool editLock;
      bool trueupRejected;
      std::bitset<6> constraintStatus;
      bool referenceExplicitlySet;
      bool ignore;
      SurfacePointSource::Source aprioriSurfacePointSource;
      QString aprioriSurfacePointSourceFile;
      RadiusSource::Source aprioriRadiusSource;
      QString aprioriRadiusSourceFile;
      SurfacePoint aprioriSurfacePoint;
      SurfacePoint adjustedSurfacePoint;
      int numberOfRejectedMeasures;
  };
}

#endif
