#ifndef WorldMapper_h
#define WorldMapper_h

namespace Tavi {
  /**
   * The conversion between projection coordinates (x and y, metres for map
   * projections) and world coordinates (the sample and line of a cube). A
   * projection that belongs to a cube owns one and converts through it on
   * every pixel, so the conversions are plain arithmetic.
   */
  class WorldMapper {
    public:
      WorldMapper() = default;
      virtual ~WorldMapper() = default;

      virtual double ProjectionX(double worldX) const = 0;
      virtual double ProjectionY(double worldY) const = 0;
      virtual double WorldX(double projectionX) const = 0;
      virtual double WorldY(double projectionY) const = 0;

      //! Projection units per world unit.
      virtual double Resolution() const;
  };
}

#endif
