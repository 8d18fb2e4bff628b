#ifndef Projection_h
#define Projection_h

#include <memory>

#include <QString>

#include "PvlGroup.h"

namespace Tavi {
  class Displacement;
  class Pvl;
  class WorldMapper;

  /**
   * The root of every map projection. Concrete projections live in plug-in
   * libraries, derive from TProjection (triaxial bodies) or
   * RingPlaneProjection (ring planes) and are made by name by
   * ProjectionFactory; this class holds what they all share: the Mapping
   * group they were made from, the current point (projection x and y, and
   * whether the last conversion succeeded), the rotation of the projection
   * plane, the x/y range that range computations accumulate, and the
   * conversion between projection coordinates and the samples and lines of
   * a cube through an owned world mapper.
   *
   * A projection keeps its current point in the object, so one projection
   * serves one thread at a time. The per-point operations allocate nothing.
   */
  class Projection {
    public:
      enum ProjectionType {
        Triaxial = 0,
        RingPlane = 1
      };

      //! Reads Rotation, PixelResolution and TargetName of the label's Mapping group.
      explicit Projection(Pvl &label);
      virtual ~Projection();

      Projection(const Projection &) = delete;
      Projection &operator=(const Projection &) = delete;

      // The virtual interface, in the order concrete projections rely on.

      //! Equal resolutions and equal names; the intermediate bases compare more.
      virtual bool operator==(const Projection &proj);
      virtual QString Name() const = 0;
      virtual double LocalRadius() const = 0;
      //! The version of a concrete projection's formulas.
      virtual QString Version() const = 0;
      virtual bool IsEquatorialCylindrical();
      virtual bool SetGround(double lat, double lon) = 0;
      virtual bool SetCoordinate(double x, double y) = 0;
      //! A ground point in the universal conventions of the projection's kind.
      virtual bool SetUniversalGround(double lat, double lon) = 0;
      virtual double Scale() const = 0;
      virtual bool XYRange(double &minX, double &maxX, double &minY, double &maxY) = 0;
      virtual PvlGroup Mapping() = 0;
      virtual void XYRangeCheck(double lat, double lon) = 0;

      bool operator!=(const Projection &proj);

      //! The projection owns the mapper from then on.
      void SetWorldMapper(std::unique_ptr<WorldMapper> mapper);

      void setProjectionType(ProjectionType ptype);
      ProjectionType projectionType() const;

      bool IsGood() const;
      bool IsSky() const;
      bool HasGroundRange() const;
      //! Degrees.
      double Rotation() const;
      double XCoord() const;
      double YCoord() const;
      //! Metres per pixel as the Mapping group gives it (1.0 when absent).
      double PixelResolution() const;

      //! Sets the coordinate of a cube sample and line through the world mapper.
      bool SetWorld(double worldX, double worldY);
      double WorldX() const;
      double WorldY() const;
      //! The world mapper's resolution; 1.0 without one.
      double Resolution() const;

      double ToWorldX(double projectionX) const;
      double ToWorldY(double projectionY) const;
      double ToProjectionX(double worldX) const;
      double ToProjectionY(double worldY) const;

      //! Writes UpperLeftCornerX and UpperLeftCornerY into the mapping group.
      void SetUpperLeftCorner(const Displacement &x, const Displacement &y);

      static double ToHours(double angle);
      static QString ToDMS(double angle);
      static QString ToHMS(double angle);

    protected:
      /**
       * Conversions of a single value refuse Null rather than turn it into
       * a coordinate; the message is the start given, the value and
       * "] is invalid.". The start is plain text so that no text is made
       * unless the value is refused.
       */
      static void refuseNull(double value, const char *messageStart);

      //! Null input clears the good flag rather than raising: true when either value is Null.
      bool nullPoint(double first, double second);
      //! Whether an x/y range can be given: no argument holds Null and there is a ground range.
      bool xyRangeAvailable(double minX, double maxX, double minY, double maxY) const;

      //! Stores x and y as they are; a Null one also clears the good flag.
      void SetXY(double x, double y);
      //! Stores an unrotated result rotated into the projection plane; Null leaves the point.
      void SetComputedXY(double x, double y);
      //! The current point with the rotation undone, for inverse formulas.
      double GetX() const;
      double GetY() const;
      bool hasWorldMapper() const;
      //! Starts an x/y range computation: nothing is taken in yet.
      void resetXYRange();
      //! Widens the accumulated x/y range to take in the current point.
      void widenXYRange();
      //! Hands out the accumulated x/y range; false when it is empty on either axis.
      bool reportXYRange(double &minX, double &maxX, double &minY, double &maxY) const;

      bool m_good;
      bool m_sky;
      bool m_groundRangeGood;
      double m_minimumX;
      double m_maximumX;
      double m_minimumY;
      double m_maximumY;
      PvlGroup m_mappingGrp;

    private:
      void readMappingGroup(Pvl &label);

      std::unique_ptr<WorldMapper> m_mapper;
      ProjectionType m_projectionType;
      double m_rotation;
      // The rotation's cosine and sine, taken once: they are used on every point.
      double m_cosRotation;
      double m_sinRotation;
      double m_x;
      double m_y;
      double m_pixelResolution;
  };
}

#endif
