/*
 * Corrects distortion by comparing where the reseau marks were found in the image (refined) with
 * where they belong (master). Each conversion turns millimetres into pixels, has localFit carry
 * the position from one set of marks to the other by a fit to the five nearest, and turns the
 * result back into millimetres. The two directions differ in which set is the reference and in the
 * origin each pixel frame uses. Marks are paired by index, so both sets need the same length and
 * order.
 */
#include "ReseauDistortionMap.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "BasisFunction.h"
#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "IException.h"
#include "IString.h"
#include "LeastSquares.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Tavi {
  namespace {
    constexpr int FitReseaus = 5;
    //! Pixels: five reseaus whose lines or samples spread less lie too close to one line.
    constexpr double MinimumSpread = 10.0;

    std::vector<double> valuesOf(const PvlKeyword &keyword) {
      std::vector<double> values;
      for (int i = 0; i < keyword.size(); i++) {
        values.push_back(toDouble(keyword[i]));
      }
      return values;
    }

    //! Whether a position falls on an image of this size, to the outer edges of its pixels.
    bool inside(double sample, double line, double samples, double lines) {
      // An image 800 pixels wide accepts samples from 0.5 to 800.5, since pixel centres lie on
      // whole numbers.
      return sample >= 0.5 && line >= 0.5 && sample <= samples + 0.5 && line <= lines + 0.5;
    }

    double standardDeviation(const std::vector<double> &values) {
      Statistics statistics;
      statistics.AddData(values.data(), static_cast<unsigned int>(values.size()));
      return statistics.StandardDeviation();
    }
  }

  ReseauDistortionMap::ReseauDistortionMap(Camera *parent, Pvl &labels,
                                           const QString &reseauFile)
      : ReseauDistortionMap(parent, readReseaus(labels, reseauFile)) {}

  // The count is taken from m_master because reseaus.master has been moved from, which needs
  // m_master declared before m_numberReseaus. The pixel pitch is read from the parent here, so the
  // camera must have set it before making this map.
  ReseauDistortionMap::ReseauDistortionMap(Camera *parent, Reseaus reseaus)
      : CameraDistortionMap(parent, 1.0),
        m_refined(std::move(reseaus.refined)),
        m_master(std::move(reseaus.master)),
        m_distortedLines(reseaus.distortedLines),
        m_distortedSamples(reseaus.distortedSamples),
        m_undistortedLines(reseaus.undistortedLines),
        m_undistortedSamples(reseaus.undistortedSamples),
        m_numberReseaus(static_cast<int>(m_master.lines.size())),
        m_pixelPitch(parent->PixelPitch()) {}

  ReseauDistortionMap::Positions ReseauDistortionMap::positionsOf(const PvlGroup &group,
                                                                  const QString &which) {
    // A line without its sample could not be paired, so unequal lists are refused before the
    // values are read.
    if (group["Line"].size() != group["Sample"].size()) {
      // The two halves of the message run together; scripts match it as it stands.
      throw IException(IException::UserError,
                       "The number of lines and samples for the " + which + " reseaus are" +
                           "not equal, the data file may be bad",
                       TAVI_FILEINFO);
    }
    // Samples go before lines in the braces; swapping them would transpose every position without
    // an error.
    return {valuesOf(group["Sample"]), valuesOf(group["Line"])};
  }

  // The master positions and both image sizes come from the reseau file, the refined positions
  // from the image's own labels.
  ReseauDistortionMap::Reseaus ReseauDistortionMap::readReseaus(Pvl &labels,
                                                                const QString &reseauFile) {
    Reseaus reseaus;
    Pvl data(reseauFile);
    const PvlGroup &dimensions = data.findGroup("Dimensions");
    reseaus.distortedLines = toDouble(dimensions["DistortedLines"][0]);
    reseaus.distortedSamples = toDouble(dimensions["DistortedSamples"][0]);
    reseaus.undistortedLines = toDouble(dimensions["UndistortedLines"][0]);
    reseaus.undistortedSamples = toDouble(dimensions["UndistortedSamples"][0]);

    reseaus.master = positionsOf(data.findGroup("MasterReseaus"), "master");
    reseaus.refined = positionsOf(labels.findGroup("Reseaus", Pvl::Traverse), "refined");
    // Comparing the line counts is enough, as positionsOf has already matched samples to lines
    // within each set.
    if (reseaus.refined.lines.size() != reseaus.master.lines.size()) {
      throw IException(IException::UserError,
                       "The number of master reseaus and refined reseaus"
                       "do not appear to be equal",
                       TAVI_FILEINFO);
    }
    return reseaus;
  }

  // Needs at least five reseaus, which localFit checks beforehand; with fewer, the partial sort
  // would run past the end. The distances handed back are squared and ascending, and distances[k]
  // belongs to the k-th index returned.
  std::vector<int> ReseauDistortionMap::nearestFive(double sample, double line,
                                                    const Positions &reference,
                                                    std::vector<double> &distances) const {
    std::vector<double> all(m_numberReseaus);
    for (int i = 0; i < m_numberReseaus; i++) {
      const double ds = sample - reference.samples[i];
      const double dl = line - reference.lines[i];
      all[i] = ds * ds + dl * dl;
    }
    std::vector<int> order(m_numberReseaus);
    std::iota(order.begin(), order.end(), 0);
    // Equal distances are ordered by index, so a position midway between reseaus picks the same
    // five each time.
    std::partial_sort(order.begin(), order.begin() + FitReseaus, order.end(),
                      [&](int a, int b) { return all[a] < all[b] || (all[a] == all[b] && a < b); });
    order.resize(FitReseaus);
    distances.clear();
    for (int i : order) {
      distances.push_back(all[i]);
    }
    return order;
  }

  bool ReseauDistortionMap::spreadEnough(const std::vector<int> &picked) const {
    // The spread is judged on the refined reseaus in both directions.
    std::vector<double> lines;
    std::vector<double> samples;
    for (int i : picked) {
      lines.push_back(m_refined.lines[i]);
      samples.push_back(m_refined.samples[i]);
    }
    return standardDeviation(lines) >= MinimumSpread &&
           standardDeviation(samples) >= MinimumSpread;
  }

  // Carries a position from the reference marks to the other set. An exact hit on a mark returns
  // its partner directly; otherwise two weighted planes, one for the sample and one for the line,
  // are fitted to the five pairs and evaluated at the position. When it returns false the outputs
  // are untouched, and so is onReseau.
  bool ReseauDistortionMap::localFit(double sample, double line, const Positions &reference,
                                     const Positions &other, double &outSample,
                                     double &outLine, bool &onReseau) const {
    // Fewer reseaus than a fit takes fix no plane.
    if (m_numberReseaus < FitReseaus) {
      return false;
    }
    std::vector<double> distances;
    const std::vector<int> picked = nearestFive(sample, line, reference, distances);
    if (!spreadEnough(picked)) {
      return false;
    }
    // This has to be settled before the weights, where a nearest distance of 0 would give 0 / 0.
    // The spread test comes earlier still, so even an exact hit fails among badly spread marks.
    onReseau = distances[0] == 0.0;
    if (onReseau) {
      outSample = other.samples[picked[0]];
      outLine = other.lines[picked[0]];
      return true;
    }

    BasisFunction sampleBasis("bilinearInterpX", 3, 3);
    BasisFunction lineBasis("bilinearInterpY", 3, 3);
    LeastSquares sampleFit(sampleBasis);
    LeastSquares lineFit(lineBasis);
    for (int k = 0; k < FitReseaus; k++) {
      const int i = picked[k];
      // The nearest weighs 1, the others less with their distance.
      const double weight = distances[0] / distances[k];
      // The terms are a constant, the sample and the line, so three coefficients are fitted to
      // five pairs. If the other set lies 2 samples to the right throughout, the sample plane is 2
      // + 1 x sample + 0 x line.
      const std::vector<double> known = {1.0, reference.samples[i], reference.lines[i]};
      sampleFit.AddKnown(known, other.samples[i], weight);
      lineFit.AddKnown(known, other.lines[i], weight);
    }
    sampleFit.Solve(LeastSquares::SVD);
    lineFit.Solve(LeastSquares::SVD);
    const std::vector<double> at = {1.0, sample, line};
    outSample = sampleFit.Evaluate(at);
    outLine = lineFit.Evaluate(at);
    return true;
  }

  bool ReseauDistortionMap::SetFocalPlane(double dx, double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    // The focal-plane map is fetched at each conversion, so the camera must have one by then,
    // though not yet when this map is made.
    const CameraFocalPlaneMap &focalPlane = *p_camera->FocalPlaneMap();
    const double sample = dx / m_pixelPitch + focalPlane.DetectorSampleOrigin();
    const double line = dy / m_pixelPitch + focalPlane.DetectorLineOrigin();
    double masterSample = 0.0;
    double masterLine = 0.0;
    bool onReseau = false;
    // The bounds test applies to fitted positions only; an exact hit on a reseau is accepted even
    // if its partner lies outside the image.
    if (!localFit(sample, line, m_refined, m_master, masterSample, masterLine, onReseau) ||
        (!onReseau &&
         !inside(masterSample, masterLine, m_undistortedSamples, m_undistortedLines))) {
      return false;
    }
    // Undistorted coordinates are measured from half the image size, not from the detector origin.
    // With 1000 samples and a pitch of 0.01 mm, master sample 600 is at (600 - 500) x 0.01 = 1 mm.
    p_undistortedFocalPlaneX = (masterSample - 0.5 * m_undistortedSamples) * m_pixelPitch;
    p_undistortedFocalPlaneY = (masterLine - 0.5 * m_undistortedLines) * m_pixelPitch;
    return true;
  }

  // The mirror of SetFocalPlane, with the master marks as reference. It makes its own fit and may
  // pick other neighbours, so a round trip need not return exactly to its start. On failure the
  // undistorted members already hold the new input while the distorted ones keep their old values.
  bool ReseauDistortionMap::SetUndistortedFocalPlane(double ux, double uy) {
    p_undistortedFocalPlaneX = ux;
    p_undistortedFocalPlaneY = uy;
    const double sample = ux / m_pixelPitch + 0.5 * m_undistortedSamples;
    const double line = uy / m_pixelPitch + 0.5 * m_undistortedLines;
    double refinedSample = 0.0;
    double refinedLine = 0.0;
    bool onReseau = false;
    if (!localFit(sample, line, m_master, m_refined, refinedSample, refinedLine, onReseau) ||
        (!onReseau && !inside(refinedSample, refinedLine, m_distortedSamples, m_distortedLines))) {
      return false;
    }
    const CameraFocalPlaneMap &focalPlane = *p_camera->FocalPlaneMap();
    // The result is on the distorted image, so the detector origin is taken off here, the same one
    // SetFocalPlane adds.
    p_focalPlaneX = (refinedSample - focalPlane.DetectorSampleOrigin()) * m_pixelPitch;
    p_focalPlaneY = (refinedLine - focalPlane.DetectorLineOrigin()) * m_pixelPitch;
    return true;
  }
}
