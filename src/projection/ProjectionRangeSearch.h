#ifndef ProjectionRangeSearch_h
#define ProjectionRangeSearch_h

#include <vector>

namespace Tavi {
  class TProjection;

  /**
   * The numerical search for the x/y extent of a triaxial projection's
   * ground range, for projections whose extremes can lie anywhere along the
   * edges of the latitude/longitude box (oblique and other projections where
   * checking corners is not enough). It sweeps each edge line in ten steps,
   * narrows the interval around the best sample and repeats until both ends
   * agree within half a pixel; lines on which a search did not converge are
   * searched again along the crossing direction.
   *
   * It works only through the projection's SetGround, its good flag and its
   * x and y, and moves the projection's current point as it goes. Every
   * loop is bounded, so a projection that is valid nowhere, or whose values
   * never settle, ends the search in a fixed number of evaluations.
   */
  class ProjectionRangeSearch {
    public:
      explicit ProjectionRangeSearch(TProjection &projection);

      //! Sets the ground point of a search; nothing when either value is Null.
      void setSearchGround(double variable, double fixed, bool variableIsLatitude);

      //! One sweep of [low, high]: narrows it around the extreme and reports x and y at both ends.
      void findExtreme(double &low, double &high, double &lowX, double &lowY, double &highX,
                       double &highY, double fixed, bool wantX, bool variableIsLatitude,
                       bool findMinimum);

      //! Sweeps until both ends agree within half a pixel, at most 15 times.
      void doSearch(double low, double high, double &extreme, double fixed, bool wantX,
                    bool variableIsLatitude, bool findMinimum);

      /**
       * The whole search over the projection's ground range, which must
       * have one; the extremes found are minimumX() ... (DBL_MAX and
       * -DBL_MAX on an axis where no point was valid).
       */
      void searchGroundRange();

      double minimumX() const;
      double maximumX() const;
      double minimumY() const;
      double maximumY() const;

      //! Borders of searches that did not converge, kept until the next whole search.
      const std::vector<double> &specialLatitudeCases() const;
      const std::vector<double> &specialLongitudeCases() const;

    private:
      //! One edge line of the ground range: its constant and the direction of its variable.
      struct EdgeLine {
        double fixed;
        bool variableIsLatitude;
      };

      void searchEdges(bool findMinimum);
      void searchAlong(const EdgeLine &line);
      //! Takes a search result into the extremes; a Null result (no valid point) is left out.
      void widen(double value, bool wantX, bool findMinimum);
      double lowBorder(bool variableIsLatitude) const;
      double highBorder(bool variableIsLatitude) const;
      double searched(bool wantX) const;
      void clearSpecialCases();

      TProjection &m_projection;
      std::vector<double> m_specialLatitudes;
      std::vector<double> m_specialLongitudes;
      double m_minimumX;
      double m_maximumX;
      double m_minimumY;
      double m_maximumY;
  };
}

#endif
