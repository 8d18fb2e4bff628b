#include "CameraStatistics.h"

#include "Camera.h"
#include "Cube.h"
#include "Distance.h"
#include "FileName.h"
#include "IString.h"
#include "Progress.h"
#include "SpecialPixel.h"

namespace Tavi {
  CameraStatistics::CameraStatistics(Camera *camera, int sinc, int linc) {
    init(camera, sinc, linc, "");
  }

  CameraStatistics::CameraStatistics(Camera *camera, int sinc, int linc,
                                     const QString &filename) {
    init(camera, sinc, linc, filename);
  }

  CameraStatistics::CameraStatistics(const QString &filename, int sinc, int linc) {
    Cube cube;
    cube.open(filename, "r");
    init(cube.camera(), sinc, linc, filename);
  }

  CameraStatistics::~CameraStatistics() = default;

  void CameraStatistics::init(Camera *cam, int sinc, int linc, const QString &filename) {
    m_filename = filename;
    m_sinc = sinc;
    m_linc = linc;
    for (std::unique_ptr<Statistics> *stats :
         {&m_latStat, &m_lonStat, &m_resStat, &m_sampleResStat, &m_lineResStat, &m_phaseStat,
          &m_emissionStat, &m_incidenceStat, &m_localSolarTimeStat, &m_localRaduisStat,
          &m_northAzimuthStat, &m_aspectRatioStat}) {
      *stats = std::make_unique<Statistics>();
    }

    const int bands = cam->IsBandIndependent() ? 1 : cam->Bands();
    Progress progress;
    progress.SetMaximumSteps(((cam->Lines() - 2) / linc + 2) * bands);
    progress.CheckStatus();
    for (int band = 1; band <= bands; ++band) {
      cam->SetBand(band);
      for (int line = 1; line < cam->Lines(); line += linc) {
        addLine(cam, line);
        progress.CheckStatus();
      }
      // The last line is always examined, whatever the increment.
      addLine(cam, cam->Lines());
      progress.CheckStatus();
    }
  }

  //! The line's samples at the increment, and always its last sample.
  void CameraStatistics::addLine(Camera *cam, int line) {
    for (int sample = 1; sample < cam->Samples(); sample += m_sinc) {
      addStats(cam, sample, line);
    }
    int last = cam->Samples();
    addStats(cam, last, line);
  }

  void CameraStatistics::addStats(Camera *cam, int &sample, int &line) {
    cam->SetImage(sample, line);
    if (!cam->HasSurfaceIntersection()) {
      return;
    }
    m_latStat->AddData(cam->UniversalLatitude());
    m_lonStat->AddData(cam->UniversalLongitude());
    m_resStat->AddData(cam->PixelResolution());
    m_sampleResStat->AddData(cam->SampleResolution());
    m_lineResStat->AddData(cam->LineResolution());
    m_phaseStat->AddData(cam->PhaseAngle());
    m_emissionStat->AddData(cam->EmissionAngle());
    m_incidenceStat->AddData(cam->IncidenceAngle());
    m_localSolarTimeStat->AddData(cam->LocalSolarTime());
    m_localRaduisStat->AddData(cam->LocalRadius().meters());
    m_northAzimuthStat->AddData(cam->NorthAzimuth());
    m_aspectRatioStat->AddData(cam->LineResolution() / cam->SampleResolution());
  }

  PvlKeyword CameraStatistics::constructKeyword(QString keyname, double value,
                                                QString unit) const {
    if (value < ValidMinimum) {
      return PvlKeyword(keyname, "NULL");
    }
    return PvlKeyword(keyname, toString(value, 14), unit);
  }

  PvlGroup CameraStatistics::statisticsGroup(const QString &name, const QString &prefix,
                                             const Statistics &stats, const QString &unit,
                                             const QString &maximumName) const {
    PvlGroup group(name);
    group += constructKeyword(prefix + "Minimum", stats.Minimum(), unit);
    group += constructKeyword(prefix + maximumName, stats.Maximum(), unit);
    group += constructKeyword(prefix + "Average", stats.Average(), unit);
    group += constructKeyword(prefix + "StandardDeviation", stats.StandardDeviation(), unit);
    return group;
  }

  Pvl CameraStatistics::toPvl() const {
    PvlGroup parameters("User Parameters");
    if (!m_filename.isEmpty()) {
      parameters += PvlKeyword("Filename", m_filename);
    }
    parameters += PvlKeyword("Linc", QString::number(m_linc));
    parameters += PvlKeyword("Sinc", QString::number(m_sinc));

    const QString perPixel = "meters/pixel";
    Pvl pvl;
    pvl.addGroup(parameters);
    pvl.addGroup(statisticsGroup("Latitude", "Latitude", *m_latStat, ""));
    pvl.addGroup(statisticsGroup("Longitude", "Longitude", *m_lonStat, ""));
    pvl.addGroup(statisticsGroup("SampleResolution", "SampleResolution", *m_sampleResStat,
                                 perPixel));
    pvl.addGroup(statisticsGroup("LineResolution", "LineResolution", *m_lineResStat, perPixel));
    pvl.addGroup(statisticsGroup("Resolution", "Resolution", *m_resStat, perPixel));
    // The maximum of the aspect ratio is written as the reports have always spelt it.
    pvl.addGroup(statisticsGroup("AspectRatio", "AspectRatio", *m_aspectRatioStat, "", "Maximun"));
    pvl.addGroup(statisticsGroup("PhaseAngle", "Phase", *m_phaseStat, ""));
    pvl.addGroup(statisticsGroup("EmissionAngle", "Emission", *m_emissionStat, ""));
    pvl.addGroup(statisticsGroup("IncidenceAngle", "Incidence", *m_incidenceStat, ""));
    pvl.addGroup(statisticsGroup("LocalSolarTime", "LocalSolarTime", *m_localSolarTimeStat,
                                 "hours"));
    pvl.addGroup(statisticsGroup("LocalRadius", "LocalRadius", *m_localRaduisStat, ""));
    pvl.addGroup(statisticsGroup("NorthAzimuth", "NorthAzimuth", *m_northAzimuthStat, ""));
    return pvl;
  }
}
