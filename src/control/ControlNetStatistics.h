#ifndef ControlNetStatistics_h
#define ControlNetStatistics_h

#include <map>
#include <vector>

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "SerialNumberList.h"
#include "Statistics.h"

namespace Tavi {
  class ControlCubeGraphNode;
  class ControlNet;
  class PvlGroup;
  class Progress;

  //! Point types by `ControlPoint::GetType`: "Fixed", "Constrained", "Free".
  extern const char *sPointType[];
  //! "False" and "True", indexed by a flag.
  extern const char *sBoolean[];

  /**
   * The summary of one control network: counts of points and measures,
   * extremes and averages of residuals, shifts and logged registration
   * values, and, given the network's image list, per-image measure counts
   * and the coverage of each image by its measures. It writes the summary
   * group "ControlNetSummary" and the image and point statistics files.
   *
   * The object reads the network and never changes it. The point statistics
   * are those of the network at construction; the image statistics
   * accumulate over every GenerateImageStats call (image and hull counts add
   * up, images that left the network keep their entries), which is why the
   * summary, whose point totals partly come from the network at the time of
   * the call, can disagree with itself once filters have changed the network.
   *
   * Ownership: the network and the progress reporter are the caller's. The
   * sample and line counts of every image are kept per file name once read,
   * so that a pass repeated after each filter opens no cube a second time.
   */
  class ControlNetStatistics {
    public:
      enum ePointIntStats {
        TotalPoints, ValidPoints, IgnoredPoints, FixedPoints, ConstrainedPoints, FreePoints,
        LockedPoints, TotalMeasures, ValidMeasures, IgnoredMeasures, LockedMeasures
      };

      enum ePointDoubleStats {
        AvgResidual, MinResidual, MaxResidual, MinLineResidual, MaxLineResidual,
        MinSampleResidual, MaxSampleResidual, AvgPixelShift, MinPixelShift, MaxPixelShift,
        MinLineShift, MaxLineShift, MinSampleShift, MaxSampleShift, MinGFit, MaxGFit,
        MinEccentricity, MaxEccentricity, MinPixelZScore, MaxPixelZScore
      };

      enum eImageStats {
        ImageSamples, ImageLines, ImageTotalPoints, ImagePointsIgnored, ImagePointsFixed,
        ImagePointsEditLocked, ImageMeasuresEditLocked, ImagePointsConstrained, ImagePointsFree,
        ImageConvexHullArea, ImageConvexHullRatio
      };
      static constexpr int NumImageStats = 11;

      ControlNetStatistics(ControlNet *net, Progress *progress = nullptr);
      ControlNetStatistics(ControlNet *net, const QString &serialNumFile,
                           Progress *progress = nullptr);
      ~ControlNetStatistics();

      ControlNetStatistics(const ControlNetStatistics &) = delete;
      ControlNetStatistics &operator=(const ControlNetStatistics &) = delete;

      void GenerateControlNetStats(PvlGroup &group);
      void GenerateImageStats();
      //! The image's 11 statistics; an image the pass never met has eleven zeros.
      std::vector<double> GetImageStatsBySerialNum(QString serialNum) const;
      void PrintImageStats(const QString &fileName);
      void GeneratePointStats(const QString &fileName);

      void GetPointIntStats();
      void GetPointDoubleStats();
      void InitPointDoubleStats();
      void InitSerialNumMap();
      void UpdateMinMaxStats(const Statistics &stats, ePointDoubleStats minKey,
                             ePointDoubleStats maxKey);

      int pointIntStat(ePointIntStats key) const { return m_pointIntStats.at(key); }
      double pointDoubleStat(ePointDoubleStats key) const { return m_pointDoubleStats.at(key); }
      int numImagesInNet() const { return m_numImagesInNet; }

    protected:
      SerialNumberList m_serialNumList;
      ControlNet *m_net;
      Progress *m_progress;
      QList<ControlCubeGraphNode *> m_cubeGraphNodes;
      std::map<int, int> m_pointIntStats;
      std::map<int, double> m_pointDoubleStats;
      QMap<QString, std::vector<double>> m_imageStats;
      QMap<QString, bool> m_serialNumMap;
      int m_numImagesInNet;
      Statistics m_hullAreaStats;
      Statistics m_hullRatioStats;

    private:
      //! Samples and lines of each image read so far, by file name.
      QHash<QString, QPair<int, int>> m_cubeDimensions;
  };
}

#endif
