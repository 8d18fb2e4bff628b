#ifndef ControlNetValidMeasure_h
#define ControlNetValidMeasure_h

#include <QString>

#include "CubeManager.h"
#include "MeasureValidationResults.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "SerialNumberList.h"

namespace Tavi {
  class Camera;
  class ControlMeasure;
  class ControlNet;
  class Cube;

  /**
   * Decides whether a control measure, or a bare image position of a cube,
   * is fit to use under the standard options of a "ValidMeasure" group: a
   * DN range, emission, incidence and resolution ranges, distances from the
   * image edge in pixels and meters, and tolerances on residuals and
   * registration shifts. Each failed check is a failure recorded in the
   * returned results, never an error; errors report faulty definitions and
   * cameras that cannot be made.
   *
   * It is also the base of the interest operators and holds what they
   * share: the log, a "Statistics" group, a cube manager and the network's
   * serial-number list. The options are fixed after construction; every
   * validation overwrites the measured values, so one validator serves one
   * thread at a time.
   *
   * A position that is not a number, not finite or a special pixel value
   * has no pixel: the checks that need one (DN, edges, camera geometry)
   * fail, with Null as the measured value, rather than convert it.
   */
  class ControlNetValidMeasure {
    public:
      explicit ControlNetValidMeasure(Pvl &definition);
      explicit ControlNetValidMeasure(Pvl *definition = nullptr);
      virtual ~ControlNetValidMeasure();

      ControlNetValidMeasure(const ControlNetValidMeasure &) = delete;
      ControlNetValidMeasure &operator=(const ControlNetValidMeasure &) = delete;

      virtual Pvl &GetLogPvl() { return m_logPvl; }
      //! Chooses the reference measures of a network's points; nothing here.
      virtual void FindRefpick(ControlNet &net);

      void Parse(Pvl &definition);
      void InitStdOptions();
      void InitStdOptionsGroup();

      void ValidatePvlDN();
      void ValidatePvlEmissionAngle();
      void ValidatePvlIncidenceAngle();
      void ValidatePvlResolution();
      void ValidatePvlFromEdge();
      void ValidatePvlResidualTolerances();
      void ValidatePvlShiftTolerances();

      //! The core validation; measure, camera and log may be null.
      MeasureValidationResults ValidStandardOptions(double sample, double line,
                                                    const ControlMeasure *measure, Cube *cube,
                                                    Camera *camera, PvlGroup *log = nullptr);
      //! Makes the cube's camera first when a camera option is in effect.
      MeasureValidationResults ValidStandardOptions(double sample, double line,
                                                    const ControlMeasure *measure, Cube *cube,
                                                    PvlGroup *log = nullptr);
      MeasureValidationResults ValidStandardOptions(double sample, double line, Cube *cube,
                                                    PvlGroup *log = nullptr);
      MeasureValidationResults ValidStandardOptions(const ControlMeasure *measure, Cube *cube,
                                                    PvlGroup *log = nullptr);
      MeasureValidationResults ValidStandardOptions(const ControlMeasure *measure, Cube *cube,
                                                    Camera *camera, PvlGroup *log = nullptr);

      bool ValidEmissionAngle(double angle) const;
      bool ValidIncidenceAngle(double angle) const;
      bool ValidResolution(double resolution) const;
      bool ValidDnValue(double dn) const;
      bool ValidLatLon(Camera *camera, int sample, int line) const;
      bool PixelsFromEdge(int sample, int line, Cube *cube) const;
      bool MetersFromEdge(int sample, int line, Cube *cube) const;
      bool ValidResidualTolerances(double sampleResidual, double lineResidual,
                                   double residualMagnitude, MeasureValidationResults &results);
      bool ValidShiftTolerances(double sampleShift, double lineShift, double pixelShift,
                                MeasureValidationResults &results);

      //! Replaces the serial-number list and keeps at most 50 cubes open.
      void ReadSerialNumbers(QString listFile);

      const PvlGroup &StdOptionsGroup() const { return m_stdOptionsGroup; }
      const PvlGroup &StatisticsGroup() const { return m_statisticsGroup; }
      bool CameraRequired() const { return m_cameraRequired; }
      bool DnValidation() const { return m_dnValidation; }
      bool EdgeValidation() const { return m_edgeValidation; }
      double EmissionAngleValue() const { return m_emissionAngle; }
      double IncidenceAngleValue() const { return m_incidenceAngle; }
      double ResolutionValue() const { return m_resolution; }
      double DnValue() const { return m_dnValue; }

      //! Whether a position has a pixel: finite, not special and within int range.
      static bool HasPixelPosition(double sample, double line);

    protected:
      double m_minDN;
      double m_maxDN;
      double m_minResolution;
      double m_maxResolution;
      double m_minEmissionAngle;
      double m_maxEmissionAngle;
      double m_minIncidenceAngle;
      double m_maxIncidenceAngle;
      double m_metersFromEdge;
      int m_pixelsFromEdge;
      double m_sampleResTolerance;
      double m_lineResTolerance;
      double m_residualTolerance;
      double m_sampleShiftTolerance;
      double m_lineShiftTolerance;
      double m_pixelShiftTolerance;

      bool m_cameraRequired;
      bool m_dnValidation;
      bool m_edgeValidation;

      double m_emissionAngle;
      double m_incidenceAngle;
      double m_resolution;
      double m_dnValue;
      double m_sampleResidual;
      double m_lineResidual;
      double m_residualMagnitude;
      double m_sampleShift;
      double m_lineShift;
      double m_pixelShift;

      PvlGroup m_validMeasureGroup;
      PvlGroup m_stdOptionsGroup;
      PvlGroup m_statisticsGroup;
      Pvl m_logPvl;
      Progress m_progress;
      CubeManager m_cubeManager;
      SerialNumberList m_serialNumbers;

    private:
      void construct(Pvl *definition);
  };
}

#endif
