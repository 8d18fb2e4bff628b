/*
 * Fills the filter row of the images-and-points tree from one table and makes the filter that
 * belongs to the chosen row. createSelector appends the table's texts to the selector, and
 * changeFilter passes the chosen index back with the same table. Both must use the same table in
 * the same order, or a text would produce another row's filter. A new kind therefore needs just
 * its include and one table row.
 */
#include "ImagePointFilterSelector.h"

#include "APrioriLatitudeFilter.h"
#include "APrioriLatitudeSigmaFilter.h"
#include "APrioriLongitudeFilter.h"
#include "APrioriLongitudeSigmaFilter.h"
#include "APrioriRadiusFilter.h"
#include "APrioriRadiusSigmaFilter.h"
#include "AdjustedLatitudeFilter.h"
#include "AdjustedLatitudeSigmaFilter.h"
#include "AdjustedLongitudeFilter.h"
#include "AdjustedLongitudeSigmaFilter.h"
#include "AdjustedRadiusFilter.h"
#include "AdjustedRadiusSigmaFilter.h"
#include "ChooserNameFilter.h"
#include "GoodnessOfFitFilter.h"
#include "ImageIdFilter.h"
#include "LineFilter.h"
#include "LineResidualFilter.h"
#include "LineShiftFilter.h"
#include "MeasureIgnoredFilter.h"
#include "MeasureTrueupRejectedFilter.h"
#include "MeasureTypeFilter.h"
#include "PointEditLockedFilter.h"
#include "PointIdFilter.h"
#include "PointIgnoredFilter.h"
#include "PointTrueupRejectedFilter.h"
#include "PointTypeFilter.h"
#include "ResidualMagnitudeFilter.h"
#include "SampleFilter.h"
#include "SampleResidualFilter.h"
#include "SampleShiftFilter.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      using Entry = AbstractFilterSelector::Entry;

      // Gives every filter class a creating function of one common type, so that the table can
      // store a plain function pointer per row. A class used here needs a constructor taking the
      // flags and the minimum. The caller receives a new object and has to own it.
      template <typename Filter>
      AbstractFilter *make(AbstractFilter::FilterEffectivenessFlag flags, int minimum) {
        return new Filter(flags, minimum);
      }

      // Used for the image ID and the measure kinds, which decide about the image rows but not
      // about the point rows below them. This constant and the next must stand above Entries,
      // which reads them while it is initialised.
      const AbstractFilter::FilterEffectivenessFlag Images = AbstractFilter::Images;
      // Used for the point kinds: the same filter can act on the points themselves and, through
      // them, on images. Their rows start with a minimum of 1, as the measure kinds do, while the
      // image ID row has -1.
      const AbstractFilter::FilterEffectivenessFlag ImagesAndPoints =
          AbstractFilter::Images | AbstractFilter::Points;

      // After "---- select ----" and a separator; a null text stands for a separator.
      const Entry Entries[] = {
          {"Image ID", make<ImageIdFilter>, Images, -1},
          {nullptr, nullptr, {}, 0},
          {"Adjusted SP Latitude", make<AdjustedLatitudeFilter>, ImagesAndPoints, 1},
          {"Adjusted SP Latitude Sigma", make<AdjustedLatitudeSigmaFilter>, ImagesAndPoints, 1},
          {"Adjusted SP Longitude", make<AdjustedLongitudeFilter>, ImagesAndPoints, 1},
          {"Adjusted SP Longitude Sigma", make<AdjustedLongitudeSigmaFilter>, ImagesAndPoints, 1},
          {"Adjusted SP Radius", make<AdjustedRadiusFilter>, ImagesAndPoints, 1},
          {"Adjusted SP Radius Sigma", make<AdjustedRadiusSigmaFilter>, ImagesAndPoints, 1},
          {"A Priori SP Latitude", make<APrioriLatitudeFilter>, ImagesAndPoints, 1},
          {"A Priori SP Latitude Sigma", make<APrioriLatitudeSigmaFilter>, ImagesAndPoints, 1},
          {"A Priori SP Longitude", make<APrioriLongitudeFilter>, ImagesAndPoints, 1},
          {"A Priori SP Longitude Sigma", make<APrioriLongitudeSigmaFilter>, ImagesAndPoints, 1},
          {"A Priori SP Radius", make<APrioriRadiusFilter>, ImagesAndPoints, 1},
          {"A Priori SP Radius Sigma", make<APrioriRadiusSigmaFilter>, ImagesAndPoints, 1},
          {"Chooser Name", make<ChooserNameFilter>, ImagesAndPoints, 1},
          {"Edit Locked Points", make<PointEditLockedFilter>, ImagesAndPoints, 1},
          {"Ignored Points", make<PointIgnoredFilter>, ImagesAndPoints, 1},
          {"Trueup Rejected Points", make<PointTrueupRejectedFilter>, ImagesAndPoints, 1},
          {"Point ID", make<PointIdFilter>, ImagesAndPoints, 1},
          {"Point Type", make<PointTypeFilter>, ImagesAndPoints, 1},
          {nullptr, nullptr, {}, 0},
          {"Goodness Of Fit", make<GoodnessOfFitFilter>, Images, 1},
          {"Ignored Measures", make<MeasureIgnoredFilter>, Images, 1},
          {"Trueup Rejected Measures", make<MeasureTrueupRejectedFilter>, Images, 1},
          {"Line", make<LineFilter>, Images, 1},
          {"Line Residual", make<LineResidualFilter>, Images, 1},
          {"Line Shift", make<LineShiftFilter>, Images, 1},
          {"Measure Type", make<MeasureTypeFilter>, Images, 1},
          {"Residual Magnitude", make<ResidualMagnitudeFilter>, Images, 1},
          {"Sample", make<SampleFilter>, Images, 1},
          {"Sample Residual", make<SampleResidualFilter>, Images, 1},
          {"Sample Shift", make<SampleShiftFilter>, Images, 1},
      };
      // Counted from the table, so added rows are included without further change: 32 at present,
      // two of them separators. With the two leading items, "Image ID" has index 2, and as a
      // separator takes up an index too, "Adjusted SP Latitude" has index 4.
      const int EntryCount = sizeof(Entries) / sizeof(Entries[0]);
    }


    ImagePointFilterSelector::ImagePointFilterSelector() {
      // Called here because a base class constructor could not reach this class's override.
      createSelector();
    }


    ImagePointFilterSelector::ImagePointFilterSelector(const ImagePointFilterSelector &other)
        : AbstractFilterSelector() {
      // The base part is default-constructed, so nothing has come over from the other selector
      // yet. The rows are made first, and copyFrom then takes over its state.
      createSelector();
      copyFrom(other);
    }


    ImagePointFilterSelector &ImagePointFilterSelector::operator=(
        const ImagePointFilterSelector &other) {
      AbstractFilterSelector::operator=(other);
      return *this;
    }


    void ImagePointFilterSelector::createSelector() {
      // The base class's part has to come first, since the table's rows are appended after its
      // leading items and the indexes depend on that.
      AbstractFilterSelector::createSelector();
      appendEntries(Entries, EntryCount);
    }


    void ImagePointFilterSelector::changeFilter(int index) {
      changeFilterTo(Entries, EntryCount, index);
    }
  }
}
