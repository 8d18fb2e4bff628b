#ifndef Area3D_h
#define Area3D_h

#include <memory>

#include "Displacement.h"
#include "Distance.h"

namespace Tavi {
  /**
   * An axis-aligned box in three dimensions with inclusive bounds, each of
   * which may be absent; the box is valid only when all six are present. The
   * cube I/O engine compares and intersects the extents of buffers and chunks
   * with it, X for samples, Y for lines and Z for bands, one pixel counting as
   * one meter. Every change goes through setArea, so a subclass sees it.
   */
  class Area3D {
    public:
      Area3D();
      Area3D(const Displacement &startX, const Displacement &startY, const Displacement &startZ,
             const Distance &width, const Distance &height, const Distance &depth);
      Area3D(const Displacement &startX, const Displacement &startY, const Displacement &startZ,
             const Displacement &endX, const Displacement &endY, const Displacement &endZ);
      Area3D(const Area3D &areaToCopy);
      virtual ~Area3D();

      Area3D &operator=(const Area3D &areaToCopy);

      Displacement getStartX() const;
      Displacement getStartY() const;
      Displacement getStartZ() const;
      Distance getWidth() const;
      Distance getHeight() const;
      Distance getDepth() const;
      Displacement getEndX() const;
      Displacement getEndY() const;
      Displacement getEndZ() const;

      void setStartX(Displacement startX);
      void setStartY(Displacement startY);
      void setStartZ(Displacement startZ);
      void moveStartX(Displacement startX);
      void moveStartY(Displacement startY);
      void moveStartZ(Displacement startZ);
      void setWidth(Distance width);
      void setHeight(Distance height);
      void setDepth(Distance depth);
      void setEndX(Displacement endX);
      void setEndY(Displacement endY);
      void setEndZ(Displacement endZ);
      void moveEndX(Displacement endX);
      void moveEndY(Displacement endY);
      void moveEndZ(Displacement endZ);
      void setXDimension(Displacement startX, Distance width);
      void setYDimension(Displacement startY, Distance height);
      void setZDimension(Displacement startZ, Distance depth);

      //! The box both share, or an invalid box.
      Area3D intersect(const Area3D &otherArea) const;

      bool isValid() const;

      bool operator==(const Area3D &other) const;
      bool operator!=(const Area3D &other) const;

    protected:
      virtual void setArea(const Displacement &startX, const Displacement &startY,
                           const Displacement &startZ, const Displacement &endX,
                           const Displacement &endY, const Displacement &endZ);

      void deleteTheData();
      void nullTheData();

    private:
      std::unique_ptr<Displacement> m_startX;
      std::unique_ptr<Displacement> m_startY;
      std::unique_ptr<Displacement> m_startZ;
      std::unique_ptr<Displacement> m_endX;
      std::unique_ptr<Displacement> m_endY;
      std::unique_ptr<Displacement> m_endZ;
  };
}

#endif
