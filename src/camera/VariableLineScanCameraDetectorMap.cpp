/*
 * Converts between image lines and times for a line-scan camera by way of the table of rate rows.
 * SetParent picks the row by line and sets the camera time from it; SetDetector picks the row by
 * the camera time already set and works back to the parent line. Both first run the general
 * CameraDetectorMap step and stop when it fails, and both leave the chosen row's rate in
 * m_lineRate.
 */
#include "VariableLineScanCameraDetectorMap.h"

#include "Camera.h"
#include "IException.h"

namespace Tavi {
  VariableLineScanCameraDetectorMap::VariableLineScanCameraDetectorMap(
      Camera *parent, std::vector<LineRateChange> &lineRates)
      : LineScanCameraDetectorMap(parent, firstRow(lineRates).startTime,
                                  firstRow(lineRates).lineRate),
        m_lineRates(lineRates) {
  }

  // Runs while the base class is being initialized, before m_lineRates is bound, so it is static
  // and takes the table as an argument.
  const LineRateChange &VariableLineScanCameraDetectorMap::firstRow(
      const std::vector<LineRateChange> &lineRates) {
    if (lineRates.empty()) {
      throw IException(IException::ProgrammerError,
                       "A variable line-scan detector map needs at least one line rate",
                       TAVI_FILEINFO);
    }
    return lineRates.front();
  }

  bool VariableLineScanCameraDetectorMap::SetParent(double sample, double line) {
    if (!CameraDetectorMap::SetParent(sample, line)) {
      return false;
    }
    setActiveDetectorLine();
    const LineRateChange *row = rowOfLine(line);
    if (!row) {
      return false;
    }
    m_lineRate = row->lineRate;
    setCameraTime(row->startTime + (line - row->startLine) * row->lineRate);
    return true;
  }

  bool VariableLineScanCameraDetectorMap::SetDetector(double sample, double line) {
    if (!CameraDetectorMap::SetDetector(sample, line)) {
      return false;
    }
    const double et = cameraTime();
    const LineRateChange *row = rowOfTime(et);
    if (!row || row->lineRate == 0.0) {
      return false;
    }
    m_parentLine = (et - row->startTime) / row->lineRate + row->startLine;
    m_lineRate = row->lineRate;
    return true;
  }

  const LineRateChange *VariableLineScanCameraDetectorMap::rowOfLine(double line) const {
    // Searching from the last row back lets the latest row that has begun win.
    for (auto row = m_lineRates.rbegin(); row != m_lineRates.rend(); ++row) {
      if (line >= row->startLine - 0.5) {
        return &*row;
      }
    }
    return nullptr;
  }

  const LineRateChange *VariableLineScanCameraDetectorMap::rowOfTime(double et) const {
    for (auto row = m_lineRates.rbegin(); row != m_lineRates.rend(); ++row) {
      if (et >= row->startTime - 0.5 * row->lineRate) {
        return &*row;
      }
    }
    return nullptr;
  }
}
