#ifndef ShapeModelFactory_h
#define ShapeModelFactory_h

namespace Tavi {
  class Pvl;
  class ShapeModel;
  class Target;

  /**
   * Chooses and builds a target's shape model from the Kernels group of a
   * cube label: the ellipsoid when no shape file is named (and always for
   * the sky), the ring plane for the value "RingPlane", and otherwise the
   * file, tried as a plate model and then as a map-projected elevation cube.
   * Every failure ends in one error whose chain says what was tried. The
   * caller owns the model made.
   */
  class ShapeModelFactory {
    public:
      static ShapeModel *create(Target *target, Pvl &label);

    private:
      ShapeModelFactory() = delete;
  };
}

#endif
