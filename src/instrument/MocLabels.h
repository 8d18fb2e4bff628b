#ifndef MocLabels_h
#define MocLabels_h

#include <map>
#include <vector>

#include <QString>

#include "FileName.h"

namespace Tavi {
  class Cube;

  /**
   * Typed access to the label of an image of the Mars Global Surveyor's
   * Mars Orbiter Camera and to what calibration and the camera model derive
   * from it: which of its three cameras took the image (the narrow-angle
   * camera, or the wide-angle camera through its red or its blue filter),
   * the summing, the line timing as ephemeris times, the gain and offset of
   * the label's mode codes, and the maps between detectors and image
   * samples. The wide-angle gain and offset can be commanded anew while an
   * image is taken; Gain and Offset follow those commands line by line from
   * the mission's calibration table.
   *
   * The times come from the label's leap-second and spacecraft-clock
   * kernels, loaded into the process-wide kernel pool for the conversions
   * and unloaded again on every way out, so that the pool is left as it was
   * found; callers that use the toolkit from several threads serialise
   * around construction and the first wide-angle Gain or Offset. An object
   * is used by one thread at a time.
   */
  class MocLabels {
    public:
      explicit MocLabels(Cube &cube);
      explicit MocLabels(const QString &file);

      int CrosstrackSumming() const {
        return p_crosstrackSumming;
      }
      int DowntrackSumming() const {
        return p_downtrackSumming;
      }
      int FirstLineSample() const {
        return p_firstLineSample;
      }
      int OrbitNumber() const {
        return p_orbitNumber;
      }
      double ExposureDuration() const {
        return p_exposureDuration;
      }
      double LineRate() const {
        return p_lineRate;
      }
      double FocalPlaneTemperature() const {
        return p_focalPlaneTemperature;
      }
      bool NarrowAngle() const {
        return p_narrowAngle;
      }
      bool WideAngleRed() const {
        return p_wideAngleRed;
      }
      bool WideAngleBlue() const {
        return p_wideAngleBlue;
      }
      QString InstrumentId() const {
        return p_instrumentId;
      }
      QString FilterName() const {
        return p_filterName;
      }
      QString ClockCount() const {
        return p_clockCount;
      }
      QString GainModeId() const {
        return p_gainModeId;
      }
      int OffsetModeId() const {
        return p_offsetModeId;
      }
      QString StartTime() const {
        return p_startTime;
      }
      QString DataQuality() const {
        return p_dataQuality;
      }
      double StartEphemerisTime() const {
        return p_startEt;
      }
      double EndEphemerisTime() const {
        return p_endEt;
      }
      int Samples() const {
        return p_sampleCount;
      }
      int Lines() const {
        return p_lineCount;
      }

      //! The ephemeris time of a position along the lines; line 1 is centred half a line after the start.
      double EphemerisTime(double line) const;
      //! The image sample of a detector's centre (detectors from 0), -1 where no sample uses it.
      double Sample(int detector) const;
      //! The first detector (from 0) summed into an image sample (from 1).
      int StartDetector(int sample) const;
      //! The last detector (from 0) summed into an image sample (from 1).
      int EndDetector(int sample) const;

      //! The gain in force at an image line; the first wide-angle call reads the table.
      double Gain(int line);
      //! The offset in force at an image line; the first wide-angle call reads the table.
      double Offset(int line);

      //! One command of the wide-angle gain and offset; ordered and compared by time alone.
      struct WAGO {
        double et;
        double gain;
        double offset;

        bool operator<(const WAGO &other) const {
          return et < other.et;
        }
        bool operator==(const WAGO &other) const {
          return et == other.et;
        }
      };

    private:
      void Init(Cube &cube);
      void InitGainMaps();
      void ReadLabels(Cube &cube);
      void ValidateLabels();
      void Compute();
      void InitDetectorMaps();
      void InitWago();
      void ReadWagoRows(const std::vector<QString> &rows, int first, int last);
      //! The entries in time order, one per time.
      void FinishWagoEntries();
      //! The last command at or before the line's time; none before the first.
      const WAGO *WagoAt(int line) const;

      //! Detectors of the wide-angle array; the narrow-angle one has 2048.
      static constexpr int WideAngleDetectors = 3456;
      static constexpr int NarrowAngleDetectors = 2048;

      int p_crosstrackSumming;
      int p_downtrackSumming;
      int p_firstLineSample;
      int p_orbitNumber;
      double p_exposureDuration;
      double p_lineRate;
      double p_focalPlaneTemperature;
      bool p_narrowAngle;
      bool p_wideAngleRed;
      bool p_wideAngleBlue;
      QString p_instrumentId;
      QString p_filterName;
      QString p_clockCount;
      QString p_gainModeId;
      int p_offsetModeId;
      QString p_startTime;
      QString p_dataQuality;
      double p_startEt;
      double p_endEt;
      std::map<QString, double> p_naGainTable;
      std::map<QString, double> p_waGainTable;
      double p_gain;
      double p_offset;
      int p_lineCount;
      int p_sampleCount;
      int p_firstDetector[WideAngleDetectors];
      int p_lastDetector[WideAngleDetectors];
      double p_detectorSample[WideAngleDetectors];
      std::vector<WAGO> p_wagoEntries;
      bool p_wagoLoaded;
      FileName p_leapSecondKernel;
      FileName p_clockKernel;
  };
}

#endif
