#ifndef Selection_h
#define Selection_h

#include <vector>

#include "Ellipse.h"

namespace Tavi {
  class Chip;

  /**
   * The base of the pixel selections of a chip: a selection fills a second
   * chip of the same size, the selection chip, with 1 where a pixel is
   * selected and 0 where it is not. The base gives what every selection
   * does with the result: centres of mass, the edge of the selection, and
   * the ellipse geometry (constructions, fits and tests) with which an
   * elliptical reduction keeps only the pixels within the best ellipse
   * found by random trials.
   *
   * Nothing here raises: each operation says by its result whether it
   * succeeded. A reduction makes its own random generator, seeded with the
   * time in seconds, and keeps nothing random after it returns.
   */
  class Selection {
    public:
      //! A pixel of a point list: sample, then line.
      using Point = std::vector<int>;

      Selection();
      virtual ~Selection();

      //! Fills the selection chip from the input chip.
      virtual bool select(Chip *inputChip, Chip *selectionChip) = 0;
      //! Deselects every pixel outside the best ellipse that random trials find.
      virtual bool elipticalReduction(Chip *selectionChip, double percent, double play,
                                      int patience);

      //! The mean sample and line of the pixels of value 1; not numbers when there are none.
      bool centerOfMass(Chip *selectionChip, double *sample, double *line);
      //! The same weighted by the input chip's values; false for chips of different sizes.
      bool centerOfMassWeighted(Chip *inputChip, Chip *selectionChip, double *sample,
                                double *line);
      //! The selected pixels with an unselected neighbour, sample by sample; not the outer ring.
      void selectionEdge(Chip *selectionChip, std::vector<Point> *edge);

      bool ellipseFromCenterAxesAngle(Ellipse *ellipse, double centerSample, double centerLine,
                                      double semiMajor, double semiMinor, double theta);
      //! From the conic q0 x^2 + q1 xy + q2 y^2 + q3 x + q4 y + q5 = 0, when it is an ellipse.
      bool ellipseFromCubic(Ellipse *ellipse, double cubic[6]);
      //! The conic through five points, when it is a real ellipse.
      bool ellipseFrom5Pts(Ellipse *ellipse, double pts[5][2]);
      //! The axes, their directions and the area from A, B and C.
      bool ellipseAxesAreaFromMatrix(Ellipse *ellipse);
      //! Whether the point lies inside, or at most about play pixels outside.
      bool pointInEllipse(Ellipse *ellipse, double pt[2], double play);
      //! Whether the ellipse lies wholly within the chip; touching a side is within.
      bool ellipseInChip(Ellipse *ellipse, Chip *chip);
      //! The percentage of the pixels inside that are selected; 0 when too many lie outside.
      double elipsePercentSelected(Chip *selectionChip, Ellipse *ellipse);
      //! Refines the ellipse by least squares to the points within play of it.
      bool bestFitEllipse(Ellipse *ellipse, std::vector<Point> *pts, double play,
                          unsigned int maxIterations);
      //! The ellipse of the points' weighted moments and the weights it ends with.
      std::vector<double> minimumBoundingElipse(std::vector<Point> pts, Ellipse *ellipse);

    protected:
      /**
       * Whether a trial of an elliptical reduction succeeds: the candidate,
       * fitted to the edge, is larger than the best area so far, lies in
       * the chip and has at least percent of its pixels selected. A fit of
       * the same area is no better: were it a success, it would renew the
       * reduction's patience, and fits that all come out alike would never
       * let the reduction end.
       */
      bool trialSucceeds(Ellipse *candidate, std::vector<Point> *edge, Chip *selectionChip,
                         double percent, double play, double bestArea);
      //! Gives the pixels outside the ellipse (within play) the value: all, or the selected only.
      void markOutside(Chip *selectionChip, Ellipse *ellipse, double play, double value,
                       bool selectedOnly);
  };
}

#endif
