#ifndef ScannerCamera_h
#define ScannerCamera_h

#include <vector>

#include <QString>

#include "Cube.h"
#include "IString.h"
#include "LineRateChange.h"
#include "LineScanCamera.h"
#include "LineScanCameraDetectorMap.h"
#include "LineScanCameraGroundMap.h"
#include "LineScanCameraSkyMap.h"
#include "MissionCameraOptics.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "VariableLineScanCameraDetectorMap.h"

namespace Tavi {
  namespace Testing {
    //! A SCANNER image: its size, sample summing and timing.
    struct ScannerImage {
      int samples = 64;
      int lines = 10000;
      int summing = 16;
      //! Ephemeris seconds of the top edge of line 1.
      double start = 1000.0;
      double lineRate = 0.01;
      //! Changes of the line rate; none for a constant rate.
      std::vector<LineRateChange> rates;
    };

    /**
     * SCANNER, a push-broom camera of the test mission of NavigationCube:
     * one active row (detector line 400) of the mission camera's 1024-pixel
     * detector behind its 50 mm lens, facing -z, with no distortion. Its
     * Instrument group gives the image's timing, at a constant line rate or
     * by a table of rate changes.
     */
    class ScannerCamera : public LineScanCamera {
      public:
        static constexpr double ActiveLine = 400.0;

        explicit ScannerCamera(Cube &cube) : LineScanCamera(cube) {
          m_instrumentNameShort = "SCANNER";
          m_spacecraftNameShort = "CRAFT";
          const PvlGroup &instrument = cube.label()->findGroup("Instrument", Pvl::Traverse);
          LineScanCameraDetectorMap *detector = makeDetectorMap(instrument);
          detector->SetDetectorSampleSumming(toDouble(instrument["Summing"][0]));

          makeMissionOptics(*this)->SetDetectorOffset(0.0, ActiveLine);
          new LineScanCameraGroundMap(this);
          new LineScanCameraSkyMap(this);
          LoadCache();
        }

        static PvlGroup instrumentGroup(const ScannerImage &image) {
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("SpacecraftName", "CRAFT");
          instrument += PvlKeyword("InstrumentId", "SCANNER");
          instrument += PvlKeyword("TargetName", "Mars");
          instrument += PvlKeyword("StartEphemerisTime", exact(image.start));
          instrument += PvlKeyword("LineRate", exact(image.lineRate));
          instrument += PvlKeyword("Summing", QString::number(image.summing));
          if (!image.rates.empty()) {
            PvlKeyword lines("RateStartLines");
            PvlKeyword times("RateStartTimes");
            PvlKeyword rates("LineRates");
            for (const LineRateChange &row : image.rates) {
              lines.addValue(QString::number(row.startLine));
              times.addValue(exact(row.startTime));
              rates.addValue(exact(row.lineRate));
            }
            instrument += lines;
            instrument += times;
            instrument += rates;
          }
          return instrument;
        }

        int CkFrameId() const override { return naifCkCode(); }
        int CkReferenceId() const override { return J2000Code; }
        int SpkReferenceId() const override { return J2000Code; }

      private:
        static constexpr int J2000Code = 1;

        static QString exact(double value) { return QString::number(value, 'g', 17); }

        LineScanCameraDetectorMap *makeDetectorMap(const PvlGroup &instrument) {
          if (!instrument.hasKeyword("RateStartLines")) {
            return new LineScanCameraDetectorMap(this,
                                                 toDouble(instrument["StartEphemerisTime"][0]),
                                                 toDouble(instrument["LineRate"][0]));
          }
          const PvlKeyword &lines = instrument["RateStartLines"];
          for (int i = 0; i < lines.size(); i++) {
            m_lineRates.push_back({toInt(lines[i]), toDouble(instrument["RateStartTimes"][i]),
                                   toDouble(instrument["LineRates"][i])});
          }
          return new VariableLineScanCameraDetectorMap(this, m_lineRates);
        }

        std::vector<LineRateChange> m_lineRates;
    };
  }
}

#endif
