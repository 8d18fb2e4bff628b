/*
 * Runs the camera over every sample of a line and stores the requested quantities in one vector
 * each, indexed from 0. Callers enable quantities first; each getter then goes through loaded,
 * which has loadBuffers bring the line in and returns the vector of that quantity. The getters
 * share m_lastLine, so the first request for a line pays for every enabled quantity and the others
 * find it ready.
 */
#include "CameraBuffers.h"

#include <limits>

#include "Angle.h"
#include "Camera.h"
#include "Distance.h"

namespace Tavi {
  namespace {
    // The calculator takes NaN as its form of Null, so a sample without a camera value enters an
    // equation as a Null pixel does.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  }

  CameraBuffers::CameraBuffers(Camera *camera) : m_camera(camera), m_lastLine(-1) {
  }

  CameraBuffers::~CameraBuffers() = default;

  // A vector that exists marks its quantity as wanted, a null pointer as not. Enabling again keeps
  // the vector, so an equation may name a quantity twice. Enable before the first load: a quantity
  // added while its line is held stays empty until another line is loaded.
  void CameraBuffers::enable(Quantity &quantity) {
    if (!quantity) {
      quantity = std::make_unique<QVector<double>>();
    }
  }

  void CameraBuffers::enablePhaBuffer() { enable(m_phaBuffer); }
  void CameraBuffers::enableInaBuffer() { enable(m_inaBuffer); }
  void CameraBuffers::enableEmaBuffer() { enable(m_emaBuffer); }
  void CameraBuffers::enablePhalBuffer() { enable(m_phalBuffer); }
  void CameraBuffers::enableInalBuffer() { enable(m_inalBuffer); }
  void CameraBuffers::enableEmalBuffer() { enable(m_emalBuffer); }
  void CameraBuffers::enableResBuffer() { enable(m_resBuffer); }
  void CameraBuffers::enableLatBuffer() { enable(m_latBuffer); }
  void CameraBuffers::enableLonBuffer() { enable(m_lonBuffer); }
  void CameraBuffers::enableRadiusBuffer() { enable(m_radiusBuffer); }

  // The vector is overwritten when another line is loaded, so a caller that needs it longer must
  // hold a copy.
  QVector<double> *CameraBuffers::loaded(Quantity &quantity, int currentLine, int ns) {
    loadBuffers(currentLine, ns);
    return quantity.get();
  }

  QVector<double> *CameraBuffers::getPhaBuffer(int currentLine, int ns) {
    return loaded(m_phaBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getInaBuffer(int currentLine, int ns) {
    return loaded(m_inaBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getEmaBuffer(int currentLine, int ns) {
    return loaded(m_emaBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getPhalBuffer(int currentLine, int ns) {
    return loaded(m_phalBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getInalBuffer(int currentLine, int ns) {
    return loaded(m_inalBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getEmalBuffer(int currentLine, int ns) {
    return loaded(m_emalBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getResBuffer(int currentLine, int ns) {
    return loaded(m_resBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getLatBuffer(int currentLine, int ns) {
    return loaded(m_latBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getLonBuffer(int currentLine, int ns) {
    return loaded(m_lonBuffer, currentLine, ns);
  }

  QVector<double> *CameraBuffers::getRadiusBuffer(int currentLine, int ns) {
    return loaded(m_radiusBuffer, currentLine, ns);
  }

  void CameraBuffers::loadBuffers(int currentLine, int ns) {
    // Only the line is compared, not ns, so one object has to be asked with the same sample count
    // throughout.
    if (currentLine == m_lastLine) {
      return;
    }
    // The line counts as held only once its pass is complete: a camera
    // failure part way must not leave a half old line for the next request.
    m_lastLine = -1;

    // The per-point quantities in the order they are stored, each with its source.
    Quantity *const pointQuantities[] = {&m_phaBuffer, &m_inaBuffer, &m_emaBuffer,
                                         &m_latBuffer, &m_lonBuffer, &m_resBuffer,
                                         &m_radiusBuffer};
    Quantity *const localQuantities[] = {&m_phalBuffer, &m_inalBuffer, &m_emalBuffer};
    // A negative count becomes 0, which leaves empty vectors and skips the loop.
    const int samples = ns > 0 ? ns : 0;
    for (Quantity *quantity : pointQuantities) {
      if (*quantity) {
        (*quantity)->resize(samples);
      }
    }
    for (Quantity *quantity : localQuantities) {
      if (*quantity) {
        (*quantity)->resize(samples);
      }
    }
    const bool anyLocal = m_phalBuffer || m_inalBuffer || m_emalBuffer;

    for (int i = 0; i < samples; i++) {
      // Camera samples count from 1: i = 0 asks for sample 1. On failure NaN must be written to
      // every enabled vector, since resize keeps the values of the line before.
      if (!m_camera->SetImage(double(i + 1), double(currentLine))) {
        for (Quantity *quantity : pointQuantities) {
          if (*quantity) {
            (**quantity)[i] = NaN;
          }
        }
        for (Quantity *quantity : localQuantities) {
          if (*quantity) {
            (**quantity)[i] = NaN;
          }
        }
        continue;
      }
      if (m_phaBuffer) (*m_phaBuffer)[i] = m_camera->PhaseAngle();
      if (m_inaBuffer) (*m_inaBuffer)[i] = m_camera->IncidenceAngle();
      if (m_emaBuffer) (*m_emaBuffer)[i] = m_camera->EmissionAngle();
      if (m_latBuffer) (*m_latBuffer)[i] = m_camera->UniversalLatitude();
      if (m_lonBuffer) (*m_lonBuffer)[i] = m_camera->UniversalLongitude();
      if (m_resBuffer) (*m_resBuffer)[i] = m_camera->PixelResolution();
      if (m_radiusBuffer) (*m_radiusBuffer)[i] = m_camera->LocalRadius().meters();

      if (anyLocal) {
        Angle phase;
        Angle incidence;
        Angle emission;
        bool success = false;
        // The local angles may fail at a point the camera did find; then only these three become
        // NaN, and latitude, phase and the rest keep their values.
        m_camera->LocalPhotometricAngles(phase, incidence, emission, success);
        if (m_phalBuffer) (*m_phalBuffer)[i] = success ? phase.degrees() : NaN;
        if (m_inalBuffer) (*m_inalBuffer)[i] = success ? incidence.degrees() : NaN;
        if (m_emalBuffer) (*m_emalBuffer)[i] = success ? emission.degrees() : NaN;
      }
    }
    m_lastLine = currentLine;
  }
}
