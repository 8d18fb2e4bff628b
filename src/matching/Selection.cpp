/*
 * Works on selection chips and on ellipses held as A dx^2 + 2 B dx dy + C dy^2 = 1 about a centre,
 * with the axes and the area derived from that form. elipticalReduction joins the parts: it
 * collects the edge pixels, draws a conic through five of them, refits it to the edge, measures it
 * against the selection and at the end clears what lies outside the best one. No state is kept
 * between calls; results pass through the chip, the point lists and the Ellipse. The axes must be
 * derived again after A, B or C change, because ellipseInChip reads them.
 */
#include "Selection.h"

#include <cmath>
#include <memory>

#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include "Chip.h"
#include "IException.h"
#include "SelectionRandom.h"

namespace Tavi {
  namespace {
    const double Pi = 3.14159265358979323846;

    //! The determinant of the conic's 3 x 3 matrix.
    double conicDeterminant(const double q[6]) {
      // The matrix is symmetric, with q1, q3 and q4 halved off the diagonal, hence the quarters.
      // Callers read the sign together with that of q2: x^2 + y^2 - 1 = 0 gives -1, a real circle,
      // while x^2 + y^2 + 1 = 0 gives +1 and has no real point.
      return q[0] * q[2] * q[5] - q[0] * q[4] * q[4] / 4.0 - q[2] * q[3] * q[3] / 4.0 -
             q[1] * q[1] * q[5] / 4.0 + q[1] * q[3] * q[4] / 4.0;
    }

    // Frees its matrix on every way out of a function, early returns and exceptions included. The
    // elements start at zero, which ellipseFrom5Pts needs for its sixth row. It must not be
    // copied, as both copies would free the same matrix.
    struct GslMatrix {
      gsl_matrix *m;
      explicit GslMatrix(std::size_t rows, std::size_t columns)
          : m(gsl_matrix_calloc(rows, columns)) {}
      ~GslMatrix() { gsl_matrix_free(m); }
    };

    struct GslVector {
      gsl_vector *v;
      explicit GslVector(std::size_t n) : v(gsl_vector_calloc(n)) {}
      ~GslVector() { gsl_vector_free(v); }
    };

    /**
     * Solves the symmetric 5 x 5 system through Cholesky factors whose
     * diagonal is the square root of each reduced pivot's size, so that a
     * system that is not positive definite still gives a step; false on a
     * zero divisor.
     */
    bool choleskySolve(const double normal[5][5], const double right[5], double solution[5]) {
      double factor[5][5] = {};
      for (int j = 0; j < 5; j++) {
        // Each column subtracts the products of the columns before it, so they have to be worked
        // from left to right.
        double pivot = normal[j][j];
        for (int k = 0; k < j; k++) pivot -= factor[j][k] * factor[j][k];
        factor[j][j] = std::sqrt(std::fabs(pivot));
        if (factor[j][j] == 0.0) return false;
        for (int i = j + 1; i < 5; i++) {
          double sum = normal[i][j];
          for (int k = 0; k < j; k++) sum -= factor[i][k] * factor[j][k];
          factor[i][j] = sum / factor[j][j];
        }
      }
      // With L for the factor, L forward = right is solved from the top, then the transpose of L
      // times solution = forward from the bottom. The second pass reads factor[k][i] because only
      // the lower triangle is filled.
      double forward[5];
      for (int i = 0; i < 5; i++) {
        double sum = right[i];
        for (int k = 0; k < i; k++) sum -= factor[i][k] * forward[k];
        forward[i] = sum / factor[i][i];
      }
      for (int i = 4; i >= 0; i--) {
        double sum = forward[i];
        for (int k = i + 1; k < 5; k++) sum -= factor[k][i] * solution[k];
        solution[i] = sum / factor[i][i];
      }
      return true;
    }
  }


  Selection::Selection() {
  }


  Selection::~Selection() {
  }


  bool Selection::centerOfMass(Chip *selectionChip, double *sample, double *line) {
    double sumSample = 0.0;
    double sumLine = 0.0;
    double count = 0.0;
    for (int s = 1; s <= selectionChip->Samples(); s++) {
      for (int l = 1; l <= selectionChip->Lines(); l++) {
        // Only the exact value 1 counts. Samples and lines start at 1, so the pixels (2, 3) and
        // (4, 3) have their centre at (3, 3).
        if (selectionChip->GetValue(s, l) == 1.0) {
          sumSample += s;
          sumLine += l;
          count++;
        }
      }
    }
    *sample = sumSample / count;
    *line = sumLine / count;
    // True even when no pixel counted; that case shows only in the outputs, where 0 / 0 is not a
    // number.
    return true;
  }


  bool Selection::centerOfMassWeighted(Chip *inputChip, Chip *selectionChip, double *sample,
                                       double *line) {
    // Both chips are read at the same sample and line, so their sizes have to agree before the
    // loops.
    if (inputChip->Samples() != selectionChip->Samples() ||
        inputChip->Lines() != selectionChip->Lines()) {
      return false;
    }
    double sumSample = 0.0;
    double sumLine = 0.0;
    double sumWeight = 0.0;
    for (int s = 1; s <= selectionChip->Samples(); s++) {
      for (int l = 1; l <= selectionChip->Lines(); l++) {
        if (selectionChip->GetValue(s, l) == 1.0) {
          // The input value pulls the centre towards bright pixels: weights 1 and 3 at samples 2
          // and 4 give (2 + 12) / 4 = 3.5.
          const double weight = inputChip->GetValue(s, l);
          sumSample += weight * s;
          sumLine += weight * l;
          sumWeight += weight;
        }
      }
    }
    *sample = sumSample / sumWeight;
    *line = sumLine / sumWeight;
    return true;
  }


  void Selection::selectionEdge(Chip *selectionChip, std::vector<Point> *edge) {
    edge->clear();
    const int samples = selectionChip->Samples();
    const int lines = selectionChip->Lines();
    // The outermost samples and lines are left out so that all eight neighbours of a pixel exist.
    // A chip with fewer than three samples or lines therefore has an empty edge.
    for (int s = 2; s < samples; s++) {
      for (int l = 2; l < lines; l++) {
        if (selectionChip->GetValue(s, l) != 1.0) continue;
        bool bordersUnselected = false;
        // One unselected neighbour is enough, diagonal ones included. The flag ends the outer loop
        // as the break ends the inner one.
        for (int ds = -1; ds <= 1 && !bordersUnselected; ds++) {
          for (int dl = -1; dl <= 1; dl++) {
            if ((ds != 0 || dl != 0) && selectionChip->GetValue(s + ds, l + dl) == 0.0) {
              bordersUnselected = true;
              break;
            }
          }
        }
        if (bordersUnselected) edge->push_back({s, l});
      }
    }
  }


  bool Selection::ellipseFromCenterAxesAngle(Ellipse *ellipse, double centerSample,
                                             double centerLine, double semiMajor,
                                             double semiMinor, double theta) {
    // Equal axes, a circle, are accepted. A refusal comes before any assignment, so the ellipse
    // stays as it was.
    if (semiMajor < semiMinor) return false;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    ellipse->semiMajor = semiMajor;
    ellipse->semiMinor = semiMinor;
    ellipse->majorAxis[0] = c;
    ellipse->majorAxis[1] = s;
    ellipse->minorAxis[0] = s;
    ellipse->minorAxis[1] = -c;
    ellipse->center[0] = centerSample;
    ellipse->center[1] = centerLine;
    ellipse->area = Pi * semiMajor * semiMinor;
    const double a2 = semiMajor * semiMajor;
    const double b2 = semiMinor * semiMinor;
    // The inverse squares of the semi-axes, turned by theta: theta 0 with axes 2 and 1 gives A =
    // 1/4, B = 0 and C = 1. B is half the coefficient of dx dy, and the other methods double it
    // when they use it.
    ellipse->A = c * c / a2 + s * s / b2;
    ellipse->B = s * c * (1.0 / a2 - 1.0 / b2);
    ellipse->C = s * s / a2 + c * c / b2;
    return true;
  }


  bool Selection::ellipseFromCubic(Ellipse *ellipse, double cubic[6]) {
    const double *q = cubic;
    const double discriminant = q[1] * q[1] - 4.0 * q[0] * q[2];
    if (discriminant > 0.0) return false;
    if (conicDeterminant(q) * q[2] > 0.0) return false;

    // The centre is where both partial derivatives of the conic vanish, and g scales the centred
    // form to 1. For x^2 + 4 y^2 - 2 x - 16 y + 13 = 0 the discriminant is -16, h = 1, k = 2 and g
    // = 1 + 16 - 13 = 4, so A = 1/4, B = 0 and C = 1.
    const double h = (2.0 * q[2] * q[3] - q[1] * q[4]) / discriminant;
    const double k = (q[1] * h + q[4]) / (-2.0 * q[2]);
    const double g = q[0] * h * h + q[1] * h * k + q[2] * k * k - q[5];
    ellipse->A = q[0] / g;
    ellipse->B = q[1] / (2.0 * g);
    ellipse->C = q[2] / g;
    ellipse->center[0] = h;
    ellipse->center[1] = k;
    ellipseAxesAreaFromMatrix(ellipse);
    return true;
  }


  bool Selection::ellipseFrom5Pts(Ellipse *ellipse, double pts[5][2]) {
    // Five points fill five rows; the sixth stays zero and makes the matrix square, since the GSL
    // routine takes no matrix with fewer rows than columns.
    GslMatrix a(6, 6);
    GslMatrix v(6, 6);
    GslVector singular(6);
    for (int i = 0; i < 5; i++) {
      const double x = pts[i][0];
      const double y = pts[i][1];
      const double row[6] = {x * x, x * y, y * y, x, y, 1.0};
      for (int j = 0; j < 6; j++) gsl_matrix_set(a.m, i, j, row[j]);
    }
    int status = GSL_SUCCESS;
    try {
      // A failure may come as an exception or as a status, and either one only means that these
      // points give no ellipse.
      status = gsl_linalg_SV_decomp_jacobi(a.m, v.m, singular.v);
    }
    catch (IException &) {
      return false;
    }
    if (status != GSL_SUCCESS) return false;

    double q[6];
    // GSL sorts the singular values in falling order, so the last column of V belongs to the
    // smallest one: the coefficients whose product with each of the five rows is zero up to
    // rounding. Their common scale and sign are arbitrary, and the two tests below do not change
    // with either.
    for (int i = 0; i < 6; i++) q[i] = gsl_matrix_get(v.m, i, 5);
    // Zero is refused too: it marks a parabolic conic here and a degenerate one in the next test,
    // and ellipseFromCubic divides by this discriminant.
    if (q[1] * q[1] - 4.0 * q[0] * q[2] >= 0.0) return false;
    if (q[2] * conicDeterminant(q) >= 0.0) return false;
    return ellipseFromCubic(ellipse, q);
  }


  bool Selection::ellipseAxesAreaFromMatrix(Ellipse *ellipse) {
    // p, q and r are the elements of the inverse of the matrix (A B; B C). The eigenvalues of that
    // inverse are the squares of the semi-axes.
    const double d = ellipse->A * ellipse->C - ellipse->B * ellipse->B;
    const double p = ellipse->C / d;
    const double q = -ellipse->B / d;
    const double r = ellipse->A / d;

    const double t = -(p + r);
    const double s = p * r - q * q;
    // Giving the root the sign of t adds two numbers of like sign, so no digits cancel; the other
    // eigenvalue follows from the product s. For A = 1/4, B = 0, C = 1: p = 4, r = 1, t = -5, s =
    // 4 and the root is 3, so the eigenvalues are 4 and 1 and the semi-axes 2 and 1.
    const double sign = t >= 0.0 ? 1.0 : -1.0;
    // The discriminant of a symmetric matrix is (p - r)^2 + 4 q^2: below 0
    // it is rounding, as for the nearly equal A and C of a circle, whose
    // root would make axes and an area of no number.
    const double discriminant = t * t - 4.0 * s;
    const double root = std::sqrt(discriminant < 0.0 ? 0.0 : discriminant);
    const double lambda1 = -0.5 * (t + sign * root);
    const double lambda2 = s / lambda1;
    // A negative square means that the matrix is not that of an ellipse. The semi-axes then hold
    // the raw eigenvalues, while the directions and the area keep their earlier values.
    if (lambda1 < 0.0 || lambda2 < 0.0) {
      ellipse->semiMajor = lambda1;
      ellipse->semiMinor = lambda2;
      return false;
    }

    const double largest = std::max(lambda1, lambda2);
    const double smallest = std::min(lambda1, lambda2);
    // (-q, p - lambda) is an eigenvector of the inverse matrix for the eigenvalue lambda, and
    // atan2 gives its direction.
    const double majorAngle = std::atan2(p - largest, -q);
    const double minorAngle = std::atan2(p - smallest, -q);
    ellipse->majorAxis[0] = std::cos(majorAngle);
    ellipse->majorAxis[1] = std::sin(majorAngle);
    ellipse->minorAxis[0] = std::cos(minorAngle);
    ellipse->minorAxis[1] = std::sin(minorAngle);
    ellipse->semiMajor = std::sqrt(largest);
    ellipse->semiMinor = std::sqrt(smallest);
    ellipse->area = Pi * ellipse->semiMajor * ellipse->semiMinor;
    return true;
  }


  bool Selection::pointInEllipse(Ellipse *ellipse, double pt[2], double play) {
    const double dx = pt[0] - ellipse->center[0];
    const double dy = pt[1] - ellipse->center[1];
    // f is 0 on the ellipse and negative inside; divided by the length of its gradient it becomes
    // roughly a distance in pixels. For a circle of radius 10 and a point 12 from its centre, f =
    // 0.44 and the gradient is 0.24, which gives 1.83 for a true distance of 2. At the centre
    // itself the quotient is minus infinity, which counts as inside.
    const double f = ellipse->A * dx * dx + 2.0 * ellipse->B * dx * dy + ellipse->C * dy * dy - 1.0;
    const double fx = 2.0 * ellipse->A * dx + 2.0 * ellipse->B * dy;
    const double fy = 2.0 * ellipse->B * dx + 2.0 * ellipse->C * dy;
    return f / std::sqrt(fx * fx + fy * fy) <= play;
  }


  bool Selection::ellipseInChip(Ellipse *ellipse, Chip *chip) {
    const double h = ellipse->center[0];
    const double k = ellipse->center[1];
    if (h < 1.0 || h > chip->Samples() || k < 1.0 || k > chip->Lines()) return false;

    const double corners[4][2] = {{1.0, 1.0},
                                  {1.0, double(chip->Lines())},
                                  {double(chip->Samples()), double(chip->Lines())},
                                  {double(chip->Samples()), 1.0}};
    // The corners are turned and scaled so that the ellipse becomes the unit circle about the
    // origin. They are listed around the chip, so that each one and the next bound a side.
    const double c = ellipse->majorAxis[0];
    const double s = ellipse->majorAxis[1];
    double unit[4][2];
    for (int i = 0; i < 4; i++) {
      const double dx = corners[i][0] - h;
      const double dy = corners[i][1] - k;
      unit[i][0] = (dx * c + dy * s) / ellipse->semiMajor;
      unit[i][1] = (-dx * s + dy * c) / ellipse->semiMinor;
    }
    for (int i = 0; i < 4; i++) {
      const double *p1 = unit[i];
      const double *p2 = unit[(i + 1) % 4];
      // The distance of the origin from the line through a side. Below 1 that line cuts the
      // circle; as the centre is already known to lie in the chip, four uncut lines leave the
      // ellipse within it.
      const double distance = std::fabs(p1[0] * p2[1] - p2[0] * p1[1]) /
                              std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
      if (distance < 1.0) return false;
    }
    return true;
  }


  double Selection::elipsePercentSelected(Chip *selectionChip, Ellipse *ellipse) {
    double inside = 0.0;
    double selectedInside = 0.0;
    double selectedOutside = 0.0;
    for (int s = 1; s <= selectionChip->Samples(); s++) {
      for (int l = 1; l <= selectionChip->Lines(); l++) {
        double pt[2] = {double(s), double(l)};
        const bool selected = selectionChip->GetValue(s, l) == 1.0;
        if (pointInEllipse(ellipse, pt, 0.0)) {
          inside++;
          if (selected) selectedInside++;
        }
        else if (selected) {
          selectedOutside++;
        }
      }
    }
    // With 40 pixels in the ellipse, 30 of them selected, and 10 selected outside, the share is 10
    // / 40 = 0.25 and the result 75. With 20 outside it is 20 / 50 = 0.4 and the result 0.
    if (selectedOutside / (selectedOutside + selectedInside) > 0.33) return 0.0;
    return selectedInside / inside * 100.0;
  }


  /**
   * With no iteration allowed the ellipse is left as given and only its
   * axes are derived again.
   */
  bool Selection::bestFitEllipse(Ellipse *ellipse, std::vector<Point> *pts, double play,
                                 unsigned int maxIterations) {
    // Starts at zero so that the test after the loop passes when no iteration runs.
    double step[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    for (unsigned int iteration = 0; iteration < maxIterations; iteration++) {
      double normal[5][5] = {};
      double right[5] = {};
      int used = 0;
      for (const Point &point : *pts) {
        const double x = point[0];
        const double y = point[1];
        if (x > 150.0) continue;
        const double dx = x - ellipse->center[0];
        const double dy = y - ellipse->center[1];
        const double f =
            ellipse->A * dx * dx + 2.0 * ellipse->B * dx * dy + ellipse->C * dy * dy - 1.0;
        const double fx = 2.0 * ellipse->A * dx + 2.0 * ellipse->B * dy;
        const double fy = 2.0 * ellipse->B * dx + 2.0 * ellipse->C * dy;
        const double gradient2 = fx * fx + fy * fy;
        // Points farther than play on either side do not count, and the choice is made anew in
        // each iteration because the ellipse moves. The negated form also drops a distance that is
        // not a number.
        if (!(std::fabs(f) / std::sqrt(gradient2) <= play)) continue;
        used++;
        // The derivatives of f by A, B, C and the two centre coordinates. The last two are
        // negative because moving the centre acts like moving the point the other way.
        const double row[5] = {dx * dx, 2.0 * dx * dy, dy * dy, -fx, -fy};
        // Makes the sum that is minimised one of approximate squared distances in pixels instead
        // of squares of f.
        const double weight = 1.0 / gradient2;
        for (int i = 0; i < 5; i++) {
          for (int j = 0; j < 5; j++) normal[i][j] += weight * row[i] * row[j];
          right[i] += weight * row[i] * -f;
        }
      }
      // Five unknowns need at least five points. Earlier iterations may already have changed the
      // ellipse when this fails.
      if (used <= 4) return false;
      if (!choleskySolve(normal, right, step)) return false;

      ellipse->A += step[0];
      ellipse->B += step[1];
      ellipse->C += step[2];
      ellipse->center[0] += step[3];
      ellipse->center[1] += step[4];

      bool converged = true;
      // All five corrections have to be small. One that is not a number counts as not converged.
      for (double delta : step) {
        if (!(std::fabs(delta) <= 0.001)) converged = false;
      }
      if (converged) break;
    }
    // Catches a step that failed in the last iteration allowed, after which no further pass would
    // notice it.
    for (double delta : step) {
      if (std::isnan(delta)) return false;
    }
    return ellipseAxesAreaFromMatrix(ellipse);
  }


  /**
   * The moment matrix is halved whole, B with A and C, before the axes are
   * derived: halving B alone by another factor would turn the ellipse. An
   * empty list gives no weights and leaves the ellipse as it was.
   */
  std::vector<double> Selection::minimumBoundingElipse(std::vector<Point> pts,
                                                       Ellipse *ellipse) {
    const std::size_t n = pts.size();
    std::vector<double> weights(n, 1.0 / double(n));
    if (n == 0) return weights;

    for (int iteration = 0; iteration < 500; iteration++) {
      double sumWeight = 0.0, sumX = 0.0, sumY = 0.0;
      double sxx = 0.0, sxy = 0.0, syy = 0.0;
      for (std::size_t i = 0; i < n; i++) {
        const double x = pts[i][0];
        const double y = pts[i][1];
        sumWeight += weights[i];
        sumX += weights[i] * x;
        sumY += weights[i] * y;
        sxx += weights[i] * x * x;
        sxy += weights[i] * x * y;
        syy += weights[i] * y * y;
      }
      // The weights need not add up to 1 after an update, so the centre is divided by their sum.
      ellipse->center[0] = sumX / sumWeight;
      ellipse->center[1] = sumY / sumWeight;
      const double d = sxx * syy - sxy * sxy;
      ellipse->A = syy / d;
      ellipse->B = -sxy / d;
      ellipse->C = sxx / d;

      double change = 0.0;
      for (std::size_t i = 0; i < n; i++) {
        const double dx = pts[i][0] - ellipse->center[0];
        const double dy = pts[i][1] - ellipse->center[1];
        const double q = ellipse->A * dx * dx + 2.0 * ellipse->B * dx * dy + ellipse->C * dy * dy;
        // A weight stays the same where q is 2, grows beyond and shrinks below. Halving the matrix
        // after the loop turns that 2 into the 1 of the ellipse's boundary.
        const double updated = weights[i] * 0.5 * q;
        change += (updated - weights[i]) * (updated - weights[i]);
        weights[i] = updated;
      }
      // The ellipse comes from the weights before this last update, so the returned weights are
      // one step ahead of it.
      if (change <= 1e-10) break;
    }

    ellipse->A /= 2.0;
    ellipse->B /= 2.0;
    ellipse->C /= 2.0;
    ellipseAxesAreaFromMatrix(ellipse);
    return weights;
  }


  /**
   * A selection without an edge pixel has nothing to draw the five points
   * of a trial from, and no ellipse to find.
   */
  bool Selection::elipticalReduction(Chip *selectionChip, double percent, double play,
                                     int patience) {
    SelectionRandom random;

    std::vector<Point> edge;
    selectionEdge(selectionChip, &edge);
    double bestArea = 0.0;
    if (patience < 1) return false;
    if (edge.empty()) return false;

    Ellipse best{};
    int failures = 0;
    // Patience counts failures in a row, since a success sets the count back to 0.
    while (failures < patience) {
      double pts[5][2];
      for (int i = 0; i < 5; i++) {
        // Drawn with replacement, so the same pixel can come up more than once in a trial.
        const Point &point = edge[random.below(edge.size())];
        pts[i][0] = point[0];
        pts[i][1] = point[1];
      }
      Ellipse candidate{};
      // The order matters: the centre means something only once the points gave an ellipse, and
      // the cheap centre tests spare the fit to the whole edge.
      if (!ellipseFrom5Pts(&candidate, pts) || candidate.center[0] < 1.0 ||
          candidate.center[0] > selectionChip->Samples() || candidate.center[1] < 1.0 ||
          candidate.center[1] > selectionChip->Lines() ||
          !trialSucceeds(&candidate, &edge, selectionChip, percent, play, bestArea)) {
        failures++;
        continue;
      }
      // The candidate was refined in place by the trial, so this keeps the fitted ellipse and not
      // the one through the five points.
      best = candidate;
      bestArea = candidate.area;
      failures = 0;
    }
    // No trial succeeded, and the chip is left unchanged.
    if (bestArea == 0.0) return false;

    markOutside(selectionChip, &best, play, 0.0, false);
    return true;
  }


  bool Selection::trialSucceeds(Ellipse *candidate, std::vector<Point> *edge,
                                Chip *selectionChip, double percent, double play,
                                double bestArea) {
    // The fit has to run first because it sets the area and the axes that the next two tests read.
    // The percentage comes last, as it visits every pixel of the chip.
    return bestFitEllipse(candidate, edge, play, 50) && !(bestArea >= candidate->area) &&
           ellipseInChip(candidate, selectionChip) &&
           !(elipsePercentSelected(selectionChip, candidate) < percent);
  }


  void Selection::markOutside(Chip *selectionChip, Ellipse *ellipse, double play, double value,
                              bool selectedOnly) {
    for (int s = 1; s <= selectionChip->Samples(); s++) {
      for (int l = 1; l <= selectionChip->Lines(); l++) {
        double pt[2] = {double(s), double(l)};
        // The value is tested first, which spares the ellipse test for pixels that are to be left
        // alone.
        if ((!selectedOnly || selectionChip->GetValue(s, l) == 1.0) &&
            !pointInEllipse(ellipse, pt, play)) {
          selectionChip->SetValue(s, l, value);
        }
      }
    }
  }
}
