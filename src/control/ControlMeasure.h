#ifndef ControlMeasure_h
#define ControlMeasure_h

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "ControlMeasureLogData.h"

namespace Tavi {
  class Camera;
  class ControlCubeGraphNode;
  class ControlPoint;
  class SharedTexts;
  class ControlPointFileEntryV0002_Measure;

  /**
   * One observation of a control point in one image: the image's serial
   * number, the measured sample and line and how they were obtained, an a
   * priori position with sigmas, the residuals and focal-plane coordinates
   * that adjustments write, three flags, who chose the position and when,
   * the image's camera and the numbers that registrations logged.
   *
   * A measure belongs to at most one point, which owns it; the point, the
   * image-graph node and the camera are links that their owners keep, never
   * released here. Setters answer 0 when they changed the measure and 1
   * when it reads as locked: its own lock, or it is the reference measure of
   * a locked point. Changes clear the chooser name and date-time, which then
   * read as the running program's name and the current time, so every file
   * records who changed a measure last and when.
   */
  class ControlMeasure : public QObject {
    public:
      //! How the position was obtained; the numbers are those stored in files.
      enum MeasureType {
        Candidate = 0,
        Manual = 1,
        RegisteredPixel = 2,
        RegisteredSubPixel = 3
      };

      //! The measure's data fields, for tools that ask which are statistics.
      enum DataField {
        AprioriLine = 1,
        AprioriSample = 2,
        ChooserName = 4,
        CubeSerialNumber = 8,
        Coordinate = 16,
        DateTime = 32,
        Diameter = 64,
        EditLock = 128,
        Ignore = 256,
        Rejected = 512,
        FocalPlaneMeasured = 1024,
        LogData = 2048,
        LineSigma = 4096,
        SampleSigma = 8192,
        LineResidual = 16384,
        SampleResidual = 32768,
        Type = 65536
      };

      ControlMeasure();
      explicit ControlMeasure(const ControlPointFileEntryV0002_Measure &message);
      //! Leaves the parent point out and the focal-plane values Null.
      ControlMeasure(const ControlMeasure &other);
      ~ControlMeasure() override;

      //! Refused, as SetCubeSerialNumber, when it would move a measure of a network to another image.
      ControlMeasure &operator=(const ControlMeasure &other);
      bool operator==(const ControlMeasure &other) const;
      bool operator!=(const ControlMeasure &other) const;

      int SetAprioriLine(double aprioriLine);
      int SetAprioriSample(double aprioriSample);
      int SetCamera(Tavi::Camera *camera);
      int SetChooserName();
      int SetChooserName(QString name);
      int SetCoordinate(double sample, double line);
      int SetCoordinate(double sample, double line, MeasureType type);
      //! Refused for a measure of a point in a network, whose image graph files it by image.
      int SetCubeSerialNumber(QString newSerialNumber);
      int SetDateTime();
      int SetDateTime(QString newDateTime);
      int SetDiameter(double diameter);
      int SetEditLock(bool editLock);
      int SetFocalPlaneMeasured(double x, double y);
      int SetFocalPlaneComputed(double x, double y);
      int SetIgnored(bool newIgnoreStatus);
      int SetLineSigma(double lineSigma);
      int SetRejected(bool rejected);
      int SetResidual(double sampleResidual, double lineResidual);
      int SetSampleSigma(double sampleSigma);
      int SetType(MeasureType type);

      //! Clears the chooser name and date-time, marking the measure as changed.
      void MeasureModified();

      void SetLogData(ControlMeasureLogData);
      void UpdateLogData(ControlMeasureLogData);
      void DeleteLogData(long dataType);
      bool HasLogData(long dataType) const;
      //! The first entry of that type, or an invalid one of that type.
      ControlMeasureLogData GetLogData(long dataType) const;
      QVariant GetLogValue(long dataType) const;

      double GetAprioriLine() const;
      double GetAprioriSample() const;
      Tavi::Camera *Camera() const;
      QString GetChooserName() const;
      QString GetCubeSerialNumber() const;
      QString GetDateTime() const;
      double GetDiameter() const;
      bool IsEditLocked() const;
      bool IsIgnored() const;
      bool IsMeasured() const;
      bool IsRegistered() const;
      bool IsRejected() const;
      double GetFocalPlaneMeasuredX() const;
      double GetFocalPlaneMeasuredY() const;
      double GetFocalPlaneComputedX() const;
      double GetFocalPlaneComputedY() const;
      double GetLine() const;
      double GetLineResidual() const;
      double GetLineSigma() const;
      double GetResidualMagnitude() const;
      double GetSample() const;
      double GetSampleResidual() const;
      double GetSampleSigma() const;
      MeasureType GetType() const;
      QString GetMeasureTypeString() const;
      QString GetPointId() const;
      double GetSampleShift() const;
      double GetLineShift() const;
      double GetPixelShift() const;

      ControlPoint *Parent() const { return parentPoint; }
      ControlCubeGraphNode *ControlSN() const { return associatedCSN; }

      static QStringList GetMeasureDataNames();
      double GetMeasureData(QString data) const;
      bool IsStatisticallyRelevant(DataField field) const;

      QList<QStringList> PrintableClassData() const;
      ControlPointFileEntryV0002_Measure ToProtocolBuffer() const;

      static QString MeasureTypeToString(MeasureType type);
      static MeasureType StringToMeasureType(QString str);

    private:
      friend class ControlCubeGraphNode;
      friend class ControlNet;
      friend class ControlPoint;

      //! From its message, its texts shared through the table when one is given.
      ControlMeasure(const ControlPointFileEntryV0002_Measure &message, SharedTexts *texts);

      void InitializeToNull();
      void copyValues(const ControlMeasure &other);
      int changeUnlessLocked(double &member, double value);
      void requireSerialKept(const QString &newSerialNumber) const;

      ControlPoint *parentPoint;
      ControlCubeGraphNode *associatedCSN;

      QString p_serialNumber;
      MeasureType p_measureType;
      QVector<ControlMeasureLogData> p_loggedData;
      QString p_chooserName;
      QString p_dateTime;
      bool p_editLock;
      bool p_ignore;
      bool p_trueupRejected;
      double p_sample;
      double p_line;
      double p_diameter;
      double p_aprioriSample;
      double p_aprioriLine;
      double p_sampleSigma;
      double p_lineSigma;
      double p_sampleResidual;
      double p_lineResidual;
      Tavi::Camera *p_camera;
      double p_focalPlaneMeasuredX;
      double p_focalPlaneMeasuredY;
      double p_focalPlaneComputedX;
      double p_focalPlaneComputedY;
  };
}

#endif
