/*
 * Writes the results of a bundle adjustment as three comma-separated reports: residuals per
 * measure, solved coordinates per point, and solved position and pointing per image. The three
 * output methods share one path: writeReport supplies a path to a lambda, which opens it through
 * CFile, writes the header lines and then the rows, and returns what finish() says about the
 * writes. They read the control net, the serial number list and the solve's corrections and sigmas
 * held in the class, so they belong after a solve. Headers and rows are built separately from the
 * same settings, so a column added to one must be added to the other at the same place.
 */
#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QStringList>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FixedFormat.h"
#include "Distance.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "SerialNumberList.h"
#include "SpacecraftPosition.h"
#include "SpecialPixel.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    // The two factors are reciprocals, 180/pi and pi/180. Angles are held in radians and reported
    // in degrees, while std::cos needs a latitude in degrees turned back into radians.
    constexpr double DegreesPerRadian = 57.29577951308232;
    constexpr double RadiansPerDegree = 0.017453292519943295;

    /**
     * A C file closed when it leaves scope: a new, empty report file (a
     * ReplacementFile's), opened without truncating it.
     */
    struct CFile {
      // Mode "r+" fails when the file does not exist, so the file must have been created
      // beforehand. On failure the pointer is null, and callers test it before the first write.
      explicit CFile(const QString &name)
          : file(std::fopen(QFile::encodeName(name).constData(), "r+")) {}
      ~CFile() {
        // The pointer is null after finish() or a failed open, which keeps this from closing a
        // file twice or closing nothing.
        if (file) std::fclose(file);
      }
      //! Closes the file; whether every write reached it.
      bool finish() {
        // Output is buffered, so a full disk may show up only when fclose flushes the last block;
        // that is why the result of the close counts as well as the error flag. The file must be
        // open when this is called.
        const bool written = !std::ferror(file) && std::fclose(file) == 0;
        file = nullptr;
        return written;
      }
      FILE *file;
    };

    //! The column tags of a polynomial of n coefficients, for the image file's first header.
    QStringList coefficientLabels(const QString &axis, int n) {
      // Labels run from the highest letter down, with the power of t rising. For axis X and n = 3
      // the letter starts at 'c', giving "X(c),", "X(bt)," and "X(at2),". With n = 0 or 1 there is
      // a single plain "X,", so an axis that is not solved still has its group.
      QStringList labels;
      const int c = std::max(n, 1);
      char letter = char('a' - 1 + n);
      for (int i = 0; i < c; i++, letter--) {
        QString label;
        if (c == 1) {
          label = axis + ",";
        }
        else {
          QString tag = QString(QChar(letter));
          if (i == 1) tag += "t";
          else if (i >= 2) tag += "t" + QString::number(i);
          label = axis + "(" + tag + "),";
        }
        // One label per column of a coefficient's group: initial, correction, final, a priori
        // sigma and adjusted sigma. The 5 must match the five values a row writes per coefficient.
        for (int k = 0; k < 5; k++) labels << label;
      }
      return labels;
    }
  }


  // The returned text is a string literal, so callers may keep the pointer and must not free it. A
  // type outside the three named ones yields "UNKNOWN".
  const char *BundleAdjust::pointStatusText(const ControlPoint &point) {
    switch (point.GetType()) {
      case ControlPoint::Fixed: return "FIXED";
      case ControlPoint::Constrained: return "CONSTRAINED";
      case ControlPoint::Free: return "FREE";
      default: return "UNKNOWN";
    }
  }


  // Writes one row per measure, grouped by point. Ignored points and measures are left out, as are
  // measures without a camera, but rejected measures stay in and are flagged at the end of their
  // row.
  bool BundleAdjust::OutputResiduals() {
    return writeReport(reportName("residuals.csv"), [&](const QString &path) {
      CFile out(path);
      if (!out.file) {
        return false;
      }
      std::fputs(",,,x image,y image,Measured,Measured,sample,line,Residual Vector\n", out.file);
      std::fputs("Point,Image,Image,coordinate,coordinate,Sample,Line,residual,residual,"
                 "Magnitude\n",
                 out.file);
      std::fputs("Label,Filename,Serial Number,(mm),(mm),(pixels),(pixels),(pixels),(pixels),"
                 "(pixels),Rejected\n",
                 out.file);
      std::string line;
      // Each image's names are converted once, not once per measure.
      std::vector<QByteArray> files, serials;
      // Both lists are filled in serial number list order, so the index found for a measure's
      // serial number below picks the matching file name and serial.
      for (int k = 0; k < m_serialNumberList->size(); k++) {
        files.push_back(toEightBit(m_serialNumberList->fileName(k)));
        serials.push_back(toEightBit(m_serialNumberList->serialNumber(k)));
      }
      for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
        const ControlPoint *point = m_controlNet->GetPoint(i);
        if (point->IsIgnored()) continue;
        const QByteArray id = toEightBit(point->GetId());
        for (int j = 0; j < point->GetNumMeasures(); j++) {
          const ControlMeasure *measure = point->GetMeasure(j);
          if (measure->IsIgnored() || !measure->Camera()) continue;
          const int s = m_serialNumberList->serialNumberIndex(measure->GetCubeSerialNumber());
          // A measure whose serial number has no entry in the list is skipped; without this test a
          // negative index would read outside the cached names.
          if (s < 0 || s >= int(files.size())) continue;
          // The line of "%s,%s,%s" and seven "%16.8lf" fields, with ",*" for a rejected measure.
          line.assign(id.constData());
          line += ',';
          line += files[size_t(s)].constData();
          line += ',';
          line += serials[size_t(s)].constData();
          const double values[7] = {measure->GetFocalPlaneMeasuredX(),
                                    measure->GetFocalPlaneMeasuredY(),
                                    measure->GetSample(),
                                    measure->GetLine(),
                                    measure->GetSampleResidual(),
                                    measure->GetLineResidual(),
                                    measure->GetResidualMagnitude()};
          for (double value : values) {
            line += ',';
            appendFixed(line, value, 16, 8);
          }
          // The "*" fills the Rejected column, so a rejected measure has eleven fields and an
          // accepted one ends after ten.
          line += measure->IsRejected() ? ",*\n" : "\n";
          std::fwrite(line.data(), 1, line.size(), out.file);
        }
      }
      return out.finish();
    });
  }


  // Writes one row per point that is neither ignored nor rejected. Error propagation adds three
  // sigma columns between the coordinates and the corrections, making 17 columns instead of 14;
  // headers and rows test the same flag and so agree.
  bool BundleAdjust::OutputPointsCSV() {
    return writeReport(reportName("bundleout_points.csv"), [&](const QString &path) {
      CFile out(path);
      if (!out.file) {
        return false;
      }
      if (m_errorPropagation) {
        std::fputs("Point,Point,Accepted,Rejected,Residual,3-d,3-d,3-d,Sigma,Sigma,Sigma,"
                   "Correction,Correction,Correction,Coordinate,Coordinate,Coordinate\n",
                   out.file);
        std::fputs("ID,,,,,Latitude,Longitude,Radius,Latitude,Longitude,Radius,Latitude,Longitude,"
                   "Radius,X,Y,Z\n",
                   out.file);
        std::fputs("Label,Status,Measures,Measures,RMS,(dd),(dd),(km),(m),(m),(m),(m),(m),(m),(km),"
                   "(km),(km)\n",
                   out.file);
      }
      else {
        std::fputs("Point,Point,Accepted,Rejected,Residual,3-d,3-d,3-d,Correction,Correction,"
                   "Correction,Coordinate,Coordinate,Coordinate\n",
                   out.file);
        std::fputs(",,,,,Latitude,Longitude,Radius,Latitude,Longitude,Radius,X,Y,Z\n", out.file);
        std::fputs("Label,Status,Measures,Measures,RMS,(dd),(dd),(km),(m),(m),(m),(km),(km),(km)\n",
                   out.file);
      }
      std::string line;
      size_t slot = 0;
      for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
        const ControlPoint *point = m_controlNet->GetPoint(i);
        if (point->IsIgnored()) continue;
        // Corrections are kept per non-ignored point, rejected ones included.
        const size_t n = slot++;
        if (point->IsRejected()) continue;
        const SurfacePoint sp = point->GetAdjustedSurfacePoint();
        // Zeros stand in when no correction is stored for this slot, so the row keeps its full set
        // of columns.
        PointVector c = boost::numeric::ublas::zero_vector<double>(3);
        if (n < m_pointCorrections.size()) c = m_pointCorrections[n];
        const double lat = sp.GetLatitude().degrees();
        const double lon = sp.GetLongitude().degrees();
        const double radius = sp.GetLocalRadius().kilometers();
        const double cLat = c(0) * m_radiansToMeters;
        // The correction holds latitude and longitude in radians and radius in kilometers, all
        // reported in meters. Meridians converge towards the poles, so a longitude step is
        // shortened by the cosine of the latitude: at 60 degrees it covers half the distance of
        // the same step in latitude. A radius correction of 0.002 becomes 2 meters.
        const double cLon = c(1) * m_radiansToMeters * std::cos(lat * RadiansPerDegree);
        const double cRad = c(2) * 1000.0;
        const int measures = point->GetNumMeasures();
        const int rejected = point->GetNumberOfRejectedMeasures();
        // "%s,%s,%d,%d,%6.2lf", then "%16.8lf" fields: coordinates, sigmas
        // with error propagation, corrections and body-fixed coordinates.
        line.assign(toEightBit(point->GetId()).constData());
        line += ',';
        line += pointStatusText(*point);
        // Accepted measures are those left after the rejected ones: 10 measures with 2 rejected
        // print as "8,2".
        line += ',' + std::to_string(measures - rejected) + ',' + std::to_string(rejected) + ',';
        appendFixed(line, point->GetResidualRms(), 6, 2);
        for (double value : {lat, lon, radius}) {
          line += ',';
          appendFixed(line, value, 16, 8);
        }
        if (m_errorPropagation) {
          // A sigma the solve did not compute is "N/A", as in the image file.
          for (const double sigma : {sp.GetLatSigmaDistance().meters(),
                                     sp.GetLonSigmaDistance().meters(),
                                     sp.GetLocalRadiusSigma().meters()}) {
            line += ',';
            if (IsSpecial(sigma)) line += "N/A";
            else appendFixed(line, sigma, 16, 8);
          }
        }
        for (double value : {cLat, cLon, cRad, sp.GetX().kilometers(), sp.GetY().kilometers(),
                             sp.GetZ().kilometers()}) {
          line += ',';
          appendFixed(line, value, 16, 8);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out.file);
      }
      return out.finish();
    });
  }


  // Writes one row per image that has a camera, a position and a rotation. The numbers of solved
  // coefficients, n for position and m for pointing, set the width of both headers and of the
  // rows; an unsolved part falls back to one group per axis.
  bool BundleAdjust::OutputImagesCSV() {
    return writeReport(reportName("bundleout_images.csv"), [&](const QString &path) {
      CFile out(path);
      if (!out.file) {
        return false;
      }
      const int n = solvedPositionCoefficients();
      const int m = solvedPointingCoefficients();

      QStringList first;
      first << "Image,"
            << "rms,"
            << "rms,"
            << "rms,";
      for (const QString axis : {"X", "Y", "Z"}) first << coefficientLabels(axis, n);
      // The second header has a group for every group of the rows, so the
      // first one gets the pointing labels too when pointing is not solved
      // (the rows then carry the image's centre angles).
      first << coefficientLabels("RA", m) << coefficientLabels("DEC", m);
      if (m > 0 && m_solveTwist) first << coefficientLabels("TWIST", m);
      else first << coefficientLabels("TWIST", 1);
      std::fprintf(out.file, "%s\n", first.join("").toLatin1().constData());

      QStringList second;
      second << "Filename,"
             << "sample res,"
             << "line res,"
             << "total res,";
      // Counts the five-column groups. With n = 3 and m = 2 there are 9 + 6 = 15 groups when twist
      // is solved, and 9 + 4 + 1 = 14 when it is not, since twist then keeps a single group.
      int groups = n > 0 ? 3 * n : 3;
      if (m > 0) groups += m_solveTwist ? 3 * m : 2 * m + 1;
      else groups += 3;
      for (int g = 0; g < groups; g++) {
        second << "Initial,"
               << "Correction,"
               << "Final,"
               << "Apriori Sigma,"
               << "Adj Sigma,";
      }
      // The header labels carry their own commas and are joined with nothing between them, unlike
      // the row values, which are joined with commas.
      std::fprintf(out.file, "%s\n", second.join("").toLatin1().constData());

      const bool sigmas = m_errorPropagation && m_converged;
      for (int i = 0; i < m_serialNumberList->size(); i++) {
        Camera *camera = m_controlNet->Camera(i);
        // A skipped image leaves no row, but i still advances, so statistics and solution columns
        // are looked up by the image's place in the list and not by row number.
        if (!camera) continue;
        SpicePosition *position = camera->instrumentPosition();
        SpiceRotation *rotation = camera->instrumentRotation();
        if (!position || !rotation) continue;

        QStringList values;
        values << m_serialNumberList->fileName(i);
        const Statistics empty;
        const size_t k = size_t(i);
        values << toString((k < m_imageSampleResidualStats.size() ? m_imageSampleResidualStats[k]
                                                                   : empty).Rms());
        values << toString(
            (k < m_imageLineResidualStats.size() ? m_imageLineResidualStats[k] : empty).Rms());
        values << toString(
            (k < m_imageResidualStats.size() ? m_imageResidualStats[k] : empty).Rms());

        // col is the running index into the whole solution, starting at this image's first column,
        // and local is the same position counted from zero within the image. Both advance
        // together.
        int col = ImageIndex(i);
        int local = 0;
        // Writes one group and steps to the next parameter, so the order of the calls decides
        // which correction goes with which value: X, Y, Z, then the angles. The stored value
        // already includes the correction, so the initial one is found by subtraction: 0.5 radians
        // with a correction of 0.1 prints about 22.918, 5.730 and 28.648 degrees. The a priori
        // sigma is written as stored, without the scale.
        auto solvedGroup = [&](double value, double apriori, double scale) {
          const double delta = imageCorrection(col);
          values << toString((value - delta) * scale) << toString(delta * scale)
                 << toString(value * scale) << toString(apriori);
          // The adjusted sigma is read only once it is known to exist for this parameter;
          // otherwise "N/A" holds the column so later groups do not shift.
          if (sigmas && hasImageAdjustedSigma(i, col, local)) {
            values << toString(imageAdjustedSigma(i, col, local) * scale);
          }
          else {
            values << "N/A";
          }
          col++;
          local++;
        };
        // Sigmas are listed by coefficient, not by axis, so the three axes share entry j. A
        // coefficient beyond the end of the list is reported as -1.
        auto sigmaOf = [](const std::vector<double> &list, int j) {
          return size_t(j) < list.size() ? list[size_t(j)] : -1.0;
        };

        if (n > 0) {
          std::vector<double> axes[3];
          position->GetPolynomial(axes[0], axes[1], axes[2]);
          for (int a = 0; a < 3; a++) {
            for (int j = 0; j < n; j++) {
              // A polynomial with fewer coefficients than were solved for is padded with 0.0,
              // since solvedGroup must still run for each coefficient to keep col and local in
              // step.
              const double v = size_t(j) < axes[a].size() ? axes[a][size_t(j)] : 0.0;
              solvedGroup(v, sigmaOf(m_positionSigmas, j), 1.0);
            }
          }
        }
        else {
          const std::vector<double> centre = position->GetCenterCoordinate();
          // Position was not solved, so the centre coordinate serves as both initial and final
          // value with a zero correction. These groups do not advance col, because they have no
          // column in the solution.
          for (int a = 0; a < 3; a++) {
            values << toString(centre[size_t(a)]) << "0" << toString(centre[size_t(a)]) << "0"
                   << "N/A";
          }
        }

        if (m > 0) {
          std::vector<double> angles[3];
          rotation->GetPolynomial(angles[0], angles[1], angles[2]);
          const int solved = m_solveTwist ? 3 : 2;
          for (int a = 0; a < solved; a++) {
            for (int j = 0; j < m; j++) {
              const double v = size_t(j) < angles[a].size() ? angles[a][size_t(j)] : 0.0;
              solvedGroup(v, sigmaOf(m_pointingSigmas, j), DegreesPerRadian);
            }
          }
          // Twist left out of the solve still fills its one header group, using the constant term
          // of its polynomial, or 0.0 if there is none, unchanged from initial to final.
          if (!m_solveTwist) {
            const double v = (angles[2].empty() ? 0.0 : angles[2][0]) * DegreesPerRadian;
            values << toString(v) << "0.0" << toString(v) << "0.0"
                   << "N/A";
          }
        }
        else if (camera->GetCameraType() != 3) {
          const std::vector<double> centre = rotation->GetCenterAngles();
          for (int a = 0; a < 3; a++) {
            const double v = centre[size_t(a)] * DegreesPerRadian;
            values << toString(v) << "0.0" << toString(v) << "0.0"
                   << "N/A";
          }
        }
        std::fprintf(out.file, "%s\n", toEightBit(values.join(",")).constData());
      }
      return out.finish();
    });
  }
}
