#ifndef CameraDetectorMap_h
#define CameraDetectorMap_h

namespace Tavi {
  class Camera;

  /**
   * The first link of a camera's map chain: parent-image sample and line to
   * detector sample and line. A parent pixel may sum several detector pixels
   * and the image may start anywhere on the detector; pixel centres map to
   * the mean of the detector pixels they cover.
   *
   * Registers itself with the camera it is given, which then owns it.
   */
  class CameraDetectorMap {
    public:
      explicit CameraDetectorMap(Camera *parent = nullptr);
      virtual ~CameraDetectorMap();

      CameraDetectorMap(const CameraDetectorMap &) = delete;
      CameraDetectorMap &operator=(const CameraDetectorMap &) = delete;

      virtual bool SetParent(double sample, double line);
      virtual bool SetDetector(double sample, double line);
      virtual double SampleScaleFactor() const;
      virtual double LineScaleFactor() const;
      //! Seconds per line; 0 for detectors whose lines share one time.
      virtual double LineRate() const;

      double ParentSample() const { return m_parentSample; }
      double ParentLine() const { return m_parentLine; }
      double DetectorSample() const { return m_detectorSample; }
      double DetectorLine() const { return m_detectorLine; }

      void SetStartingDetectorSample(double sample);
      void SetStartingDetectorLine(double line);
      void SetDetectorSampleSumming(double summing);
      void SetDetectorLineSumming(double summing);
      double StartingDetectorSample() const { return m_startingDetectorSample; }
      double StartingDetectorLine() const { return m_startingDetectorLine; }
      double AdjustedStartingSample() const { return m_adjustedStartingSample; }
      double AdjustedStartingLine() const { return m_adjustedStartingLine; }

    protected:
      void Compute();

      Camera *p_camera;
      double m_parentSample = 0.0;
      double m_parentLine = 0.0;
      double m_detectorLine = 0.0;
      double m_detectorSample = 0.0;
      double m_detectorSampleSumming = 1.0;
      double m_detectorLineSumming = 1.0;
      double m_startingDetectorSample = 1.0;
      double m_startingDetectorLine = 1.0;
      double m_adjustedStartingSample = 0.0;
      double m_adjustedStartingLine = 0.0;
  };
}

#endif
