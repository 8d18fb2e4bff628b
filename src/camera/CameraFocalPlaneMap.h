#ifndef CameraFocalPlaneMap_h
#define CameraFocalPlaneMap_h

#include <QVector>

namespace Tavi {
  class Affine;
  class Camera;

  /**
   * Detector sample and line to distorted focal-plane x and y in
   * millimetres and back, by the affine transforms of the instrument kernel
   * (INS<code>_TRANSX, _TRANSY forwards, _ITRANSS, _ITRANSL backwards),
   * taken about the detector origin, the detector position of the optical
   * axis.
   *
   * Registers itself with the camera it is given, which then owns it.
   */
  class CameraFocalPlaneMap {
    public:
      //! Reads the twelve coefficients of the instrument through the camera.
      CameraFocalPlaneMap(Camera *parent, int naifIkCode);
      //! A map with no camera: its coefficients are set through SetTransX and its siblings.
      explicit CameraFocalPlaneMap(int naifIkCode);
      //! The transforms of an affine from (sample, line) to (x, y).
      CameraFocalPlaneMap(Camera *parent, Affine &affine);
      virtual ~CameraFocalPlaneMap();

      CameraFocalPlaneMap(const CameraFocalPlaneMap &) = delete;
      CameraFocalPlaneMap &operator=(const CameraFocalPlaneMap &) = delete;

      virtual bool SetDetector(double sample, double line);
      virtual bool SetFocalPlane(double dx, double dy);

      void SetDetectorOrigin(double sample, double line);
      double DetectorSampleOrigin() const { return m_detectorSampleOrigin; }
      double DetectorLineOrigin() const { return m_detectorLineOrigin; }
      void SetDetectorOffset(double sampleOffset, double lineOffset);
      double DetectorSampleOffset() const { return m_detectorSampleOffset; }
      double DetectorLineOffset() const { return m_detectorLineOffset; }

      double FocalPlaneX() const { return m_focalPlaneX; }
      double FocalPlaneY() const { return m_focalPlaneY; }
      double DetectorSample() const { return m_detectorSample; }
      double DetectorLine() const { return m_detectorLine; }
      double CenteredDetectorSample() const { return m_centeredDetectorSample; }
      double CenteredDetectorLine() const { return m_centeredDetectorLine; }

      const double *TransX() const { return m_transx; }
      const double *TransY() const { return m_transy; }
      const double *TransS() const { return m_itranss; }
      const double *TransL() const { return m_itransl; }
      void SetTransX(const QVector<double> &transX);
      void SetTransY(const QVector<double> &transY);
      void SetTransS(const QVector<double> &transS);
      void SetTransL(const QVector<double> &transL);

      /**
       * Writes the four transforms of an instrument (constant first) into the
       * process-wide NAIF kernel pool as INS<code>_TRANSX, _TRANSY, _ITRANSS
       * and _ITRANSL, for maps that derive them instead of reading a kernel.
       */
      static void PublishTransforms(int naifIkCode, const double transX[3],
                                    const double transY[3], const double transS[3],
                                    const double transL[3]);

      double SignMostSigX() const;
      double SignMostSigY() const;
      //! 1 when x follows the sample, 2 when it follows the line.
      int FocalPlaneXDependency() const;

    protected:
      void Init(Camera *parent, int naifIkCode);
      void ComputeCentered();
      void ComputeUncentered();

      Camera *p_camera = nullptr;
      double m_detectorLineOrigin = 0.0;
      double m_detectorSampleOrigin = 0.0;
      double m_focalPlaneX = 0.0;
      double m_focalPlaneY = 0.0;
      double m_detectorLine = 0.0;
      double m_detectorSample = 0.0;
      double m_centeredDetectorSample = 0.0;
      double m_centeredDetectorLine = 0.0;
      double m_detectorLineOffset = 0.0;
      double m_detectorSampleOffset = 0.0;
      double m_transx[3] = {0.0, 0.0, 0.0};
      double m_transy[3] = {0.0, 0.0, 0.0};
      double m_itranss[3] = {0.0, 0.0, 0.0};
      double m_itransl[3] = {0.0, 0.0, 0.0};

    private:
      void registerWith(Camera *parent);
  };
}

#endif
