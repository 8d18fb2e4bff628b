#ifndef SmtkMatcher_h
#define SmtkMatcher_h

#include <memory>

#include <QHash>
#include <QPair>
#include <QString>

#include <gsl/gsl_rng.h>

#include "Gruen.h"
#include "GruenTypes.h"
#include "IString.h"
#include "SmtkPoint.h"

namespace Tavi {
  class Camera;
  class Cube;

  //! The table of a seed-growing program: its grid positions to their points.
  typedef QHash<QPair<int, int>, SmtkPoint> SmtkQStack;
  typedef SmtkQStack::iterator SmtkQStackIter;

  /**
   * The toolbox of a stereo seed-growing matcher between a left (reference)
   * and a right cube: seed points from known positions, registration of a
   * point by an adaptive least-squares matcher of its own, predicted
   * neighbours of a registered point through its affine, and the choice of
   * the next point to grow from out of the caller's table, the best one or
   * one drawn at random with a preference for good ones. The growing loop,
   * its grid and its table are the calling program's.
   *
   * The cubes are the caller's; the matcher owns its Gruen and its random
   * generator, whose type and seed follow GSL_RNG_TYPE and GSL_RNG_SEED.
   * Selections walk the table in its own order, so ties depend on the
   * hash's seed (QT_HASH_SEED). One thread at a time.
   */
  class SmtkMatcher {
    public:
      SmtkMatcher();
      SmtkMatcher(const QString &regdef);
      SmtkMatcher(const QString &regdef, Cube *lhImage, Cube *rhImage);
      ~SmtkMatcher();
      SmtkMatcher(const SmtkMatcher &) = delete;
      SmtkMatcher &operator=(const SmtkMatcher &) = delete;

      void setImages(Cube *lhImage, Cube *rhImage);
      void setGruenDef(const QString &regdef);
      void setWriteSubsearchChipPattern(const QString &fileptrn = "SmtkMatcher");

      bool isValid(const Coordinate &pnt);
      bool isValid(const SmtkPoint &spnt);

      SmtkQStackIter FindSmallestEV(SmtkQStack &stack);
      SmtkQStackIter FindExpDistEV(SmtkQStack &stack, const double &seedsample,
                                   const double &minEV, const double &maxEV);

      SmtkPoint Create(const Coordinate &left, const Coordinate &right);
      SmtkPoint Clone(const SmtkPoint &point, const Coordinate &left);

      SmtkPoint Register(const Coordinate &lpnt, const AffineRadio &affrad = AffineRadio());
      SmtkPoint Register(const PointPair &pnts, const AffineRadio &affrad = AffineRadio());
      SmtkPoint Register(const SmtkPoint &spnt, const AffineRadio &affrad = AffineRadio());
      SmtkPoint Register(const PointGeometry &lpg, const PointGeometry &rpg,
                         const AffineRadio &affrad = AffineRadio());

      //! The owned matcher, or null before a definition is given.
      const Gruen *GruenMatcher() const { return m_gruen.get(); }
      //! Points without ground or image positions, and chips that failed to load.
      BigInt OffImageErrorCount() const { return m_offImage; }
      //! Right positions without image or ground, and matches that moved too far.
      BigInt SpiceErrorCount() const { return m_spiceErr; }

    private:
      bool validate(const bool &throwError = true) const;
      Camera &lhCamera();
      Camera &rhCamera();
      void requireCubes() const;
      bool inCube(const Camera &camera, const Coordinate &point) const;
      Coordinate getLineSample(Camera &camera, const Coordinate &geom);
      Coordinate getLatLon(Camera &camera, const Coordinate &pnt);
      SmtkPoint makeRegisteredPoint(const PointGeometry &left, const PointGeometry &right,
                                    Gruen *gruen);
      void randomNumberSetup();

      Cube *m_lhCube;
      Cube *m_rhCube;
      std::unique_ptr<Gruen> m_gruen;
      BigInt m_offImage;
      BigInt m_spiceErr;
      const gsl_rng_type *m_rngType;
      gsl_rng *m_rng;
  };
}

#endif
