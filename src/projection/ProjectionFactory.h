#ifndef ProjectionFactory_h
#define ProjectionFactory_h

#include <memory>

namespace Tavi {
  class Camera;
  class Cube;
  class Projection;
  class Pvl;

  /**
   * Makes map projections by the ProjectionName of a label's Mapping group.
   * The projections live in plug-in libraries: the registry files
   * "Projection.plugin" (the installation's "$TAVIROOT/lib/" one, and the
   * current folder's first when the preferences allow it) name, per
   * projection, the library and the routine that makes it. The registry is
   * read once per process, by the first creation that finds a registry file.
   *
   * The routine is handed the label and the flag unchanged; what the flag
   * means (whether a projection may fill in keywords that the label leaves
   * out) is the projection's. The cube forms always pass true.
   *
   * Every projection returned is new and belongs to the caller. Cubes get
   * theirs through Cube::projection, which this factory serves.
   */
  class ProjectionFactory {
    public:
      //! A projection without pixel mapping, for ground to map conversions.
      static std::unique_ptr<Projection> Create(Pvl &label, bool allowDefaults = false);
      //! The same procedure, for callers that expect a ring-plane projection.
      static std::unique_ptr<Projection> RingsCreate(Pvl &label, bool allowDefaults = false);

      /**
       * The projection of an existing map-projected cube with the pixel mapper
       * of the label's PixelResolution and upper-left corner, so that
       * SetWorld takes the cube's samples and lines.
       */
      static std::unique_ptr<Projection> CreateFromCube(Pvl &label);
      static std::unique_ptr<Projection> CreateFromCube(Cube &cube);
      static std::unique_ptr<Projection> RingsCreateFromCube(Pvl &label);
      static std::unique_ptr<Projection> RingsCreateFromCube(Cube &cube);

      /**
       * The projection of a map cube about to be made from a map template:
       * its size comes back in samples and lines, and the template's Mapping
       * group is completed with PixelResolution and Scale (either one given
       * gives the other), the upper-left corner and their units. The ground
       * range is snapped outwards to whole pixels. With sizeMatch true and a
       * whole cube label (a TaviCube object at its top) the cube's own
       * Dimensions and corner are kept instead.
       *
       * The Mapping group must hold EquatorialRadius and PolarRadius. A
       * template that names only its TargetName still gives a projection
       * (the projection looks the radii up itself) but is refused here, so
       * callers first complete it with TProjection::TargetRadii.
       */
      static std::unique_ptr<Projection> CreateForCube(Pvl &label, int &samples, int &lines,
                                                       bool sizeMatch);
      //! The same for a ring-plane projection, sized from its ring range.
      static std::unique_ptr<Projection> RingsCreateForCube(Pvl &label, int &samples,
                                                            int &lines, bool sizeMatch);

      /**
       * The projection of a map cube that is to hold a camera's image: sized
       * as from a map template, but over the x/y range of what the image
       * shows instead of a ground range, which the template need not give.
       * The image's edges are walked over pixel corners through the camera,
       * band by band where the camera's geometry differs between bands, and
       * a pole that the image shows is taken in too. The camera is moved.
       */
      static std::unique_ptr<Projection> CreateForCube(Pvl &label, int &samples, int &lines,
                                                       Camera &camera);
      //! The same for a ring-plane projection; points are taken by radius and longitude.
      static std::unique_ptr<Projection> RingsCreateForCube(Pvl &label, int &samples,
                                                            int &lines, Camera &camera);
  };
}

#endif
