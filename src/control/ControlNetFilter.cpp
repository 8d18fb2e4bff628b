/*
 * Removes from a control network the points, or the images' measures, that fail a criterion given
 * in a PVL group, and reports the survivors as comma-separated rows. Each public filter reads its
 * bounds from the group, walks the network or the remaining image list from the last index down,
 * deletes what fails and then calls GenerateImageStats so that the next filter starts from current
 * statistics. Filters are meant to be chained on the same network: deletions add up, and a filter
 * writes its header and rows when lastFilter is set. Point filters mostly share pointPass, while
 * image filters also shorten m_filteredSerialNumList. An output file has to be set before a
 * reporting filter runs.
 */
#include "ControlNetFilter.h"

#include <cfloat>
#include <functional>
#include <cmath>
#include <memory>
#include <vector>

#include <QHash>
#include <QStringList>

#include "Camera.h"
#include "CameraFactory.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    //! The first value of the keyword, or nothing when the group lacks it.
    bool firstValue(const PvlGroup &group, const char *name, QString &value) {
      // The caller's value stays untouched when the keyword is missing. The distance filters
      // depend on this: they preset the units to "pixels" and call this without looking at the
      // result.
      if (!group.hasKeyword(name)) return false;
      value = group.findKeyword(name)[0];
      return true;
    }

    double readReal(const PvlGroup &group, const char *name, double defaultValue,
                    bool emptyGivesDefault, bool absolute) {
      QString text;
      if (!firstValue(group, name, text)) return defaultValue;
      if (emptyGivesDefault && text.isEmpty()) return defaultValue;
      const double value = toDouble(text);
      return absolute ? std::fabs(value) : value;
    }

    // Unlike readReal, this never drops a sign. The callers test for negative bounds themselves
    // and refuse the definition.
    int readInt(const PvlGroup &group, const char *name, int defaultValue,
                bool emptyGivesDefault) {
      QString text;
      if (!firstValue(group, name, text)) return defaultValue;
      if (emptyGivesDefault && text.isEmpty()) return defaultValue;
      return toInt(text);
    }

    //! Exactly "1" or, in any case, "true".
    bool readFlag(const QString &text) { return text == "1" || text.toLower() == "true"; }

    /**
     * The checks of the bounds are written as what a valid definition
     * satisfies, so that a bound that is not a number, which orders with
     * nothing, is refused too: every value would fall outside it and every
     * point or image be removed.
     */
    void invalidDefinition(const QString &group) {
      throw IException(IException::UserError, "Invalid Deffile - Check " + group + " Group\n",
                       TAVI_FILEINFO);
    }

    //! The parts between "*"s occur in the subject in order; no parts match everything.
    bool expressionMatches(const QStringList &parts, const QString &subject) {
      // Each part is searched for from the end of the previous hit, so parts cannot overlap or
      // swap. For "AB*12" and the subject "XABC12", "AB" is found at 1, the search resumes at 3
      // and "12" is found at 4: a match. In "12AB" the search for "12" resumes at 4 and fails. The
      // ends are not anchored, so text before the first part and after the last is accepted even
      // without a "*" there.
      int from = 0;
      for (const QString &part : parts) {
        const int at = subject.indexOf(part, from, Qt::CaseSensitive);
        if (at < 0) return false;
        from = at + part.size();
      }
      return true;
    }

    // Dropping empty parts makes leading, trailing and doubled stars harmless: "**AB*" gives just
    // "AB". An expression of stars alone gives an empty list, which expressionMatches accepts for
    // every subject.
    QStringList expressionParts(const QString &expression) {
      return expression.split("*", Qt::SkipEmptyParts);
    }

    const char *boolText(bool value) { return sBoolean[value ? 1 : 0]; }

    //! The seven image statistics the reports write, in their order.
    const int ReportedImageStats[] = {
        ControlNetStatistics::ImageTotalPoints,       ControlNetStatistics::ImagePointsIgnored,
        ControlNetStatistics::ImagePointsEditLocked,  ControlNetStatistics::ImagePointsFixed,
        ControlNetStatistics::ImagePointsConstrained, ControlNetStatistics::ImagePointsFree,
        ControlNetStatistics::ImageConvexHullRatio};

    // Straight-line distance in pixels: offsets of 3 samples and 4 lines give 5. It looks at
    // coordinates alone, and swapping the two measures gives the same result.
    double imageDistance(const ControlMeasure &a, const ControlMeasure &b) {
      const double ds = a.GetSample() - b.GetSample();
      const double dl = a.GetLine() - b.GetLine();
      return std::sqrt(ds * ds + dl * dl);
    }

    //! Where the camera put one measure: degrees and the local radius.
    struct CameraGround {
      bool mapped = false;
      double latitude = 0.0;
      double longitude = 0.0;
      Distance radius;
    };

    // SetImage moves the camera to the measure's pixel, and the three values read afterwards
    // belong to that position, so they must be taken before the camera is moved again. If the
    // pixel has no ground position, mapped stays false and the other fields keep their defaults;
    // callers must test mapped first.
    CameraGround mapThrough(Camera &camera, const ControlMeasure &measure) {
      CameraGround ground;
      if (camera.SetImage(measure.GetSample(), measure.GetLine())) {
        ground.mapped = true;
        ground.latitude = camera.UniversalLatitude();
        ground.longitude = camera.UniversalLongitude();
        ground.radius = camera.LocalRadius();
      }
      return ground;
    }

    // Takes latitude and longitude in degrees, the unit that mapThrough delivers.
    SurfacePoint surfacePoint(double latitude, double longitude, const Distance &radius) {
      SurfacePoint point;
      point.SetSpherical(Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
                         Longitude(longitude, Angle::Degrees), radius);
      return point;
    }
  }


  // The same serial number file feeds two lists. m_filteredSerialNumList shrinks as images are
  // filtered out and drives the loops of the image filters. m_serialNumList is used here for
  // looking up file names, and no filter in this class deletes from it.
  ControlNetFilter::ControlNetFilter(ControlNet *net, QString &serialNumFile, Progress *progress)
      : ControlNetStatistics(net, serialNumFile, progress),
        m_filteredSerialNumList(serialNumFile, true, nullptr) {}


  ControlNetFilter::~ControlNetFilter() {
    if (m_outputStream.is_open()) m_outputStream.close();
  }


  // May be called again to switch files: the previous one is closed first, and the new one is
  // truncated. The precision of 15 digits governs numbers streamed directly, such as latitudes and
  // point distances, and not those that go through toString first.
  void ControlNetFilter::SetOutputFile(QString outputFile) {
    if (m_outputStream.is_open()) m_outputStream.close();
    m_outputStream.open(FileName(outputFile).expanded().toLocal8Bit().constData(),
                        std::ios::out | std::ios::trunc);
    if (m_outputStream.is_open()) m_outputStream.clear();
    m_outputStream.precision(15);
  }


  // Ends a row and flushes it, so rows already finished are in the file even if a later step of
  // the filter throws.
  void ControlNetFilter::line() {
    m_outputStream << "\n";
    m_outputStream.flush();
  }


  void ControlNetFilter::PointStatsHeader() {
    out() << "PointID, PointType, PointIgnored, PointEditLocked, TotalMeasures, MeasuresIgnored, "
             "MeasuresEditLocked, ";
  }


  // After the file name and serial number, the titles follow the order of ReportedImageStats.
  // Change the two together, or the values land under the wrong titles.
  void ControlNetFilter::CubeStatsHeader() {
    out() << "FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
             "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, "
             "ImageConvexHullRatio,";
  }


  // Writes the seven columns of PointStatsHeader and ends with a separator, so the caller must go
  // on with its own columns directly. The ignored count is derived: 5 measures of which 3 are
  // valid give 2.
  void ControlNetFilter::PointStats(const ControlPoint &point) {
    out() << point.GetId().toStdString() << ", " << sPointType[point.GetType()] << ", "
          << boolText(point.IsIgnored()) << ", " << boolText(point.IsEditLocked()) << ", "
          << point.GetNumMeasures() << ", "
          << point.GetNumMeasures() - point.GetNumValidMeasures() << ", "
          << point.GetNumLockedMeasures() << ", ";
  }


  // Ends without a separator, unlike PointStats, so whatever follows has to begin with ", ".
  void ControlNetFilter::PrintCubeFileSerialNum(const ControlMeasure &measure) {
    const QString sn = measure.GetCubeSerialNumber();
    out() << m_serialNumList.fileName(sn).toStdString() << ", " << sn.toStdString();
  }


  // Lifts the edit lock first, so the deletion always meets an unlocked point: a lock does not
  // protect a point from being filtered out. Points above the index move down by one, which is why
  // the callers loop downwards.
  void ControlNetFilter::FilterOutPoint(int pointIndex) {
    ControlPoint *point = m_net->GetPoint(pointIndex);
    if (point->IsEditLocked()) point->SetEditLock(false);
    m_net->DeletePoint(pointIndex);
  }


  void ControlNetFilter::FilterOutMeasuresBySerialNum(QString serialNum) {
    // Works on its own copy of the list, because deleting a measure from its point changes which
    // measures the image has while the loop is still running.
    const QList<ControlMeasure *> measures = m_net->getGraphNode(serialNum)->getMeasures();
    for (ControlMeasure *listed : measures) {
      ControlPoint *point = m_net->GetPoint(listed->Parent()->GetId());
      const bool locked = point->IsEditLocked();
      // The point's lock is lifted just for the deletion and put back afterwards, since the point
      // itself stays in the network. The measure's lock is cleared for good, as the measure is
      // about to go.
      if (locked) point->SetEditLock(false);
      ControlMeasure *measure = point->GetMeasure(serialNum);
      measure->SetEditLock(false);
      point->Delete(serialNum);
      if (locked) point->SetEditLock(true);
    }
  }


  // Common frame of most point filters: keep decides, and a point that fails is deleted; row
  // reports a survivor at once. Rows therefore come out from the last point to the first. Since
  // GenerateImageStats runs after the loop, a row function must not rely on image statistics that
  // reflect this pass; PointCubeNamesFilter, which needs them, has its own loops.
  void ControlNetFilter::pointPass(bool writeRows,
                                   const std::function<bool(const ControlPoint &)> &keep,
                                   const std::function<void(const ControlPoint &)> &row) {
    // Deleting the point at an index moves only the points above it, all
    // of which have been visited.
    for (int i = m_net->GetNumPoints() - 1; i >= 0; i--) {
      const ControlPoint &point = *m_net->GetPoint(i);
      if (!keep(point)) {
        FilterOutPoint(i);
      }
      else if (writeRows) {
        row(point);
      }
    }
    GenerateImageStats();
  }


  // Keeps the points whose id contains the parts of the expression in order, with case respected.
  void ControlNetFilter::PointIDFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const QStringList parts = expressionParts(pvlGroup.findKeyword("Expression")[0]);
    if (lastFilter) {
      PointStatsHeader();
      line();
    }
    // A point is written once its parts have matched: no parts, no row.
    pointPass(
        lastFilter && !parts.isEmpty(),
        [&](const ControlPoint &point) { return expressionMatches(parts, point.GetId()); },
        [&](const ControlPoint &point) {
          PointStats(point);
          line();
        });
  }


  // Keeps a point when at least one of its measures has a fit within the bounds, both ends
  // included. With bounds 0.5 and 0.9, a point with fits 0.3 and 0.7 stays, and the report lists
  // both measures, not just the one that qualified. A measure without a fit reads Null, which lies
  // below the non-negative lower bound and cannot save its point.
  void ControlNetFilter::PointGoodnessOfFitFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const double lessThan = readReal(pvlGroup, "LessThan", DBL_MAX, true, true);
    const double greaterThan = readReal(pvlGroup, "GreaterThan", 0.0, true, true);
    if (lastFilter) {
      PointStatsHeader();
      out() << "FileName, SerialNumber, GoodnessOfFit, MeasureType, MeasureIgnored, "
               "MeasureEditLocked, Reference";
      line();
    }
    auto fitOf = [](const ControlMeasure &measure) {
      return measure.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue();
    };
    pointPass(
        lastFilter,
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            const double fit = fitOf(*point.GetMeasure(m));
            if (fit >= greaterThan && fit <= lessThan) return true;
          }
          return false;
        },
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            const ControlMeasure &measure = *point.GetMeasure(m);
            const double fit = fitOf(measure);
            PointStats(point);
            PrintCubeFileSerialNum(measure);
            out() << ", " << (fit == Null ? QString("NA") : toString(fit, 14)).toStdString()
                  << ", " << measure.GetMeasureTypeString().toStdString();
            measureFlags(point, measure);
            line();
          }
        });
  }


  void ControlNetFilter::PointPropertiesFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    // Indexed by ControlPoint::GetType, so the order fixed, constrained, free must agree with that
    // type's values. A missing or empty PointType, or "all", leaves the three switched on; any
    // other text switches on just the type it names.
    bool types[3] = {true, true, true};
    QString text;
    if (firstValue(pvlGroup, "PointType", text)) {
      text = text.toLower();
      if (!text.isEmpty() && text != "all") {
        types[0] = text == "fixed";
        types[1] = text == "constrained";
        types[2] = text == "free";
      }
    }
    // A missing Ignore means that the state is not tested at all, which differs from Ignore =
    // false: that one keeps only the points that are not ignored.
    const bool testIgnore = firstValue(pvlGroup, "Ignore", text);
    const bool ignore = testIgnore && readFlag(text);
    if (lastFilter) {
      PointStatsHeader();
      line();
    }
    pointPass(
        lastFilter,
        [&](const ControlPoint &point) {
          return types[point.GetType()] && (!testIgnore || point.IsIgnored() == ignore);
        },
        [&](const ControlPoint &point) {
          PointStats(point);
          line();
        });
  }


  void ControlNetFilter::PointResMagnitudeFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const double lessThan = readReal(pvlGroup, "LessThan", DBL_MAX, true, true);
    const double greaterThan = readReal(pvlGroup, "GreaterThan", 0.0, true, true);
    // Equal bounds are allowed here, because the test in measureValueFilter includes both ends: 2
    // and 2 keep points with a measure of exactly 2.
    if (!(greaterThan <= lessThan)) invalidDefinition("Point_ResidualMagnitude");
    measureValueFilter(lessThan, greaterThan, &ControlMeasure::GetResidualMagnitude,
                       "ResidualMagnitude", lastFilter);
  }


  void ControlNetFilter::PointPixelShiftFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const double lessThan = readReal(pvlGroup, "LessThan", DBL_MAX, false, true);
    const double greaterThan = readReal(pvlGroup, "GreaterThan", 0.0, false, true);
    // Stricter than the residual filter: equal bounds are refused, although the shared test would
    // include both ends.
    if (!(greaterThan < lessThan)) invalidDefinition("Point_PixelShift");
    measureValueFilter(lessThan, greaterThan, &ControlMeasure::GetPixelShift, "PixelShift",
                       lastFilter);
  }


  // Shared by the residual and pixel shift filters, which differ in the measure value they read,
  // its title and their checks of the bounds. One measure within the bounds keeps the point, and
  // then all its measures are reported. The callers pass non-negative bounds, so a Null value
  // never qualifies; it is printed as "Null" when another measure has kept the point.
  void ControlNetFilter::measureValueFilter(double lessThan, double greaterThan,
                                            double (ControlMeasure::*value)() const,
                                            const char *title, bool lastFilter) {
    if (lastFilter) {
      out() << "PointID, PointType, PointIgnored, PointEditLocked, FileName, SerialNumber, "
            << title << ", MeasureType, MeasureIgnored, MeasureEditLocked, Reference, ";
      line();
    }
    pointPass(
        lastFilter,
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            const double v = (point.GetMeasure(m)->*value)();
            if (v >= greaterThan && v <= lessThan) return true;
          }
          return false;
        },
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            const ControlMeasure &measure = *point.GetMeasure(m);
            const double v = (measure.*value)();
            out() << point.GetId().toStdString() << ", " << sPointType[point.GetType()] << ", "
                  << boolText(point.IsIgnored()) << ", " << boolText(point.IsEditLocked())
                  << ", ";
            PrintCubeFileSerialNum(measure);
            out() << ", " << (v == Null ? QString("Null") : toString(v, 14)).toStdString()
                  << ", " << measure.GetMeasureTypeString().toStdString();
            measureFlags(point, measure);
            line();
          }
        });
  }


  void ControlNetFilter::PointEditLockFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    QString text;
    // A missing EditLock counts as false and still filters: the unlocked points stay and the
    // locked ones go. This is unlike Ignore in PointPropertiesFilter, where a missing keyword
    // turns the test off.
    const bool editLock = firstValue(pvlGroup, "EditLock", text) && readFlag(text);
    if (lastFilter) {
      PointStatsHeader();
      line();
    }
    pointPass(
        lastFilter, [&](const ControlPoint &point) { return point.IsEditLocked() == editLock; },
        [&](const ControlPoint &point) {
          // Repeats the columns of PointStats instead of calling it, because nothing follows them
          // here and the row has to end without a separator.
          out() << point.GetId().toStdString() << ", " << sPointType[point.GetType()] << ", "
                << boolText(point.IsIgnored()) << ", " << boolText(point.IsEditLocked()) << ", "
                << point.GetNumMeasures() << ", "
                << point.GetNumMeasures() - point.GetNumValidMeasures() << ", "
                << point.GetNumLockedMeasures();
          line();
        });
  }


  void ControlNetFilter::PointNumMeasuresEditLockFilter(const PvlGroup &pvlGroup,
                                                        bool lastFilter) {
    const int lessThan = readInt(pvlGroup, "LessThan", 32767, false);
    const int greaterThan = readInt(pvlGroup, "GreaterThan", 0, false);
    // Negative counts are refused rather than made positive. Equal bounds are valid and ask for an
    // exact number: 2 and 2 keep the points with exactly two locked measures.
    if (lessThan < 0 || greaterThan < 0 || lessThan < greaterThan) {
      invalidDefinition("Point_MeasureEditLock");
    }
    measureCountFilter(lessThan, greaterThan, &ControlPoint::GetNumLockedMeasures,
                       "FileName, SerialNumber, MeasureType, MeasureIgnored, MeasureEditLocked, "
                       "Reference",
                       lastFilter);
  }


  void ControlNetFilter::PointMeasuresFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    // An empty keyword falls back to the default here, whereas PointNumMeasuresEditLockFilter
    // passes the empty text on to toInt.
    const int lessThan = readInt(pvlGroup, "LessThan", 32767, true);
    const int greaterThan = readInt(pvlGroup, "GreaterThan", 0, true);
    if (lessThan < 0 || greaterThan < 0 || lessThan < greaterThan) {
      invalidDefinition("Point_NumMeasures");
    }
    measureCountFilter(lessThan, greaterThan, &ControlPoint::GetNumMeasures,
                       "FileName, SerialNum, MeasureType, MeasureIgnore, MeasureEditLock, "
                       "Reference",
                       lastFilter);
  }


  // Keeps points by a count read through a member pointer, either all measures or the locked ones.
  // Despite the keyword names both bounds are included: LessThan = 5 still keeps a point with 5.
  // The report has one row per measure, so a kept point with no measures leaves no row.
  void ControlNetFilter::measureCountFilter(int lessThan, int greaterThan,
                                            int (ControlPoint::*count)() const,
                                            const char *titles, bool lastFilter) {
    if (lastFilter) {
      PointStatsHeader();
      out() << titles;
      line();
    }
    pointPass(
        lastFilter,
        [&](const ControlPoint &point) {
          const int value = (point.*count)();
          return value >= greaterThan && value <= lessThan;
        },
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            const ControlMeasure &measure = *point.GetMeasure(m);
            PointStats(point);
            PrintCubeFileSerialNum(measure);
            out() << ", " << measure.GetMeasureTypeString().toStdString();
            measureFlags(point, measure);
            line();
          }
        });
  }


  void ControlNetFilter::measureFlags(const ControlPoint &point, const ControlMeasure &measure) {
    // The reference is recognised by address, so the measure passed in must be the point's own
    // object; a copy would always be reported as not the reference. The text starts with a
    // separator and ends without one.
    out() << ", " << boolText(measure.IsIgnored()) << ", " << boolText(measure.IsEditLocked())
          << ", " << boolText(point.GetRefMeasure() == &measure);
  }


  void ControlNetFilter::PointMeasurePropertiesFilter(const PvlGroup &pvlGroup,
                                                      bool lastFilter) {
    QString text;
    const bool testIgnore = firstValue(pvlGroup, "Ignore", text);
    const bool ignore = testIgnore && text.toLower() == "true";
    // Indexed by ControlMeasure::GetType, in the order candidate, manual, registered pixel,
    // registered subpixel.
    bool types[4] = {true, true, true, true};
    if (firstValue(pvlGroup, "MeasureType", text)) {
      text = text.toLower();
      if (!text.isEmpty() && text != "all") {
        types[0] = text == "candidate";
        types[1] = text == "manual";
        types[2] = text == "registeredpixel";
        types[3] = text == "registeredsubpixel";
      }
    }
    // One measure has to meet both conditions. With MeasureType = Candidate and Ignore = true, a
    // point that has an ignored manual measure and a candidate in use is removed, since neither of
    // them meets both. The same test picks the rows, so measures that fail it are left out of the
    // report even though their point stays.
    auto passes = [&](const ControlMeasure &measure) {
      return (!testIgnore || measure.IsIgnored() == ignore) && types[measure.GetType()];
    };
    if (lastFilter) {
      PointStatsHeader();
      out() << "FileName, SerialNumber, MeasureIgnored, MeasureType, MeasureEditLocked, "
               "Reference,";
      line();
    }
    pointPass(
        lastFilter,
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            if (passes(*point.GetMeasure(m))) return true;
          }
          return false;
        },
        [&](const ControlPoint &point) {
          for (int m = 0; m < point.GetNumMeasures(); m++) {
            const ControlMeasure &measure = *point.GetMeasure(m);
            if (!passes(measure)) continue;
            const QString sn = measure.GetCubeSerialNumber();
            PointStats(point);
            out() << m_serialNumList.fileName(sn).toStdString() << ", " << sn.toStdString()
                  << "," << boolText(measure.IsIgnored()) << ", "
                  << measure.GetMeasureTypeString().toStdString() << ", "
                  << boolText(measure.IsEditLocked()) << ", "
                  << boolText(point.GetRefMeasure() == &measure);
            line();
          }
        });
  }


  void ControlNetFilter::PointCubeNamesFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    QStringList serials;
    // Takes the first value of every keyword in the group, whatever the keyword is called. The
    // values are compared with serial numbers, case included, not with file names.
    for (auto it = pvlGroup.begin(); it != pvlGroup.end(); ++it) serials << (*it)[0];
    if (lastFilter) {
      PointStatsHeader();
      CubeStatsHeader();
      out() << "ImageMeasureIgnored, ImageMeasureEditLocked, ";
      line();
    }
    // Deletes first and reports in a second loop after GenerateImageStats, because the rows carry
    // image statistics that should reflect the points left. That is why pointPass, which writes
    // rows while it deletes, does not serve here. The second loop deletes nothing and can run
    // upwards.
    for (int i = m_net->GetNumPoints() - 1; i >= 0; i--) {
      const ControlPoint *point = m_net->GetPoint(i);
      bool keep = false;
      for (int m = 0; m < point->GetNumMeasures() && !keep; m++) {
        keep = serials.contains(point->GetMeasure(m)->GetCubeSerialNumber(), Qt::CaseSensitive);
      }
      if (!keep) FilterOutPoint(i);
    }
    GenerateImageStats();
    if (!lastFilter) return;
    for (int i = 0; i < m_net->GetNumPoints(); i++) {
      const ControlPoint *point = m_net->GetPoint(i);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        const ControlMeasure &measure = *point->GetMeasure(m);
        const QString sn = measure.GetCubeSerialNumber();
        PointStats(*point);
        out() << m_serialNumList.fileName(sn).toStdString() << ", " << sn.toStdString() << ", ";
        const std::vector<double> stats = GetImageStatsBySerialNum(sn);
        for (int column : ReportedImageStats) out() << stats[column] << ", ";
        out() << boolText(measure.IsIgnored()) << ", " << boolText(measure.IsEditLocked());
        line();
      }
    }
  }


  // Prefers the adjusted surface point, and otherwise maps the reference measure through its
  // image's camera. The second way opens the cube and builds a camera on each call, so it is
  // costly; m_groundPositionsComputed counts these cases. It needs a reference measure. A measure
  // that cannot be mapped yields a default SurfacePoint, which callers meet as Null coordinates or
  // an invalid distance.
  SurfacePoint ControlNetFilter::groundPosition(const ControlPoint &point) {
    SurfacePoint position = point.GetAdjustedSurfacePoint();
    if (position.Valid()) return position;
    const ControlMeasure *reference = point.GetRefMeasure();
    Cube cube;
    cube.open(m_serialNumList.fileName(reference->GetCubeSerialNumber()), "r");
    // Declared after the cube, so it is destroyed before the cube it was made from.
    std::unique_ptr<Camera> camera = CameraFactory::Create(cube);
    m_groundPositionsComputed++;
    const CameraGround ground = mapThrough(*camera, *reference);
    if (ground.mapped) return surfacePoint(ground.latitude, ground.longitude, ground.radius);
    return SurfacePoint();
  }


  void ControlNetFilter::PointLatLonFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    // The bounds keep their sign, so MinLat = -30 with MaxLat = -10 selects a southern band. The
    // lower defaults are ValidMinimum, so that a point without a position is still rejected when
    // no bound is given.
    const double minLat = readReal(pvlGroup, "MinLat", ValidMinimum, true, false);
    const double maxLat = readReal(pvlGroup, "MaxLat", DBL_MAX, true, false);
    const double minLon = readReal(pvlGroup, "MinLon", ValidMinimum, true, false);
    const double maxLon = readReal(pvlGroup, "MaxLon", DBL_MAX, true, false);
    // Longitudes are compared as plain numbers without wrapping: MinLon = 350 with MaxLon = 10 is
    // refused and not read as a range across the meridian.
    if (!(minLat <= maxLat) || !(minLon <= maxLon)) invalidDefinition("Point_LatLon");
    if (lastFilter) {
      PointStatsHeader();
      out() << "Latitude, Longitude, Radius";
      line();
    }
    // Has its own loop instead of pointPass because the test and the row need the same position,
    // which is costly to find and is computed once per point this way.
    for (int i = m_net->GetNumPoints() - 1; i >= 0; i--) {
      const ControlPoint *point = m_net->GetPoint(i);
      const SurfacePoint position = groundPosition(*point);
      // An unplaced point reads Null, below every bound, and leaves.
      const double latitude = position.GetLatitude().degrees();
      const double longitude = position.GetLongitude().degrees();
      // Written as the negation of being inside, so a coordinate that is not a number also removes
      // the point.
      if (!(latitude >= minLat && latitude <= maxLat && longitude >= minLon &&
            longitude <= maxLon)) {
        FilterOutPoint(i);
      }
      else if (lastFilter) {
        PointStats(*point);
        out() << latitude << ", " << longitude << ", " << position.GetLocalRadius().meters();
        line();
      }
    }
    GenerateImageStats();
  }


  // Keeps a point when at least one other point lies within MaxDistance, measured between
  // reference measures in pixels or between ground positions in meters. Units other than exactly
  // "meters" are treated as pixels. Pixel distances are the same both ways, so removing a point
  // without neighbours never takes a neighbour from another point.
  void ControlNetFilter::PointDistanceFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const double maxDistance = readReal(pvlGroup, "MaxDistance", 0.0, true, false);
    QString units = "pixels";
    firstValue(pvlGroup, "Units", units);
    const bool ground = units == "meters";
    if (lastFilter) {
      PointStatsHeader();
      out() << "Point#Distance >>, ";
      line();
    }

    // Positions live for this pass only, keyed by point id; the network's
    // points are neither added nor renamed while it runs.
    QHash<QString, SurfacePoint> positions;
    // With caching on, each point is placed at most once in the pass; without it, a position is
    // computed again for every pair. A failed placement is stored as well and not tried again. The
    // position is returned by value, so a later insertion into the hash cannot invalidate it.
    auto positionOf = [&](const ControlPoint &point) {
      if (!m_cacheGroundPositions) return groundPosition(point);
      auto found = positions.constFind(point.GetId());
      if (found == positions.constEnd()) {
        found = positions.insert(point.GetId(), groundPosition(point));
      }
      return *found;
    };

    for (int i = m_net->GetNumPoints() - 1; i >= 0; i--) {
      const ControlPoint *point = m_net->GetPoint(i);
      const ControlMeasure *reference = point->GetRefMeasure();
      SurfacePoint position;
      if (ground) position = positionOf(*point);
      bool neighbours = false;
      for (int j = m_net->GetNumPoints() - 1; j >= 0; j--) {
        // A point is at distance 0 from itself and would otherwise always count as its own
        // neighbour.
        if (j == i) continue;
        const ControlPoint *other = m_net->GetPoint(j);
        double distance;
        if (ground) {
          const SurfacePoint otherPosition = positionOf(*other);
          const Distance between =
              position.GetDistanceToPoint(otherPosition, position.GetLocalRadius());
          // A pair without both positions has no distance: not neighbours.
          if (!between.isValid()) continue;
          distance = between.meters();
        }
        else {
          distance = imageDistance(*reference, *other->GetRefMeasure());
        }
        // The limit itself still counts as near. With the default MaxDistance of 0, only points at
        // exactly the same place are neighbours.
        if (distance > maxDistance) continue;
        if (lastFilter) {
          // The point's columns are written when its first neighbour turns up, so a point that
          // proves to have none, and is removed, leaves no partial row behind.
          if (!neighbours) PointStats(*point);
          out() << other->GetId().toStdString() << "#" << distance << ", ";
        }
        neighbours = true;
      }
      if (!neighbours) {
        FilterOutPoint(i);
      }
      else if (lastFilter) {
        line();
      }
    }
    GenerateImageStats();
  }


  void ControlNetFilter::imageRow(const QString &serialNum) {
    const std::vector<double> stats = GetImageStatsBySerialNum(serialNum);
    out() << m_serialNumList.fileName(serialNum).toStdString() << ", "
          << serialNum.toStdString();
    for (int column : ReportedImageStats) out() << ", " << stats[column];
    line();
  }


  void ControlNetFilter::CubeConvexHullFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const double lessThan = readReal(pvlGroup, "LessThan", DBL_MAX, true, true);
    const double greaterThan = readReal(pvlGroup, "GreaterThan", 0.0, true, true);
    // Equal bounds are refused here, while CubeNumPointsFilter accepts them as a request for an
    // exact count.
    if (!(greaterThan < lessThan)) invalidDefinition("Cube_ConvexHullRatio");
    imageStatFilter(lessThan, greaterThan, ImageConvexHullRatio, lastFilter);
  }


  void ControlNetFilter::CubeNumPointsFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const int lessThan = readInt(pvlGroup, "LessThan", 32767, true);
    const int greaterThan = readInt(pvlGroup, "GreaterThan", 0, true);
    if (lessThan < 0 || greaterThan < 0 || lessThan < greaterThan) {
      invalidDefinition("Cube_NumPoints");
    }
    imageStatFilter(lessThan, greaterThan, ImageTotalPoints, lastFilter);
  }


  // Filters images by one column of their statistics, with both bounds included. The loop runs
  // downwards because Delete shortens the list. GenerateImageStats runs after the loop, not after
  // each removed image.
  void ControlNetFilter::imageStatFilter(double lessThan, double greaterThan, int stat,
                                         bool lastFilter) {
    if (lastFilter) {
      CubeStatsHeader();
      line();
    }
    for (int i = m_filteredSerialNumList.size() - 1; i >= 0; i--) {
      const QString sn = m_filteredSerialNumList.serialNumber(i);
      const double value = GetImageStatsBySerialNum(sn)[stat];
      if (value < greaterThan || value > lessThan) {
        // The measures go first, then the serial number leaves the working list, so that later
        // image filters no longer visit an image without measures.
        FilterOutMeasuresBySerialNum(sn);
        m_filteredSerialNumList.Delete(sn);
      }
      else if (lastFilter) {
        imageRow(sn);
      }
    }
    GenerateImageStats();
  }


  // The expression is matched against the image's serial number, not its file name. A missing
  // Expression gives no parts, so every image stays. Rows are written in a second loop, after the
  // statistics are refreshed, and so in list order.
  void ControlNetFilter::CubeNameExpressionFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    QString expression;
    firstValue(pvlGroup, "Expression", expression);
    const QStringList parts = expressionParts(expression);
    if (lastFilter) {
      CubeStatsHeader();
      line();
    }
    for (int i = m_filteredSerialNumList.size() - 1; i >= 0; i--) {
      const QString sn = m_filteredSerialNumList.serialNumber(i);
      if (!expressionMatches(parts, sn)) {
        FilterOutMeasuresBySerialNum(sn);
        m_filteredSerialNumList.Delete(sn);
      }
    }
    GenerateImageStats();
    if (!lastFilter) return;
    for (int i = 0; i < m_filteredSerialNumList.size(); i++) {
      imageRow(m_filteredSerialNumList.serialNumber(i));
    }
  }


  // Keeps an image when at least one pair of its measures lies closer together than MaxDistance.
  // The default of 0 fails the check below, so in effect MaxDistance has to be given.
  void ControlNetFilter::CubeDistanceFilter(const PvlGroup &pvlGroup, bool lastFilter) {
    const double maxDistance = readReal(pvlGroup, "MaxDistance", 0.0, true, false);
    QString units = "pixels";
    firstValue(pvlGroup, "Units", units);
    if (!(maxDistance > 0)) invalidDefinition("Cube_Distance");
    const bool pixels = units == "pixels";
    const bool meters = units == "meters";
    if (lastFilter) {
      CubeStatsHeader();
      out() << "Distance_PointIDs >>, ";
      line();
    }

    // Points into the network, so a pair is valid only while its points exist. The list is rebuilt
    // for each image, and measures are removed only when it is empty.
    struct Pair {
      const ControlPoint *first;
      const ControlPoint *second;
      double distance;
    };

    for (int i = m_filteredSerialNumList.size() - 1; i >= 0; i--) {
      const QString sn = m_filteredSerialNumList.serialNumber(i);
      Cube cube;
      cube.open(m_serialNumList.fileName(sn), "r");
      std::unique_ptr<Camera> camera = CameraFactory::Create(cube);

      // The measures of this image by point index; their camera positions
      // are mapped at most once each when cached, else once per pair.
      const int numPoints = m_net->GetNumPoints();
      std::vector<const ControlMeasure *> measures(numPoints, nullptr);
      for (int c = 0; c < numPoints; c++) {
        ControlPoint *point = m_net->GetPoint(c);
        if (point->HasSerialNumber(sn)) measures[c] = point->GetMeasure(sn);
      }
      std::vector<CameraGround> mapped(m_cacheGroundPositions ? numPoints : 0);
      std::vector<bool> isMapped(mapped.size(), false);
      // Expects an index whose entry in measures is set. A failed mapping is remembered through
      // isMapped too, so it is not repeated for every partner.
      auto groundOf = [&](int index) {
        if (!m_cacheGroundPositions) {
          m_groundPositionsComputed++;
          return mapThrough(*camera, *measures[index]);
        }
        if (!isMapped[index]) {
          m_groundPositionsComputed++;
          mapped[index] = mapThrough(*camera, *measures[index]);
          isMapped[index] = true;
        }
        return mapped[index];
      };

      // Holds points in total, ignored, edit locked, and then one slot per point type from index 3
      // on: a free point, type 2, goes to 3 + 2 = 5. This follows the first six statistics columns
      // of CubeStatsHeader.
      int counts[6] = {0, 0, 0, 0, 0, 0};
      std::vector<Pair> pairs;
      for (int c = 0; c < numPoints; c++) {
        if (!measures[c]) continue;
        const ControlPoint *point = m_net->GetPoint(c);
        counts[0]++;
        if (point->IsIgnored()) counts[1]++;
        if (point->IsEditLocked()) counts[2]++;
        counts[3 + point->GetType()]++;
        CameraGround first;
        first.mapped = true;
        first.radius = Distance(0.0, Distance::Meters);
        if (meters) {
          first = groundOf(c);
          // Comes after the counting, so a point whose measure has no ground position is still
          // included in the totals.
          if (!first.mapped) continue;
        }
        // Starting after c visits each pair once and never pairs a measure with itself: 4 measures
        // give at most 6 pairs.
        for (int f = c + 1; f < numPoints; f++) {
          const ControlMeasure *measure = measures[f];
          if (!measure || (measure->GetSample() == 0.0 && measure->GetLine() == 0.0)) continue;
          double distance;
          if (pixels) {
            distance = imageDistance(*measures[c], *measure);
          }
          else {
            const CameraGround second = groundOf(f);
            if (!second.mapped) continue;
            const SurfacePoint from = surfacePoint(first.latitude, first.longitude, first.radius);
            // Uses the first measure's radius for the second as well, so both points lie on one
            // sphere and a difference in local radius does not add to the distance.
            const SurfacePoint to = surfacePoint(second.latitude, second.longitude, first.radius);
            const Distance between = from.GetDistanceToPoint(to, first.radius);
            // Without both positions there is no distance and no pair.
            if (!between.isValid()) continue;
            distance = between.meters();
          }
          // The limit is exclusive here, unlike in PointDistanceFilter: with MaxDistance = 10, a
          // distance of 9.99 makes a pair and 10 does not. Coinciding measures, at distance 0, do
          // not count as a pair.
          if (distance != 0.0 && distance < maxDistance) {
            pairs.push_back(Pair{point, m_net->GetPoint(f), distance});
          }
        }
      }

      // Without a close pair the image loses all its measures and leaves the working list. This
      // happens whether or not a report is written, so it must come before the lastFilter test.
      if (pairs.empty()) {
        FilterOutMeasuresBySerialNum(sn);
        m_filteredSerialNumList.Delete(sn);
        continue;
      }
      if (!lastFilter) continue;
      out() << m_serialNumList.fileName(sn).toStdString() << ", " << sn.toStdString() << ", ";
      for (int count : counts) out() << count << ", ";
      out() << GetImageStatsBySerialNum(sn)[ImageConvexHullRatio] << ", ";
      // Each pair becomes one field of the form distance#first id#second id, so the length of a
      // row varies with the number of pairs.
      for (const Pair &pair : pairs) {
        out() << toString(pair.distance, 14).toStdString() << "#"
              << pair.first->GetId().toStdString() << "#" << pair.second->GetId().toStdString()
              << ",";
      }
      line();
    }
    GenerateImageStats();
  }
}
