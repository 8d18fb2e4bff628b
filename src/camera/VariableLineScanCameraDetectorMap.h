#ifndef VariableLineScanCameraDetectorMap_h
#define VariableLineScanCameraDetectorMap_h

#include <vector>

#include "LineRateChange.h"
#include "LineScanCameraDetectorMap.h"

namespace Tavi {
  /**
   * A line-scan detector map whose line rate changes during the image, by a
   * table of rows in increasing start line and start time. The table belongs
   * to the instrument camera and must outlive the map.
   *
   * Unlike the constant-rate map, a row's start time is the time of its
   * start line's centre. A row serves from half a line before its start
   * line, and backwards from half of its own line period before its start
   * time, so that a time set for a line finds that line's row again.
   * LineRate is the rate of the row last chosen.
   */
  class VariableLineScanCameraDetectorMap : public LineScanCameraDetectorMap {
    public:
      VariableLineScanCameraDetectorMap(Camera *parent, std::vector<LineRateChange> &lineRates);

      //! False for a line before the first row.
      bool SetParent(double sample, double line) override;
      //! False for a time before the first row or in a row of no rate.
      bool SetDetector(double sample, double line) override;

    private:
      static const LineRateChange &firstRow(const std::vector<LineRateChange> &lineRates);
      const LineRateChange *rowOfLine(double line) const;
      const LineRateChange *rowOfTime(double et) const;

      std::vector<LineRateChange> &m_lineRates;
  };
}

#endif
