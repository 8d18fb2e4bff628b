#ifndef SmtkPoint_h
#define SmtkPoint_h

#include "GruenTypes.h"

namespace Tavi {
  //! An image position (line, sample) with its ground position (latitude, longitude).
  struct PointGeometry {
    PointGeometry() : image(), ground() {}
    explicit PointGeometry(const Coordinate &imagePoint, const Coordinate &groundPoint = Coordinate())
        : image(imagePoint), ground(groundPoint) {}
    bool isValid() const { return image.isValid() && ground.isValid(); }

    Coordinate image;
    Coordinate ground;
  };

  /**
   * One point of the stereo matcher: the match of a left image position in
   * the right image, where it was registered (or predicted to lie) and the
   * ground positions of both. Its quality is the eigenvalue magnitude of
   * its match; smaller is better.
   */
  struct SmtkPoint {
    SmtkPoint() : match(), registeredPoint(), ground(), registered(false), valid(false) {}
    double GoodnessOfFit() const { return match.getEigen(); }
    bool isValid() const { return valid; }
    bool isRegistered() const { return registered; }

    MatchPoint match;
    PointGeometry registeredPoint;
    PointPair ground;
    bool registered;
    bool valid;
  };
}

#endif
