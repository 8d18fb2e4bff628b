/*
 * Keeps the parts of one framing image's partial derivatives that do not depend on the measure.
 * Control starts at refresh, which compares change counts and drops the held values once the
 * camera has moved on. imagePartials then fills the two derivative rows, calling makeTables first
 * if the tables are not there yet. Tables and rows share one column order: position by axis and
 * coefficient, then pointing by angle and coefficient.
 */
#include "FramingImagePartials.h"

#include <typeinfo>

#include "Camera.h"
#include "CameraGroundMap.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"

namespace Tavi {
  bool FramingImagePartials::serves(Camera &camera) {
    const CameraGroundMap *groundMap = camera.GroundMap();
    // The exact type is compared, so a ground map of a derived class is turned down too. The null
    // test must stand before the dereference.
    return camera.GetCameraType() == 0 && groundMap &&
           typeid(*groundMap) == typeid(CameraGroundMap);
  }


  FramingImagePartials::State FramingImagePartials::stateOf(Camera &camera) {
    State state;
    state.camera = &camera;
    state.bodyRotation = camera.bodyRotation()->changeCount();
    state.instrumentRotation = camera.instrumentRotation()->changeCount();
    state.instrumentPosition = camera.instrumentPosition()->changeCount();
    return state;
  }


  void FramingImagePartials::refresh(Camera &camera, const Columns &columns) {
    const State state = stateOf(camera);
    if (m_projection && state == m_state && columns.positionCoefficients ==
        m_columns.positionCoefficients && columns.angles == m_columns.angles &&
        columns.pointingCoefficients == m_columns.pointingCoefficients) {
      return;
    }
    m_columns = columns;
    // If this constructor throws, the optional is left empty, so the next refresh builds again
    // although m_columns already matches.
    m_projection.emplace(camera);
    m_tablesMade = false;
    // makeTables appends, so leftovers would shift the columns of the new state.
    m_positionLooks.clear();
    m_pointingMatrices.clear();
    // Taking the matrices may have counted as a change; the state is the one after.
    m_state = stateOf(camera);
  }


  void FramingImagePartials::makeTables(Camera &camera) {
    SpicePosition *position = camera.instrumentPosition();
    for (int axis = 0; axis < 3; axis++) {
      // With 3 position coefficients, axis 1 and k 2 land in column 1 * 3 + 2 = 5, and pointing
      // starts at column 9.
      for (int k = 0; k < m_columns.positionCoefficients; k++) {
        // The look vector is the point minus the spacecraft.
        std::vector<double> dlookJ =
            position->CoordinatePartial(SpicePosition::PartialType(axis), k);
        for (double &component : dlookJ) {
          component = -component;
        }
        std::array<double, 3> dlookC;
        m_projection->j2000ToCamera(dlookJ.data(), dlookC.data());
        m_positionLooks.push_back(dlookC);
      }
    }
    SpiceRotation *rotation = camera.instrumentRotation();
    for (int angle = 0; angle < m_columns.angles; angle++) {
      for (int k = 0; k < m_columns.pointingCoefficients; k++) {
        // The matrix is kept rather than a vector, because this derivative also depends on each
        // measure's own look.
        m_pointingMatrices.push_back(
            rotation->partialMatrix(SpiceRotation::PartialType(angle), k));
      }
    }
    m_tablesMade = true;
    // Taking the derivatives may move a change count; without a new snapshot the next refresh
    // would discard the tables just made.
    m_state = stateOf(camera);
  }


  void FramingImagePartials::imagePartials(Camera &camera, const double lookJ[3],
                                           const double lookC[3], double *xRow, double *yRow) {
    if (!m_tablesMade) {
      makeTables(camera);
    }
    // One counter runs through both loops, so the rows need room for 3 * positionCoefficients +
    // angles * pointingCoefficients values.
    size_t column = 0;
    for (const std::array<double, 3> &dlookC : m_positionLooks) {
      m_projection->focalPlaneDerivative(lookC, dlookC.data(), &xRow[column], &yRow[column]);
      column++;
    }
    const SpiceRotation *rotation = camera.instrumentRotation();
    for (const std::vector<double> &matrix : m_pointingMatrices) {
      double dlookC[3];
      rotation->applyPartialMatrix(matrix, lookJ, dlookC);
      m_projection->focalPlaneDerivative(lookC, dlookC, &xRow[column], &yRow[column]);
      column++;
    }
  }
}
