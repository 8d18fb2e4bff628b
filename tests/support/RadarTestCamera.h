/*
 * Builds a radar camera from the Instrument group that RadarCube writes, so that its results can
 * be checked against RadarCube's closed forms. The constructor reads look direction, bin size,
 * timing and range coefficients from the label, and takes the sigmas and wavelength, which that
 * group lacks, from RadarCube's constants. It makes the maps first and calls LoadCache last.
 */
#ifndef RadarTestCamera_h
#define RadarTestCamera_h

#include <QString>

#include "Cube.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "Radar.h"
#include "RadarCamera.h"
#include "RadarCube.h"
#include "RadarGroundMap.h"
#include "RadarGroundRangeMap.h"
#include "RadarPulseMap.h"
#include "RadarSkyMap.h"
#include "RadarSlantRangeMap.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    //! A radar instrument camera that takes its geometry from RadarCube's Instrument group.
    class TestRadarCamera : public RadarCamera {
      public:
        explicit TestRadarCamera(Cube &cube) : RadarCamera(cube) {
          m_instrumentNameLong = "Test Radar";
          m_instrumentNameShort = "RADAR";
          m_spacecraftNameLong = "Test Craft";
          m_spacecraftNameShort = "CRAFT";

          PvlGroup &instrument = cube.label()->findGroup("Instrument", Pvl::Traverse);
          // The match is exact and case-sensitive: any text but "Left" gives Right.
          const Radar::LookDirection look =
              QString(instrument["LookDirection"][0]) == "Left" ? Radar::Left : Radar::Right;
          const double resolution = toDouble(instrument["RangeResolution"][0]);
          // A pixel's resolution is then the range bin.
          SetPixelPitch(resolution);

          RadarGroundRangeMap::setTransform(naifIkCode(), resolution, Samples(), look);
          new RadarGroundRangeMap(this, naifIkCode());
          new RadarPulseMap(this, iTime(QString(instrument["StartTime"][0])).Et(),
                            toDouble(instrument["LineRate"][0]));
          RadarSlantRangeMap *slant = new RadarSlantRangeMap(this, resolution);
          slant->SetCoefficients(instrument["RangeCoefficientSet"]);
          slant->SetWeightFactors(RadarCube::RangeSigma, RadarCube::DopplerSigma);
          RadarGroundMap *ground = new RadarGroundMap(this, look, RadarCube::WaveLength);
          ground->SetRangeSigma(RadarCube::RangeSigma);
          ground->SetDopplerSigma(RadarCube::DopplerSigma);
          new RadarSkyMap(this);
          LoadCache();
        }

        int CkFrameId() const override { return naifCkCode(); }
        // Frame code 1 is J2000.
        int CkReferenceId() const override { return 1; }
        int SpkReferenceId() const override { return 1; }

        RadarGroundMap &groundMap() const { return dynamic_cast<RadarGroundMap &>(*GroundMap()); }
        // The slant range map serves as the camera's distortion map; the reference cast throws
        // std::bad_cast for another type.
        RadarSlantRangeMap &slantMap() const {
          return dynamic_cast<RadarSlantRangeMap &>(*DistortionMap());
        }
    };
  }
}

#endif
