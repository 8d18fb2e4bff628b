#ifndef CameraStatistics_h
#define CameraStatistics_h

#include <memory>

#include <QString>

#include "Pvl.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Tavi {
  class Camera;

  /**
   * The viewing geometry of a camera cube summarised: a regular grid of
   * image positions (every examined line with its last sample, and always
   * the last line) is asked for latitude, longitude, resolutions, angles,
   * local solar time, local radius, north azimuth and aspect ratio wherever
   * it meets the target; toPvl reports each quantity's minimum, maximum,
   * average and standard deviation. The object is complete once made.
   */
  class CameraStatistics {
    public:
      CameraStatistics(Camera *camera, int sinc, int linc);
      CameraStatistics(Camera *camera, int sinc, int linc, const QString &filename);
      CameraStatistics(const QString &filename, int sinc, int linc);
      virtual ~CameraStatistics();

      CameraStatistics(const CameraStatistics &) = delete;
      CameraStatistics &operator=(const CameraStatistics &) = delete;

      void addStats(Camera *cam, int &sample, int &line);
      Pvl toPvl() const;
      //! The value with 14 significant digits and its unit, or "NULL" for a special value.
      PvlKeyword constructKeyword(QString keyname, double value, QString unit) const;

    private:
      void init(Camera *cam, int sinc, int linc, const QString &filename);
      void addLine(Camera *cam, int line);
      PvlGroup statisticsGroup(const QString &name, const QString &prefix,
                               const Statistics &stats, const QString &unit,
                               const QString &maximumName = "Maximum") const;

      QString m_filename;
      int m_sinc;
      int m_linc;
      std::unique_ptr<Statistics> m_latStat;
      std::unique_ptr<Statistics> m_lonStat;
      std::unique_ptr<Statistics> m_resStat;
      std::unique_ptr<Statistics> m_sampleResStat;
      std::unique_ptr<Statistics> m_lineResStat;
      std::unique_ptr<Statistics> m_phaseStat;
      std::unique_ptr<Statistics> m_emissionStat;
      std::unique_ptr<Statistics> m_incidenceStat;
      std::unique_ptr<Statistics> m_localSolarTimeStat;
      std::unique_ptr<Statistics> m_localRaduisStat;
      std::unique_ptr<Statistics> m_northAzimuthStat;
      std::unique_ptr<Statistics> m_aspectRatioStat;
  };
}

#endif
