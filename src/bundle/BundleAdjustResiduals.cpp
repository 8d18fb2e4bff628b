/*
 * Computes the figures a bundle adjustment needs around its solution: the weighted sum of squared
 * residuals, the outlier limit with the flags drawn from it, and the point uncertainties.
 * ComputeRejectionLimit leaves its result in m_rejectionLimit, so it has to run before
 * FlagOutliers, and the flags set there decide which measures the next residual sums include.
 * Error propagation has a dense route through m_pointQDense and a sparse route through
 * m_pointQSparse. Both build a 3x3 matrix per solved point and end in setPointSigmas, which scales
 * by m_sigma0, so that value must be final by then.
 */
#include "BundleAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include "Angle.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "SelectedInverse.h"
#include "SparseBlockColumnMatrix.h"
#include "SurfacePoint.h"
#include "iTime.h"

namespace ublas = boost::numeric::ublas;

namespace Tavi {
  namespace {
    //! The median of sorted values: the middle one, or the mean of the middle two.
    double sortedMedian(const std::vector<double> &values) {
      const size_t n = values.size();
      // Without values the median is 0, so a network with no usable measure gets a median and a
      // deviation of 0 and hence a limit of 0.
      if (n == 0) {
        return 0.0;
      }
      if (n % 2 == 1) {
        return values[n / 2];
      }
      // For 1, 2, 4, 9 the count is 4, so entries 1 and 2 are averaged: (2 + 4) / 2 = 3. The input
      // must already be sorted.
      return (values[n / 2 - 1] + values[n / 2]) / 2.0;
    }

    /**
     * Ascending, with a magnitude that is not a number after every number:
     * such a residual is beyond any limit, and a plain sort, to which it
     * compares with nothing, would leave it wherever the network's order
     * put it and shift the median with that order.
     */
    void sortAscending(std::vector<double> &values) {
      // When b is NaN, a goes first unless it is NaN too, so two NaNs count as equal; when only a
      // is NaN, a < b is false. This is the strict weak ordering that std::sort requires.
      std::sort(values.begin(), values.end(), [](double a, double b) {
        return std::isnan(b) ? !std::isnan(a) : a < b;
      });
    }
  }


  // Returns the sum of weight times squared value over three groups: measure residuals, point
  // corrections and image corrections. The three statistics objects are reset first, so the RMS
  // members describe this call alone and do not mix with an earlier iteration.
  double BundleAdjust::ComputeResiduals() {
    double vtpv = 0.0;
    m_statsRx.Reset();
    m_statsRy.Reset();
    m_statsRxy.Reset();

    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      point->ComputeResiduals();
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        const ControlMeasure *measure = point->GetMeasure(j);
        if (measure->IsIgnored() || measure->IsRejected()) {
          continue;
        }
        const double vx = measure->GetFocalPlaneMeasuredX() - measure->GetFocalPlaneComputedX();
        const double vy = measure->GetFocalPlaneMeasuredY() - measure->GetFocalPlaneComputedY();
        m_statsRx.AddData(vx);
        m_statsRy.AddData(vy);
        // Both coordinates go into the same statistics as separate entries, so the combined RMS is
        // per coordinate and not per distance: a single measure with residuals 3 and 4 gives
        // sqrt(25 / 2), about 3.54, not 5.
        m_statsRxy.AddData(vx);
        m_statsRxy.AddData(vy);
        // The assumed standard deviation is 1.4 pixel pitches, and the weight is its inverse
        // square. A pitch of 0.01 gives 1 / 0.014, about 71.4, and a weight of about 5102.
        const double sqrtWeight = 1.0 / (measure->Camera()->PixelPitch() * 1.4);
        const double w = sqrtWeight * sqrtWeight;
        vtpv += vy * vy * w + vx * vx * w;
      }
    }

    double constraints = 0.0;
    for (size_t k = 0; k < m_pointWeights.size(); k++) {
      for (size_t c = 0; c < 3; c++) {
        const double w = m_pointWeights[k](c);
        // A weight of 0 or less marks a coordinate as unconstrained, so its correction costs
        // nothing. With a weight of 0.25, a correction of 2 adds 2 * 2 * 0.25 = 1.
        if (w > 0.0) {
          const double correction = m_pointCorrections[k](c);
          constraints += correction * correction * w;
        }
      }
    }
    vtpv += constraints;

    double imageConstraints = 0.0;
    const int positions = std::max(m_rank, m_numImagePartials);
    // n runs through the corrections of all images in one vector, while j is the parameter within
    // the image and picks the weight, which the images share. With 6 partials, n = 6 finds j = 6,
    // which wraps to 0, the first parameter of the second image. The size check keeps n inside the
    // vector when it is shorter than positions.
    for (int n = 0, j = 0; n < positions && n < int(m_imageCorrections.size()); n++, j++) {
      if (j == m_numImagePartials) j = 0;
      const double w = m_imageParameterWeights[size_t(j)];
      if (w > 0.0) {
        const double correction = m_imageCorrections(size_t(n));
        imageConstraints += correction * correction * w;
      }
    }
    vtpv += imageConstraints;

    m_rmsXResiduals = m_statsRx.Rms();
    m_rmsYResiduals = m_statsRy.Rms();
    m_rmsXYResiduals = m_statsRxy.Rms();
    return vtpv;
  }


  // The limit is taken over the measures that are actually collected, so a
  // count of observations that disagrees with the flags can neither read
  // nor write past them; with no measure at all the limit is 0.
  bool BundleAdjust::ComputeRejectionLimit() {
    std::vector<double> residuals;
    // Each measure contributes two observations, hence the halving. A negative count is raised to
    // 0 first, because converted to size_t it would become a huge reservation.
    residuals.reserve(size_t(std::max(0, m_numObservations / 2)));
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored() || point->IsRejected()) {
        continue;
      }
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        const ControlMeasure *measure = point->GetMeasure(j);
        if (measure->IsIgnored() || measure->IsRejected()) {
          continue;
        }
        residuals.push_back(
            std::sqrt(measure->GetSampleResidual() * measure->GetSampleResidual() +
                      measure->GetLineResidual() * measure->GetLineResidual()));
      }
    }

    sortAscending(residuals);
    const double median = sortedMedian(residuals);
    for (double &value : residuals) {
      value = std::fabs(value - median);
    }
    // Taking absolute deviations destroys the order, so a second sort is needed before the next
    // median. Residuals 1, 2, 3, 4, 10 have median 3 and deviations 2, 1, 0, 1, 7, whose median is
    // 1. The limit is then 3 + 1.4826 times the multiplier; with a multiplier of 3 that is about
    // 7.45, and 10 lies beyond it.
    sortAscending(residuals);
    const double medianDeviation = sortedMedian(residuals);

    std::cout << "median deviation: " << medianDeviation << std::endl;
    const double mad = medianDeviation * 1.4826;
    std::cout << "mad: " << mad << std::endl;
    m_rejectionLimit = median + m_rejectionMultiplier * mad;
    std::cout << "Rejection Limit: " << m_rejectionLimit << std::endl;
    return true;
  }


  // A measure is rejected only when at least two unrejected measures stay
  // in its point: the rule's formula and its edge case agree on that, and
  // they hold over the looser wording of its summary.
  bool BundleAdjust::FlagOutliers() {
    // One pass rejects at most one new measure per point, the worst, because a single bad measure
    // can also inflate the residuals of its neighbours. Earlier rejections are judged again with
    // the current limit and may be undone.
    const double limit = m_rejectionLimit;
    int totalRejected = 0;
    int cameBack = 0;

    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      point->ZeroNumberOfRejectedMeasures();
      const int numMeasures = point->GetNumMeasures();
      if (numMeasures == 0) {
        point->SetNumberOfRejectedMeasures(0);
        continue;
      }

      // A magnitude from sqrt is never negative, so -1 means that no new candidate has been found.
      double worst = -1.0;
      int worstIndex = -1;
      int rejectedHere = 0;
      for (int j = 0; j < numMeasures; j++) {
        ControlMeasure *measure = point->GetMeasure(j);
        if (measure->IsIgnored()) {
          continue;
        }
        const double r = std::sqrt(measure->GetSampleResidual() * measure->GetSampleResidual() +
                                   measure->GetLineResidual() * measure->GetLineResidual());
        // A residual that is not a number is beyond the limit but never the worst.
        if (r <= limit) {
          if (measure->IsRejected()) {
            std::printf("Coming back in: %s\r", toEightBit(point->GetId()).constData());
            cameBack++;
            // The image's counter must follow the flag in both directions: it goes down here and
            // up where the worst measure is rejected. It is touched only when the flag really
            // changes, so a measure is not counted twice.
            m_controlNet->DecrementNumberOfRejectedMeasuresInImage(
                measure->GetCubeSerialNumber());
          }
          measure->SetRejected(false);
        }
        else if (measure->IsRejected()) {
          rejectedHere++;
          totalRejected++;
        }
        else if (r > worst) {
          worst = r;
          worstIndex = j;
        }
      }

      // Besides the case without a candidate, this covers a limit that is NaN: no residual passes
      // the test against it, but neither is the worst one greater, so nothing new is rejected.
      if (worst == -1.0 || !(worst > limit)) {
        point->SetNumberOfRejectedMeasures(rejectedHere);
        continue;
      }
      // With 4 measures and 1 already rejected, 4 - 1 - 1 = 2 passes and the worst can go. With 3
      // measures and 1 rejected the result is 1, so the worst stays in although it is over the
      // limit.
      if (!(numMeasures - rejectedHere - 1 > 1)) {
        point->SetNumberOfRejectedMeasures(rejectedHere);
        continue;
      }
      ControlMeasure *worstMeasure = point->GetMeasure(worstIndex);
      worstMeasure->SetRejected(true);
      point->SetNumberOfRejectedMeasures(rejectedHere + 1);
      m_controlNet->IncrementNumberOfRejectedMeasuresInImage(worstMeasure->GetCubeSerialNumber());
      totalRejected++;
      point->SetRejected(false);
    }

    // Counts measures that stayed rejected as well as new ones, doubled because a measure has an x
    // and a y observation.
    m_numRejectedObservations = 2 * totalRejected;
    std::printf("\n\t       Rejected Observations:%10d (Rejection Limit:%12.5lf\n",
                2 * totalRejected, limit);
    std::fflush(stdout);
    std::cout << "Measures that came back: " << cameBack << std::endl;
    return true;
  }


  // Adds the diagonal of K to the variances already held by the point, scales by the squared
  // m_sigma0 and stores the roots in meters. Rows 0, 1 and 2 of K are latitude, longitude and
  // radius, in radians, radians and kilometers. The old sigmas are read and then replaced, so K
  // has to be complete when it is handed over, not given in parts.
  void BundleAdjust::setPointSigmas(int netPointIndex, const SymmetricMatrix &K) {
    ControlPoint *point = m_controlNet->GetPoint(netPointIndex);
    SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    const double s0sq = m_sigma0 * m_sigma0;
    const double sLat = surfacePoint.GetLatSigma().radians();
    const double sLon = surfacePoint.GetLonSigma().radians();
    // The stored covariance is in parameter units, so this is kilometers.
    const double sRad = surfacePoint.GetLocalRadiusSigma().meters();
    const double latitude = surfacePoint.GetLatitude().radians();
    const double latSigma = std::sqrt((sLat * sLat + K(0, 0)) * s0sq) * m_radiansToMeters;
    // A radian of longitude spans less ground away from the equator, so the cosine shortens it: at
    // latitude 60 degrees the length is halved.
    const double lonSigma =
        std::sqrt((sLon * sLon + K(1, 1)) * s0sq) * m_radiansToMeters * std::cos(latitude);
    const double radSigma = std::sqrt((sRad * sRad + K(2, 2)) * s0sq) * 1000.0;
    surfacePoint.SetSphericalSigmasDistance(Distance(latSigma, Distance::Meters),
                                            Distance(lonSigma, Distance::Meters),
                                            Distance(radSigma, Distance::Meters));
    point->SetAdjustedSurfacePoint(surfacePoint);
  }


  // Inverts the normal matrix in place and forms Q * inverse * transpose(Q) for each solved point.
  // If the inversion fails it returns false before any point has been changed.
  bool BundleAdjust::errorPropagation_SPECIALK() {
    if (!(m_blockedDenseFactorization ? choleskyNoSquareRootsInverseBlocked()
                                      : CholeskyUT_NOSQR_Inverse())) {
      return false;
    }
    const DenseMatrix inverse = m_normals;
    const int count = m_controlNet->GetNumPoints();
    // The callback gets two indices that must not be swapped: i is the position in the control
    // network, p the position in the arrays kept for solved points.
    forEachSolvedPoint([&](int i, size_t p) {
      std::printf("\rProcessing point %d of %d", i + 1, count);
      const SparseMatrix &Q = m_pointQDense[p];
      const DenseMatrix QS = ublas::prod(Q, inverse);
      const SymmetricMatrix T = ublas::prod(QS, ublas::trans(Q));
      setPointSigmas(i, T);
    });
    std::fflush(stdout);
    return true;
  }


  // Adds what one block column of the inverse contributes to a point's Q * inverse * transpose(Q).
  // For a point in images 0 and 2, column 0 adds the (0, 0) term, column 1 returns at once, and
  // column 2 adds the (0, 2) term with its transpose and the (2, 2) term. Calling it once for each
  // block column completes the sum.
  void BundleAdjust::accumulateBlockColumn(int column, const SparseBlockColumnMatrix &local,
                                           const SparseBlockRowMatrix &Q,
                                           SymmetricMatrix &accumulator) {
    auto qi = Q.constFind(column);
    if (qi == Q.constEnd() || !qi.value()) {
      return;
    }
    const Block &qT = *qi.value();
    for (auto it = Q.constBegin(); it != Q.constEnd(); ++it) {
      // Blocks below the diagonal are left out here because their share comes from the transpose.
      // Stopping early relies on the keys being in ascending order.
      if (it.key() > column) break;
      if (!it.value()) continue;
      auto a = local.constFind(it.key());
      if (a == local.constEnd() || !a.value()) continue;
      const DenseMatrix aqT = ublas::prod(*a.value(), ublas::trans(qT));
      DenseMatrix T = ublas::prod(*it.value(), aqT);
      // An off-diagonal block stands for itself and its mirror image, so the transpose is added
      // too; the diagonal block occurs once. The transpose is taken from a copy, so it sees the
      // values from before the addition.
      if (it.key() != column) {
        T += ublas::trans(DenseMatrix(T));
      }
      // Only the upper triangle is added: in a symmetric matrix (u, v) and (v, u) share one
      // element, and visiting both would count it twice.
      for (size_t u = 0; u < 3; u++) {
        for (size_t v = u; v < 3; v++) accumulator(u, v) += T(u, v);
      }
    }
  }


  bool BundleAdjust::errorPropagation_CHOLMOD() {
    // The triplet and the assembled matrix are released before the inverse is built, since from
    // here on only the factor is needed, which limits peak memory.
    cholmod_free_triplet(&m_cholmodTriplet, &m_cholmodCommon);
    cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
    std::printf("     Time: %s\n\n", iTime::CurrentLocalTime().toLatin1().constData());
    if (!m_cholmodFactor) {
      throw IException(IException::ProgrammerError,
                       "Error propagation needs the factor of the last iteration", TAVI_FILEINFO);
    }
    const SelectedInverse inverse(*m_cholmodFactor, m_cholmodCommon);
    // The lambda holds a reference to the local inverse, which is sufficient because
    // propagateErrorsFrom calls it during its own run and does not keep it.
    propagateErrorsFrom([&inverse](int row, int column) { return inverse(row, column); });
    return true;
  }


  // Walks the inverse one block column at a time, so only one is held as blocks, and adds its
  // share to each point's accumulator. m_sparseNormals supplies just the block layout, not values,
  // and is wiped at the end. inverseEntry is asked for entries in stored or diagonal blocks, and
  // must answer on both sides of the main diagonal within a diagonal block.
  void BundleAdjust::propagateErrorsFrom(
      const std::function<double(int row, int column)> &inverseEntry) {
    const int count = m_controlNet->GetNumPoints();
    std::vector<SymmetricMatrix> accumulators(m_pointQSparse.size(),
                                              ublas::zero_matrix<double>(3, 3));
    const int blockColumns = m_sparseNormals.size();
    m_imageAdjustedSigmas.resize(size_t(blockColumns));

    // Row counts of the image blocks (those of their diagonal blocks) and
    // column counts, with the first row and column of each block.
    std::vector<int> rows(size_t(blockColumns), m_numImagePartials);
    std::vector<int> widths(size_t(blockColumns), m_numImagePartials);
    std::vector<int> firstRows(size_t(blockColumns) + 1, 0);
    std::vector<int> firstColumns(size_t(blockColumns) + 1, 0);
    for (int b = 0; b < blockColumns; b++) {
      const SparseBlockColumnMatrix *column = m_sparseNormals.at(b);
      auto diagonal = column->constFind(b);
      if (diagonal != column->constEnd() && diagonal.value()) {
        rows[size_t(b)] = int(diagonal.value()->size1());
      }
      if (column->numberOfColumns() > 0) widths[size_t(b)] = column->numberOfColumns();
      // Running totals turn block sizes into scalar offsets: widths 6, 6, 3 give first columns 0,
      // 6, 12 and a final 15.
      firstRows[size_t(b) + 1] = firstRows[size_t(b)] + rows[size_t(b)];
      firstColumns[size_t(b) + 1] = firstColumns[size_t(b)] + widths[size_t(b)];
    }

    // The points measured in each image block, in network order, and the
    // last point the progress names: a block column then visits only its
    // own points, and each point's accumulator still receives its block
    // columns in order, so its sums are the same.
    std::vector<std::vector<size_t>> pointsOfBlock;
    int lastProgressPoint = -1;
    if (m_errorPropagationByImage) {
      pointsOfBlock.resize(size_t(blockColumns));
      forEachSolvedPoint([&](int j, size_t p) {
        if (j % 100 == 0) lastProgressPoint = j;
        const SparseBlockRowMatrix &Q = m_pointQSparse[p];
        for (auto it = Q.constBegin(); it != Q.constEnd(); ++it) {
          // A key outside the block columns would index past the end of pointsOfBlock.
          if (it.value() && it.key() >= 0 && it.key() < blockColumns) {
            pointsOfBlock[size_t(it.key())].push_back(p);
          }
        }
      });
    }

    // A point measured in images j <= i needs block (j, i) of the inverse
    // at block column i, and the formation stored block (j, i) of the
    // reduced matrix for it: those blocks, and the diagonal one, are all
    // the local block column holds.
    SparseBlockColumnMatrix local;
    for (int i = 0; i < blockColumns; i++) {
      const int w = widths[size_t(i)];
      local.wipe();
      const SparseBlockColumnMatrix &normals = *m_sparseNormals.at(i);
      for (auto it = normals.constBegin(); it != normals.constEnd() && it.key() < i; ++it) {
        if (it.value()) local.insertMatrixBlock(it.key(), rows[size_t(it.key())], w);
      }
      // The diagonal block is inserted separately, so it is present even if the normals hold none
      // for this column; the sigmas below read it.
      local.insertMatrixBlock(i, rows[size_t(i)], w);
      for (auto it = local.begin(); it != local.end(); ++it) {
        Block &block = *it.value();
        const int firstRow = firstRows[size_t(it.key())];
        for (size_t z = 0; z < block.size1(); z++) {
          for (int c = 0; c < w; c++) {
            block(z, size_t(c)) = inverseEntry(firstRow + int(z), firstColumns[size_t(i)] + c);
          }
        }
      }

      Vector &sigmas = m_imageAdjustedSigmas[size_t(i)];
      sigmas.resize(size_t(w), true);
      // These are the plain diagonal entries of the inverse: no root is taken and m_sigma0 is not
      // applied here.
      for (int z = 0; z < w; z++) sigmas(size_t(z)) = (*local[i])(size_t(z), size_t(z));

      if (m_errorPropagationByImage) {
        // The line the walk over every point would leave on the terminal last.
        if (lastProgressPoint >= 0) {
          std::printf("\rError Propagation: Inverse Block %8d of %8d; Point %8d of %8d", i + 1,
                      blockColumns, lastProgressPoint + 1, count);
        }
        // This gives the same sums as the walk over every point below, because
        // accumulateBlockColumn adds nothing for a point without a block in column i.
        for (const auto &measured : pointsOfBlock[size_t(i)]) {
          accumulateBlockColumn(i, local, m_pointQSparse[measured], accumulators[measured]);
        }
      }
      else {
        forEachSolvedPoint([&](int j, size_t p) {
          if (j % 100 == 0) {
            std::printf("\rError Propagation: Inverse Block %8d of %8d; Point %8d of %8d", i + 1,
                        blockColumns, j + 1, count);
          }
          accumulateBlockColumn(i, local, m_pointQSparse[p], accumulators[p]);
        });
      }
    }
    local.wipe();

    m_sparseNormals.wipe();
    std::printf("\n\n");
    std::printf("\rFilling point covariance matrices: Time %s",
                iTime::CurrentLocalTime().toLatin1().constData());
    std::printf("\n\n");

    // A point's sum is complete only after the last block column, so the sigmas are set in a
    // separate pass.
    forEachSolvedPoint([&](int j, size_t p) {
      if (j % 100 == 0) {
        std::printf("\rError Propagation: Filling point covariance matrices %8d of %8d", j + 1,
                    count);
      }
      setPointSigmas(j, accumulators[p]);
    });
    std::fflush(stdout);
  }
}
