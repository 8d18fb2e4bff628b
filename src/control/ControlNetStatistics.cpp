/*
 * Gathers statistics of a control network and writes them as a PVL summary group or as comma
 * separated reports. The constructors do the gathering: one walk over the points fills the integer
 * counts, a second fills the averages and extremes, and, when an image list is given, a walk over
 * the network's image nodes fills one vector of values per serial number. The summary and the
 * image report mostly read these stored results, so they describe the network as it was when last
 * gathered, whereas the point report reads the network directly.
 */
#include "ControlNetStatistics.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeManager.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Tavi {
  // Indexed by the value of ControlPoint's type, so the order must match that enumeration.
  const char *sPointType[] = {"Fixed", "Constrained", "Free"};
  // Indexed by a bool: false picks entry 0 and true entry 1.
  const char *sBoolean[] = {"False", "True"};

  namespace {
    //! The stream of a statistics file, replacing an existing file.
    void openReport(std::ofstream &stream, const QString &fileName) {
      // The name is expanded before opening, but the error below quotes it as the caller gave it.
      stream.open(FileName(fileName).expanded().toLocal8Bit().constData(),
                  std::ios::out | std::ios::trunc);
      if (!stream.is_open()) {
        throw IException(IException::IoError, QString("Cannot open file [%1]").arg(fileName),
                         TAVI_FILEINFO);
      }
    }

    void closeReport(std::ofstream &stream, const QString &fileName) {
      // Writes are buffered, so an error such as a full disk may show only once the buffer is
      // flushed. Testing the stream before the flush could miss it.
      stream.flush();
      if (stream.fail()) {
        throw IException(IException::IoError, QString("Error writing to file: [%1]").arg(fileName),
                         TAVI_FILEINFO);
      }
      stream.close();
    }

    // Null marks a statistic for which no value was found. The caller chooses the word for it,
    // because the summary uses "Null" for some keywords and "NA" for others.
    QString doubleText(double value, const char *nullText) {
      return value == Null ? QString(nullText) : toString(value, 14);
    }
  }


  // Without an image list no image statistics are gathered: the summary leaves out its image
  // keywords and PrintImageStats refuses to run.
  ControlNetStatistics::ControlNetStatistics(ControlNet *net, Progress *progress)
      : m_serialNumList(true), m_net(net), m_progress(progress), m_numImagesInNet(0) {
    GetPointIntStats();
    GetPointDoubleStats();
  }


  ControlNetStatistics::ControlNetStatistics(ControlNet *net, const QString &serialNumFile,
                                             Progress *progress)
      : m_serialNumList(serialNumFile, true, nullptr), m_net(net), m_progress(progress),
        m_numImagesInNet(0) {
    // The order matters: this marks each listed image as not in the network, and
    // GenerateImageStats then turns the mark to true for those it finds. Run afterwards, it would
    // wipe those marks.
    InitSerialNumMap();
    GetPointIntStats();
    GetPointDoubleStats();
    GenerateImageStats();
  }


  // Nothing is deleted here by hand; the network and the progress object stay with the caller.
  ControlNetStatistics::~ControlNetStatistics() {}


  void ControlNetStatistics::InitSerialNumMap() {
    for (int i = 0; i < m_serialNumList.size(); i++) {
      m_serialNumMap[m_serialNumList.serialNumber(i)] = false;
    }
  }


  void ControlNetStatistics::GetPointIntStats() {
    // Zeroing first lets the counts be gathered again without adding to the old ones. The loop
    // relies on TotalPoints and LockedMeasures being the first and last of the integer keys.
    for (int key = TotalPoints; key <= LockedMeasures; key++) m_pointIntStats[key] = 0;
    const int numPoints = m_net->GetNumPoints();
    m_pointIntStats[TotalPoints] = numPoints;
    for (int i = 0; i < numPoints; i++) {
      const ControlPoint *point = m_net->GetPoint(i);
      m_pointIntStats[point->IsIgnored() ? IgnoredPoints : ValidPoints]++;
      switch (point->GetType()) {
        case ControlPoint::Fixed: m_pointIntStats[FixedPoints]++; break;
        case ControlPoint::Constrained: m_pointIntStats[ConstrainedPoints]++; break;
        case ControlPoint::Free: m_pointIntStats[FreePoints]++; break;
      }
      if (point->IsEditLocked()) m_pointIntStats[LockedPoints]++;
      m_pointIntStats[TotalMeasures] += point->GetNumMeasures();
      m_pointIntStats[ValidMeasures] += point->GetNumValidMeasures();
      m_pointIntStats[LockedMeasures] += point->GetNumLockedMeasures();
    }
    // Derived rather than counted, so valid and ignored measures always add up to the total: 10
    // measures of which 7 are valid give 3 ignored.
    m_pointIntStats[IgnoredMeasures] = m_pointIntStats[TotalMeasures] -
                                       m_pointIntStats[ValidMeasures];
  }


  void ControlNetStatistics::InitPointDoubleStats() {
    // Null stands for "no value yet", which UpdateMinMaxStats tests for. Starting at 0 instead
    // would pin every minimum to 0, since only magnitudes are compared. A new key must lie between
    // these two to be reset.
    for (int key = AvgResidual; key <= MaxPixelZScore; key++) m_pointDoubleStats[key] = Null;
  }


  void ControlNetStatistics::UpdateMinMaxStats(const Statistics &stats, ePointDoubleStats minKey,
                                               ePointDoubleStats maxKey) {
    // A point without a valid value must leave the extremes alone, or it would offer a special
    // value as its minimum and maximum.
    if (stats.ValidPixels() == 0) return;
    // The extremes of the point's signed values, then their magnitudes: a
    // point whose values are -3 and 1 offers 3 as its minimum and 1 as its maximum.
    const double minimum = std::fabs(stats.Minimum());
    const double maximum = std::fabs(stats.Maximum());
    double &low = m_pointDoubleStats[minKey];
    double &high = m_pointDoubleStats[maxKey];
    // The first point with data replaces Null, and later ones only widen the range. Points
    // offering 3 and 1, then 2 and 5, leave a low of 2 and a high of 5.
    low = (low == Null) ? minimum : std::min(low, minimum);
    high = (high == Null) ? maximum : std::max(high, maximum);
  }


  void ControlNetStatistics::GetPointDoubleStats() {
    InitPointDoubleStats();
    Statistics residuals;
    Statistics pixelShifts;
    const int numPoints = m_net->GetNumPoints();
    for (int i = 0; i < numPoints; i++) {
      const ControlPoint *point = m_net->GetPoint(i);
      // Only the averages are limited to points and measures that are not ignored. The extremes
      // below are updated for each point, whatever its ignore flag.
      if (!point->IsIgnored()) {
        for (int m = 0; m < point->GetNumMeasures(); m++) {
          const ControlMeasure *measure = point->GetMeasure(m);
          if (measure->IsIgnored()) continue;
          residuals.AddData(measure->GetResidualMagnitude());
          // A special value's magnitude would be a huge valid number.
          const double shift = measure->GetPixelShift();
          if (!(shift < ValidMinimum)) pixelShifts.AddData(std::fabs(shift));
        }
      }

      UpdateMinMaxStats(point->GetStatistic(&ControlMeasure::GetResidualMagnitude), MinResidual,
                        MaxResidual);
      UpdateMinMaxStats(point->GetStatistic(&ControlMeasure::GetLineResidual), MinLineResidual,
                        MaxLineResidual);
      UpdateMinMaxStats(point->GetStatistic(&ControlMeasure::GetSampleResidual),
                        MinSampleResidual, MaxSampleResidual);
      UpdateMinMaxStats(point->GetStatistic(&ControlMeasure::GetPixelShift), MinPixelShift,
                        MaxPixelShift);
      UpdateMinMaxStats(point->GetStatistic(&ControlMeasure::GetLineShift), MinLineShift,
                        MaxLineShift);
      UpdateMinMaxStats(point->GetStatistic(&ControlMeasure::GetSampleShift), MinSampleShift,
                        MaxSampleShift);
      UpdateMinMaxStats(point->GetStatistic(ControlMeasureLogData::GoodnessOfFit), MinGFit,
                        MaxGFit);

      // The two z-scores are separate log values: the minimum comes only from the first and the
      // maximum only from the second. UpdateMinMaxStats takes both extremes from one set of
      // values, so it does not fit here.
      const Statistics minZScores = point->GetStatistic(ControlMeasureLogData::MinimumPixelZScore);
      if (minZScores.ValidPixels() > 0) {
        const double candidate = std::fabs(minZScores.Minimum());
        double &value = m_pointDoubleStats[MinPixelZScore];
        value = (value == Null) ? candidate : std::min(value, candidate);
      }
      const Statistics maxZScores = point->GetStatistic(ControlMeasureLogData::MaximumPixelZScore);
      if (maxZScores.ValidPixels() > 0) {
        const double candidate = std::fabs(maxZScores.Maximum());
        double &value = m_pointDoubleStats[MaxPixelZScore];
        value = (value == Null) ? candidate : std::max(value, candidate);
      }
    }
    // The averages run over all the collected measures at once, so a point with ten measures
    // weighs ten times as much as a point with one.
    m_pointDoubleStats[AvgResidual] = residuals.Average();
    m_pointDoubleStats[AvgPixelShift] = pixelShifts.Average();
  }


  void ControlNetStatistics::GenerateImageStats() {
    CubeManager cubeManager;
    // Limits how many cubes the manager holds open at a time, so a large network does not use up
    // the file handles.
    cubeManager.SetNumOpenCubes(50);

    m_cubeGraphNodes = m_net->GetCubeGraphNodes();
    // The progress object is optional, so each use is guarded. The status is checked once before
    // the loop and once per image.
    if (m_progress) {
      m_progress->SetText("Generating Image Stats.....");
      m_progress->SetMaximumSteps(m_cubeGraphNodes.size());
      m_progress->CheckStatus();
    }

    for (ControlCubeGraphNode *node : m_cubeGraphNodes) {
      // Starts at zero for each image, so values that are not set below, such as the hull area of
      // an image with two measures, read as 0.
      std::vector<double> stats(NumImageStats, 0.0);
      const QString sn = node->getSerialNumber();
      const QString fileName = m_serialNumList.fileName(sn);
      // Opening a cube is costly, so its size is remembered by file name and a later run over the
      // same images need not open it again.
      auto dimensions = m_cubeDimensions.constFind(fileName);
      if (dimensions == m_cubeDimensions.constEnd()) {
        Cube *cube = cubeManager.OpenCube(fileName);
        dimensions = m_cubeDimensions.insert(
            fileName, qMakePair(cube->sampleCount(), cube->lineCount()));
      }

      // PrintImageStats takes true to mean that m_imageStats has an entry for this serial number,
      // which is stored at the end of this pass.
      m_serialNumMap[sn] = true;
      m_numImagesInNet++;
      stats[ImageSamples] = dimensions->first;
      stats[ImageLines] = dimensions->second;

      const QList<ControlMeasure *> measures = node->getMeasures();
      double minSample = 0.0, maxSample = 0.0, minLine = 0.0, maxLine = 0.0;
      bool first = true;
      for (const ControlMeasure *measure : measures) {
        const ControlPoint *point = measure->Parent();
        // Counted per measure: a point with two measures in this image adds 2 to the total and to
        // the type counts.
        stats[ImageTotalPoints]++;
        if (point->IsIgnored()) stats[ImagePointsIgnored]++;
        switch (point->GetType()) {
          case ControlPoint::Fixed: stats[ImagePointsFixed]++; break;
          case ControlPoint::Constrained: stats[ImagePointsConstrained]++; break;
          case ControlPoint::Free: stats[ImagePointsFree]++; break;
        }
        if (point->IsEditLocked()) stats[ImagePointsEditLocked]++;
        if (measure->IsEditLocked()) stats[ImageMeasuresEditLocked]++;
        const double sample = measure->GetSample();
        const double line = measure->GetLine();
        // The first measure sets all four bounds. Comparing it with the initial zeros would
        // stretch the rectangle to the image's origin.
        if (first) {
          minSample = maxSample = sample;
          minLine = maxLine = line;
          first = false;
        }
        else {
          minSample = std::min(minSample, sample);
          maxSample = std::max(maxSample, sample);
          minLine = std::min(minLine, line);
          maxLine = std::max(maxLine, line);
        }
      }

      // The coverage is the measures' bounding rectangle, though its name
      // says convex hull: stored reports and their readers use that name.
      if (measures.size() >= 3) {
        // Measures at sample and line (10, 20), (110, 20) and (60, 220) span 100 by 200, an area
        // of 20000. In an image of 1000 by 1000 the ratio is 0.02.
        stats[ImageConvexHullArea] = (maxSample - minSample) * (maxLine - minLine);
        stats[ImageConvexHullRatio] = stats[ImageConvexHullArea] /
                                      (stats[ImageSamples] * stats[ImageLines]);
      }
      // Images with fewer than three measures add their 0 too, so one such image brings the
      // minimum ratio of the summary down to 0 and lowers the average.
      m_hullAreaStats.AddData(stats[ImageConvexHullArea]);
      m_hullRatioStats.AddData(stats[ImageConvexHullRatio]);

      m_imageStats[sn] = stats;
      if (m_progress) m_progress->CheckStatus();
    }
  }


  std::vector<double> ControlNetStatistics::GetImageStatsBySerialNum(QString serialNum) const {
    const auto found = m_imageStats.constFind(serialNum);
    // An unknown serial number gets a full-length vector of zeros, so the caller can index it by
    // any image statistic without checking first.
    if (found == m_imageStats.constEnd()) return std::vector<double>(NumImageStats, 0.0);
    return *found;
  }


  void ControlNetStatistics::GenerateControlNetStats(PvlGroup &group) {
    // Replaces whatever the caller's group held.
    group = PvlGroup("ControlNetSummary");
    const bool haveImages = m_serialNumList.size() > 0;
    if (haveImages) {
      group += PvlKeyword("TotalImages", toString(m_serialNumList.size()));
      group += PvlKeyword("ImagesInControlNet", toString(m_numImagesInNet));
    }
    const int numPoints = m_net->GetNumPoints();
    group += PvlKeyword("TotalPoints", toString(numPoints));
    group += PvlKeyword("ValidPoints", toString(m_pointIntStats[ValidPoints]));
    // Combines the network's current point count with the stored valid count. The edit lock counts
    // are also asked of the network now, while the other counts are the stored ones, so the
    // integer statistics must be gathered again after the network changes.
    group += PvlKeyword("IgnoredPoints", toString(numPoints - m_pointIntStats[ValidPoints]));
    group += PvlKeyword("FixedPoints", toString(m_pointIntStats[FixedPoints]));
    group += PvlKeyword("ConstrainedPoints", toString(m_pointIntStats[ConstrainedPoints]));
    group += PvlKeyword("FreePoints", toString(m_pointIntStats[FreePoints]));
    group += PvlKeyword("EditLockPoints", toString(m_net->GetNumEditLockPoints()));
    group += PvlKeyword("TotalMeasures", toString(m_pointIntStats[TotalMeasures]));
    group += PvlKeyword("ValidMeasures", toString(m_pointIntStats[ValidMeasures]));
    group += PvlKeyword("IgnoredMeasures", toString(m_pointIntStats[IgnoredMeasures]));
    group += PvlKeyword("EditLockMeasures", toString(m_net->GetNumEditLockMeasures()));

    // The order of this table is the order of the keywords in the group, and the last column is
    // the word written when the statistic is Null.
    const struct {
      const char *name;
      int key;
      const char *nullText;
    } doubles[] = {
        {"AvgResidual", AvgResidual, "Null"},
        {"MinResidual", MinResidual, "Null"},
        {"MaxResidual", MaxResidual, "Null"},
        {"MinLineResidual", MinLineResidual, "Null"},
        {"MaxLineResidual", MaxLineResidual, "Null"},
        {"MinSampleResidual", MinSampleResidual, "Null"},
        {"MaxSampleResidual", MaxSampleResidual, "Null"},
        {"MinLineShift", MinLineShift, "Null"},
        {"MaxLineShift", MaxLineShift, "Null"},
        {"MinSampleShift", MinSampleShift, "Null"},
        {"MaxSampleShift", MaxSampleShift, "Null"},
        {"AvgPixelShift", AvgPixelShift, "NA"},
        {"MinPixelShift", MinPixelShift, "NA"},
        {"MaxPixelShift", MaxPixelShift, "NA"},
        {"MinGoodnessOfFit", MinGFit, "NA"},
        {"MaxGoodnessOfFit", MaxGFit, "NA"},
        {"MinEccentricity", MinEccentricity, "NA"},
        {"MaxEccentricity", MaxEccentricity, "NA"},
        {"MinPixelZScore", MinPixelZScore, "NA"},
        {"MaxPixelZScore", MaxPixelZScore, "NA"},
    };
    for (const auto &entry : doubles) {
      group += PvlKeyword(entry.name, doubleText(m_pointDoubleStats[entry.key], entry.nullText));
    }

    if (haveImages) {
      group += PvlKeyword("MinConvexHullRatio", doubleText(m_hullRatioStats.Minimum(), "Null"));
      group += PvlKeyword("MaxConvexHullRatio", doubleText(m_hullRatioStats.Maximum(), "Null"));
      group += PvlKeyword("AvgConvexHullRatio", doubleText(m_hullRatioStats.Average(), "Null"));
    }
  }


  void ControlNetStatistics::PrintImageStats(const QString &fileName) {
    // Checked before the file is opened, so a refused call does not empty an existing report.
    if (m_serialNumList.size() == 0) {
      throw IException(IException::UserError,
                       "Serial Number of Images has not been provided to get Image Stats",
                       TAVI_FILEINFO);
    }
    std::ofstream out;
    openReport(out, fileName);
    out << "Filename, SerialNumber, TotalPoints, PointsIgnored, PointsEditLocked, Fixed, "
           "Constrained, Free, ConvexHullRatio\n";
    // Must keep the order of the last seven titles in the header line, and its length must match
    // the loop's bound and the seven zeros written for absent images.
    static const int columns[] = {ImageTotalPoints,       ImagePointsIgnored,
                                  ImagePointsEditLocked,  ImagePointsFixed,
                                  ImagePointsConstrained, ImagePointsFree,
                                  ImageConvexHullRatio};
    // Walks the image map rather than the gathered statistics, so listed images without a node in
    // the network get a row as well.
    for (auto it = m_serialNumMap.constBegin(); it != m_serialNumMap.constEnd(); ++it) {
      out << m_serialNumList.fileName(it.key()).toStdString() << ", "
          << it.key().toStdString() << ", ";
      if (it.value()) {
        const std::vector<double> &stats = m_imageStats[it.key()];
        for (int c = 0; c < 7; c++) {
          if (c > 0) out << ", ";
          // Written at the stream's default six significant digits: a ratio of 0.123456789 appears
          // as 0.123457, while a count of 12 appears as 12.
          out << stats[columns[c]];
        }
      }
      else {
        out << "0, 0, 0, 0, 0, 0, 0";
      }
      out << "\n";
    }
    closeReport(out, fileName);
  }


  void ControlNetStatistics::GeneratePointStats(const QString &fileName) {
    std::ofstream out;
    openReport(out, fileName);
    out << " PointId, PointType, PointIgnore, PointEditLock, TotalMeasures, MeasuresValid, "
           "MeasuresIgnore, MeasuresEditLock,\n";
    const int numPoints = m_net->GetNumPoints();
    // With no points the progress is left untouched, and the loop that would report to it does not
    // run either.
    if (m_progress && numPoints > 0) {
      m_progress->SetText("Point Stats: Loading Control Points...");
      m_progress->SetMaximumSteps(numPoints);
      m_progress->CheckStatus();
    }
    for (int i = 0; i < numPoints; i++) {
      const ControlPoint *point = m_net->GetPoint(i);
      const int measures = point->GetNumMeasures();
      const int valid = point->GetNumValidMeasures();
      // Each row is read from the network at this moment, and the ignored measures are the total
      // less the valid ones: 5 measures with 3 valid give 2.
      out << point->GetId().toStdString() << ", " << sPointType[point->GetType()] << ", "
          << sBoolean[point->IsIgnored()] << ", " << sBoolean[point->IsEditLocked()] << ", "
          << measures << ", " << valid << ", " << measures - valid << ", "
          << point->GetNumLockedMeasures() << "\n";
      if (m_progress) m_progress->CheckStatus();
    }
    // A failed write is reported only here, after all rows, so the file may by then hold part of
    // the report.
    closeReport(out, fileName);
  }
}
