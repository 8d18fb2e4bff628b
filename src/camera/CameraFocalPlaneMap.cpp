/*
 * Converts between detector and focal-plane positions with two separate pairs of affine
 * transforms, each held as a constant followed by two linear terms. SetDetector subtracts the
 * detector origin and applies the forward pair; SetFocalPlane applies the backward pair and adds
 * the origin back. Both leave input and result in the same members, so the getters answer for
 * whichever was called last. Neither pair is derived from the other here, so code that replaces
 * coefficients must keep the two consistent.
 */
#include "CameraFocalPlaneMap.h"

#include <cmath>
#include <vector>

#include "Affine.h"
#include "Camera.h"
#include "IException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Tavi {
  namespace {
    // The size is tested before anything is copied, so a failed call leaves the old coefficients
    // in place. A longer vector is accepted and its tail ignored.
    void copyThree(const QVector<double> &from, double to[3], const char *name) {
      if (from.size() < 3) {
        throw IException(IException::ProgrammerError,
                         QString("The focal-plane transform ") + name +
                             " needs three coefficients, but [" + QString::number(from.size()) +
                             "] were given",
                         TAVI_FILEINFO);
      }
      std::copy(from.begin(), from.begin() + 3, to);
    }

    //! Affine coefficients (a, b, c) of a·sample + b·line + c, as constant, sample and line terms.
    void fromAffine(const std::vector<double> &abc, double to[3]) {
      // The constant moves to the front: (2, 3, 5), meaning 2·sample + 3·line + 5, is stored as
      // {5, 2, 3}.
      to[0] = abc[2];
      to[1] = abc[0];
      to[2] = abc[1];
    }

    //! The sign of the larger of the sample and line terms; the line term wins a tie.
    double signOfMostSignificant(const double trans[3]) {
      // The constant takes no part: {9, -3, 2} gives -1, because 3 outweighs 2. Two zero terms
      // give 1.
      const double term = std::fabs(trans[1]) > std::fabs(trans[2]) ? trans[1] : trans[2];
      return term < 0.0 ? -1.0 : 1.0;
    }
  }

  CameraFocalPlaneMap::CameraFocalPlaneMap(Camera *parent, int naifIkCode) {
    Init(parent, naifIkCode);
  }

  // The code is ignored: no kernel is read, no camera is told of the map, and the coefficients
  // stay zero until they are set.
  CameraFocalPlaneMap::CameraFocalPlaneMap(int) {
  }

  // A null parent is accepted here, because only registerWith uses it and tests it first. The
  // constructor that takes a camera and a code reads through its parent and so needs one.
  CameraFocalPlaneMap::CameraFocalPlaneMap(Camera *parent, Affine &affine) : p_camera(parent) {
    fromAffine(affine.Coefficients(1), m_transx);
    fromAffine(affine.Coefficients(2), m_transy);
    fromAffine(affine.InverseCoefficients(1), m_itranss);
    fromAffine(affine.InverseCoefficients(2), m_itransl);
    registerWith(parent);
  }

  CameraFocalPlaneMap::~CameraFocalPlaneMap() = default;

  // Clears the origin and the offsets, so SetDetectorOrigin and SetDetectorOffset have to come
  // after it.
  void CameraFocalPlaneMap::Init(Camera *parent, int naifIkCode) {
    m_detectorSampleOrigin = 0.0;
    m_detectorLineOrigin = 0.0;
    m_detectorSampleOffset = 0.0;
    m_detectorLineOffset = 0.0;
    p_camera = parent;

    const QString prefix = naifIkCode == 0 ? "IDEAL" : "INS" + QString::number(naifIkCode);
    const QString xKey = prefix + "_TRANSX";
    const QString yKey = prefix + "_TRANSY";
    const QString sKey = naifIkCode == 0 ? prefix + "_TRANSS" : prefix + "_ITRANSS";
    const QString lKey = naifIkCode == 0 ? prefix + "_TRANSL" : prefix + "_ITRANSL";
    // Each transform in one query, so that its three coefficients come from one kernel.
    const struct {
      const QString &key;
      double *to;
    } transforms[] = {{xKey, m_transx}, {yKey, m_transy}, {sKey, m_itranss}, {lKey, m_itransl}};
    for (const auto &transform : transforms) {
      const std::vector<double> coefficients = parent->getDoubles(transform.key, 3);
      std::copy(coefficients.begin(), coefficients.end(), transform.to);
    }
    // Registration comes last, so that a coefficient that cannot be read throws before the camera
    // has been handed this map.
    registerWith(parent);
  }

  void CameraFocalPlaneMap::PublishTransforms(int naifIkCode, const double transX[3],
                                              const double transY[3], const double transS[3],
                                              const double transL[3]) {
    const QString prefix = "INS" + QString::number(naifIkCode);
    const struct {
      const char *suffix;
      const double *values;
    } published[] = {{"_TRANSX", transX}, {"_TRANSY", transY}, {"_ITRANSS", transS},
                     {"_ITRANSL", transL}};
    // Checked before the writes as well as after them, so that an error already pending is not
    // blamed on these keywords.
    NaifStatus::CheckErrors();
    for (const auto &keyword : published) {
      // The named byte array keeps the characters alive while pdpool_c reads them. Values already
      // in the pool under the same name are replaced.
      const QByteArray name = (prefix + keyword.suffix).toLatin1();
      pdpool_c(name.constData(), 3, keyword.values);
    }
    NaifStatus::CheckErrors();
  }

  void CameraFocalPlaneMap::registerWith(Camera *parent) {
    if (parent) {
      parent->SetFocalPlaneMap(this);
    }
  }

  // With a sample origin of 500 and x terms {0, 0.01, 0}, sample 600 is centred to 100 and x
  // becomes 1.
  bool CameraFocalPlaneMap::SetDetector(double sample, double line) {
    m_detectorSample = sample;
    m_detectorLine = line;
    ComputeCentered();
    m_focalPlaneX = m_transx[0] + m_transx[1] * m_centeredDetectorSample +
                    m_transx[2] * m_centeredDetectorLine;
    m_focalPlaneY = m_transy[0] + m_transy[1] * m_centeredDetectorSample +
                    m_transy[2] * m_centeredDetectorLine;
    return true;
  }

  bool CameraFocalPlaneMap::SetFocalPlane(double dx, double dy) {
    m_focalPlaneX = dx;
    m_focalPlaneY = dy;
    m_centeredDetectorSample = m_itranss[0] + m_itranss[1] * dx + m_itranss[2] * dy;
    m_centeredDetectorLine = m_itransl[0] + m_itransl[1] * dx + m_itransl[2] * dy;
    ComputeUncentered();
    return true;
  }

  void CameraFocalPlaneMap::ComputeCentered() {
    m_centeredDetectorSample = m_detectorSample - m_detectorSampleOrigin;
    m_centeredDetectorLine = m_detectorLine - m_detectorLineOrigin;
  }

  void CameraFocalPlaneMap::ComputeUncentered() {
    m_detectorSample = m_centeredDetectorSample + m_detectorSampleOrigin;
    m_detectorLine = m_centeredDetectorLine + m_detectorLineOrigin;
  }

  // Takes effect at the next SetDetector or SetFocalPlane; positions already computed are not
  // revised.
  void CameraFocalPlaneMap::SetDetectorOrigin(double sample, double line) {
    m_detectorSampleOrigin = sample;
    m_detectorLineOrigin = line;
  }

  // Kept for the getters: ComputeCentered and ComputeUncentered work with the origin, not with
  // these offsets.
  void CameraFocalPlaneMap::SetDetectorOffset(double sampleOffset, double lineOffset) {
    m_detectorSampleOffset = sampleOffset;
    m_detectorLineOffset = lineOffset;
  }

  void CameraFocalPlaneMap::SetTransX(const QVector<double> &transX) {
    copyThree(transX, m_transx, "TransX");
  }

  void CameraFocalPlaneMap::SetTransY(const QVector<double> &transY) {
    copyThree(transY, m_transy, "TransY");
  }

  void CameraFocalPlaneMap::SetTransS(const QVector<double> &transS) {
    copyThree(transS, m_itranss, "TransS");
  }

  void CameraFocalPlaneMap::SetTransL(const QVector<double> &transL) {
    copyThree(transL, m_itransl, "TransL");
  }

  double CameraFocalPlaneMap::SignMostSigX() const {
    return signOfMostSignificant(m_transx);
  }

  double CameraFocalPlaneMap::SignMostSigY() const {
    return signOfMostSignificant(m_transy);
  }

  int CameraFocalPlaneMap::FocalPlaneXDependency() const {
    // Signed coefficients, not magnitudes: a falling sample term never wins.
    return m_transx[1] > m_transx[2] ? 1 : 2;
  }
}
