#ifndef FramingImagePartials_h
#define FramingImagePartials_h

#include <array>
#include <optional>
#include <vector>

#include "FocalPlaneProjection.h"

namespace Tavi {
  class Camera;

  /**
   * What the partial derivatives of every measure of one framing image share
   * at the image's current state: the projection (matrices, spacecraft,
   * focal length), the camera-frame look derivative of each position
   * coefficient and the rotation derivative of each pointing coefficient.
   * The camera's ground map would compute all of these again for every
   * measure; kept here they are computed once per image and state.
   *
   * Invariants: a value is valid for the camera state it was made from (the
   * change counts of the body and instrument rotations and the instrument
   * position); refresh makes it afresh whenever one of them has moved. The
   * derivative tables are made at the first measure that projects, so that
   * a failing projection is reported before any failure of the
   * derivatives, as the ground map reports them. The arithmetic is the
   * ground map's, step for step: every result is its result to the bit.
   * Used only for framing cameras whose ground map is the plain one (see
   * serves), whose state does not change from measure to measure.
   */
  class FramingImagePartials {
    public:
      //! Which image parameters are solved, in the adjustment's column order.
      struct Columns {
        int positionCoefficients = 0;  //!< per axis; 0 when position is not solved
        int angles = 0;                //!< 0, 2 (no twist) or 3
        int pointingCoefficients = 0;  //!< per angle
      };

      //! Whether a camera's measures may be taken through this: framing, with the plain ground map.
      static bool serves(Camera &camera);

      //! Makes the value afresh when it is empty or the camera's state has moved since.
      void refresh(Camera &camera, const Columns &columns);

      const FocalPlaneProjection &projection() const { return *m_projection; }

      /**
       * The focal-plane x and y derivatives by every image parameter of a
       * measure whose point projected to the looks lookJ and lookC, column
       * by column into xRow and yRow.
       */
      void imagePartials(Camera &camera, const double lookJ[3], const double lookC[3],
                         double *xRow, double *yRow);

    private:
      void makeTables(Camera &camera);

      struct State {
        const Camera *camera = nullptr;
        unsigned long long bodyRotation = 0;
        unsigned long long instrumentRotation = 0;
        unsigned long long instrumentPosition = 0;
        bool operator==(const State &other) const {
          return camera == other.camera && bodyRotation == other.bodyRotation &&
                 instrumentRotation == other.instrumentRotation &&
                 instrumentPosition == other.instrumentPosition;
        }
      };
      static State stateOf(Camera &camera);

      Columns m_columns;
      State m_state;
      std::optional<FocalPlaneProjection> m_projection;
      bool m_tablesMade = false;
      std::vector<std::array<double, 3>> m_positionLooks;  //!< camera frame, per position column
      std::vector<std::vector<double>> m_pointingMatrices;  //!< per pointing column
  };
}

#endif
