#ifndef Target_h
#define Target_h

#include <memory>
#include <vector>

#include <QString>

#include "Distance.h"

namespace Tavi {
  class Pvl;
  class PvlGroup;
  class ShapeModel;
  class Spice;

  /**
   * The body a cube looks at: its name, its body code, its three radii
   * (two equatorial, then polar, as the toolkit lists them), whether it is
   * the sky, and the shape model the target owns. The navigation state
   * builds the target first thing and gives it its radii once the kernels
   * are loaded, so a shape must not take radii while it is being made.
   *
   * While a sensor ignores the elevation model the target keeps its real
   * shape aside and answers with an ellipsoid; restoring puts the real shape
   * back.
   */
  class Target {
    public:
      Target(Spice *spice, Pvl &label);
      Target();
      ~Target();

      Target(const Target &) = delete;
      Target &operator=(const Target &) = delete;

      int naifBodyCode() const;
      QString name() const;
      bool isSky() const;
      ShapeModel *shape() const { return m_shape.get(); }
      Spice *spice() const;

      const std::vector<Distance> &radii() const;
      //! Replaces the three radii by the first three given.
      void setRadii(const std::vector<Distance> &radii);

      //! The body code the toolkit gives the target's name.
      int lookupNaifBodyCode() const;

      //! Keeps the current shape aside and puts an ellipsoid of this target in its place.
      void setShapeEllipsoid();
      //! Puts back the shape kept aside by setShapeEllipsoid, if the ellipsoid stands in for it.
      void restoreShape();

    private:
      void readBodyCode(const PvlGroup &kernels);

      int m_bodyCode;
      QString m_name;
      std::vector<Distance> m_radii;
      std::unique_ptr<ShapeModel> m_savedShape;
      std::unique_ptr<ShapeModel> m_shape;
      bool m_sky;
      Spice *m_spice;
  };
}

#endif
