#ifndef EllipsoidArcs_h
#define EllipsoidArcs_h

namespace Tavi {
  class TProjection;

  /**
   * Lengths on the body of a triaxial projection: the arc along a meridian
   * from the equator and the radius of a parallel, for the projections whose
   * distances along meridians are true. The formulas take geodetic
   * (planetographic) latitudes, so a planetocentric projection's latitudes
   * are converted first; on a sphere the two kinds agree and nothing is
   * converted.
   *
   * The meridian arc is a series in the third flattening n to n^6, whose
   * error is far below a micrometre for planetary flattenings; its inverse
   * starts from the inverse series and takes one Newton step.
   */
  class EllipsoidArcs {
    public:
      explicit EllipsoidArcs(const TProjection &body);

      //! Metres along the meridian from the equator to a latitude of the projection's type.
      double meridianDistance(double latitude) const;

      /**
       * The latitude, of the projection's type, at a distance along the
       * meridian; false when the distance lies beyond a pole.
       */
      bool latitudeAt(double distance, double &latitude) const;

      //! Metres from the axis to the parallel of a latitude of the projection's type.
      double parallelRadius(double latitude) const;

    private:
      double geodeticRadians(double latitude) const;
      double fromGeodetic(double phi) const;
      double arc(double phi) const;

      const TProjection &m_body;
      bool m_sphere;
      bool m_converts;
      double m_equatorialRadius;
      double m_eccentricitySquared;
      double m_rectifyingRadius;
      double m_quarterMeridian;
      double m_forward[6];
      double m_inverse[4];
  };
}

#endif
