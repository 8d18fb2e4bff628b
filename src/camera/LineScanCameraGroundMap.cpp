#include "LineScanCameraGroundMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <QList>

#include "Camera.h"
#include "CameraDetectorMap.h"
#include "Distance.h"
#include "FunctionTools.h"
#include "IException.h"
#include "Latitude.h"
#include "LineOffsetFunctor.h"
#include "Longitude.h"
#include "SensorSurfacePointDistanceFunctor.h"
#include "SurfacePoint.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    //! Detector lines between the point and the active line at which a time is accepted.
    constexpr double OffsetTolerance = 1.0e-8;
    constexpr int SecantSteps = 10;
    constexpr int BrentEvaluations = 200;

    //! Orders (time, offset) points by time.
    bool ptXLessThan(const QList<double> &l1, const QList<double> &l2) {
      return l1[0] < l2[0];
    }

    int signOf(double value) {
      return (value > 0.0) - (value < 0.0);
    }

    //! The real roots of y = a x^2 + b x + c, in the numerically stable form.
    std::vector<double> quadraticRoots(double a, double b, double c) {
      const double discriminant = b * b - 4.0 * a * c;
      if (discriminant < 0.0) {
        return {};
      }
      const double q = b >= 0.0 ? -0.5 * (b + std::sqrt(discriminant))
                                : -0.5 * (b - std::sqrt(discriminant));
      std::vector<double> roots;
      if (a != 0.0) {
        roots.push_back(q / a);
      }
      if (c != 0.0 && q != 0.0) {
        roots.push_back(c / q);
      }
      return roots;
    }
  }

  LineScanCameraGroundMap::LineScanCameraGroundMap(Camera *parent) : CameraGroundMap(parent) {
  }

  bool LineScanCameraGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    const Distance radius = p_camera->LocalRadius(lat, lon);
    if (!radius.isValid()) {
      return false;
    }
    return SetGround(SurfacePoint(lat, lon, radius));
  }

  bool LineScanCameraGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    return FindFocalPlane(-1, surfacePoint) == Found;
  }

  bool LineScanCameraGroundMap::SetGround(const SurfacePoint &surfacePoint,
                                          const int &approxLine) {
    return FindFocalPlane(approxLine, surfacePoint) == Found;
  }

  void LineScanCameraGroundMap::placeAt(Camera &camera, const SurfacePoint &surfacePoint,
                                        double et, const char *outsideMessage,
                                        const char *unplacedMessage) {
    if (et < camera.cacheStartTime().Et() || et > camera.cacheEndTime().Et()) {
      throw IException(IException::ProgrammerError, outsideMessage, TAVI_FILEINFO);
    }
    iTime time;
    time = et;
    camera.setTime(time);
    if (!camera.Sensor::SetGround(surfacePoint, false)) {
      throw IException(IException::ProgrammerError, unplacedMessage, TAVI_FILEINFO);
    }
  }

  double LineScanCameraGroundMap::timeOfLine(double line) {
    p_camera->DetectorMap()->SetParent(p_camera->ParentSamples() / 2, line);
    return p_camera->time().Et();
  }

  double LineScanCameraGroundMap::FindSpacecraftDistance(int line,
                                                         const SurfacePoint &surfacePoint) {
    timeOfLine(line);
    if (!p_camera->Sensor::SetGround(surfacePoint, false)) {
      return DBL_MAX;
    }
    return p_camera->SlantDistance();
  }

  bool LineScanCameraGroundMap::placeVisible(double et, const SurfacePoint &surfacePoint) {
    iTime time;
    time = et;
    p_camera->setTime(time);
    return p_camera->Sensor::SetGround(surfacePoint, true);
  }

  int LineScanCameraGroundMap::accept(double et, const SurfacePoint &surfacePoint) {
    if (!placeVisible(et, surfacePoint)) {
      return NotFound;
    }
    LookCtoFocalPlaneXY();
    return Found;
  }

  int LineScanCameraGroundMap::FindFocalPlane(const int &approxLine,
                                              const SurfacePoint &surfacePoint) {
    m_evaluations = 0;
    if (p_camera->DetectorMap()->LineRate() == 0.0) {
      return NotFound;
    }
    const LineOffsetFunctor offset(p_camera, surfacePoint);
    const std::optional<double> et = approxLine >= 1 ? secantSearch(approxLine, offset)
                                                     : globalSearch(surfacePoint, offset);
    return et ? accept(*et, surfacePoint) : NotFound;
  }

  std::optional<double> LineScanCameraGroundMap::secantSearch(int approxLine,
                                                              const LineOffsetFunctor &offset) {
    const double start = p_camera->cacheStartTime().Et();
    const double end = p_camera->cacheEndTime().Et();
    const double lineRate = p_camera->DetectorMap()->LineRate();
    auto evaluate = [&](double et) {
      m_evaluations++;
      return offset(et);
    };

    // A line off the image starts the search at the image's nearer end
    // rather than at a time the navigation cache does not hold.
    double t0 = std::clamp(timeOfLine(approxLine), start, end);
    double f0 = evaluate(t0);
    if (std::fabs(f0) < OffsetTolerance) {
      return t0;
    }
    double t1 = t0 + lineRate;
    if (!(t1 < end)) {
      t1 = t0 - lineRate;
    }
    // An image of a single line has no time a line before or after the
    // first one within its span: the second time is then the span's farther end.
    if (t1 < start) {
      t1 = t0 - start < end - t0 ? end : start;
    }
    double f1 = evaluate(t1);
    for (int step = 0; step < SecantSteps && f1 != f0; step++) {
      const double et = std::clamp(t1 + (t0 - t1) * f1 / (f1 - f0), start, end);
      const double f = evaluate(et);
      // The newest time replaces the older estimate farther from it.
      if (std::fabs(t0 - et) < std::fabs(t1 - et)) {
        t1 = et;
        f1 = f;
      }
      else {
        t0 = et;
        f0 = f;
      }
      if (std::fabs(f) < OffsetTolerance) {
        return et;
      }
    }
    return std::nullopt;
  }

  std::optional<double> LineScanCameraGroundMap::globalSearch(const SurfacePoint &surfacePoint,
                                                              const LineOffsetFunctor &offset) {
    const SensorSurfacePointDistanceFunctor distance(p_camera, surfacePoint);
    auto evaluate = [&](double et) {
      m_evaluations++;
      return offset(et);
    };
    auto distanceAt = [&](double et) {
      m_evaluations++;
      return distance(et);
    };

    const double t[3] = {p_camera->cacheStartTime().Et(),
                         (p_camera->cacheStartTime().Et() + p_camera->cacheEndTime().Et()) / 2.0,
                         p_camera->cacheEndTime().Et()};
    const double f[3] = {evaluate(t[0]), evaluate(t[1]), evaluate(t[2])};

    // A parabola through the three samples, fitted in coordinates of
    // comparable size so that times near 1e9 seconds lose nothing.
    const double mean = (t[0] + t[1] + t[2]) / 3.0;
    const double scale = 1.0 / std::hypot(t[0] - t[2], f[0] - f[2]);
    double x[3];
    double y[3];
    for (int i = 0; i < 3; i++) {
      x[i] = (t[i] - mean) * scale;
      y[i] = f[i] * scale;
    }
    const double w0 = y[0] / ((x[0] - x[1]) * (x[0] - x[2]));
    const double w1 = y[1] / ((x[1] - x[0]) * (x[1] - x[2]));
    const double w2 = y[2] / ((x[2] - x[0]) * (x[2] - x[1]));
    const double alpha = w0 + w1 + w2;
    const double beta = -(x[1] + x[2]) * w0 - (x[0] + x[2]) * w1 - (x[0] + x[1]) * w2;
    const double gamma = x[1] * x[2] * w0 + x[0] * x[2] * w1 + x[0] * x[1] * w2;
    const double discriminant = beta * beta - 4.0 * alpha * gamma;
    if (discriminant < 0.0) {
      return std::nullopt;
    }

    QList<QList<double>> points = {{t[0], f[0]}, {t[1], f[1]}, {t[2], f[2]}};
    std::optional<double> nearestRoot;
    double nearestDistance = DBL_MAX;
    double nearestOffset = 0.0;
    for (const double root : quadraticRoots(alpha, beta, gamma)) {
      if (root < x[0] || root > x[2]) {
        continue;
      }
      const double et = root / scale + mean;
      const double d = distanceAt(et);
      const double fr = evaluate(et);
      points.append({et, fr});
      if (!nearestRoot || d < nearestDistance) {
        nearestRoot = et;
        nearestDistance = d;
        nearestOffset = fr;
      }
    }
    if (nearestRoot && std::fabs(nearestOffset) < OffsetTolerance) {
      return nearestRoot;
    }

    // The model was not close enough: refine every change of sign between
    // neighbouring times, the samples included, so that a point near an
    // end of the image whose model root falls just outside it is found.
    std::sort(points.begin(), points.end(), ptXLessThan);
    std::vector<double> candidates;
    for (int i = 0; i < 3; i++) {
      // A point on the image's first or last edge may lie on the line
      // already at that end, with no change of sign beside it.
      if (std::fabs(f[i]) < OffsetTolerance) {
        candidates.push_back(t[i]);
      }
    }
    for (int i = 0; i + 1 < points.size(); i++) {
      if (signOf(points[i][1]) == signOf(points[i + 1][1])) {
        continue;
      }
      double root = 0.0;
      if (FunctionTools::brentsRootFinder(evaluate, points[i], points[i + 1], OffsetTolerance,
                                          BrentEvaluations, root)) {
        candidates.push_back(root);
      }
    }
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; i--) {
      if (!placeVisible(candidates[i], surfacePoint)) {
        candidates.erase(candidates.begin() + i);
      }
    }
    std::optional<double> best;
    double bestDistance = DBL_MAX;
    for (const double candidate : candidates) {
      const double d = distanceAt(candidate);
      if (!best || d < bestDistance) {
        best = candidate;
        bestDistance = d;
      }
    }
    return best;
  }
}
