/*
 * Offers the filters of the points-and-measures tree and makes the one the user picks. A single
 * table ties each menu text to a maker function, the item kinds the filter acts on and its
 * starting minimum. The same table both fills the selector and resolves a later choice, so the two
 * can't drift apart. A new filter kind needs its header and one row in the table.
 */
#include "PointMeasureFilterSelector.h"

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
#include "MeasureCountFilter.h"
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

      // Gives every filter class a maker with the same signature, so that the table can hold plain
      // function pointers. A class fits if it derives from AbstractFilter and has a constructor
      // taking the flags and the minimum.
      template <typename Filter>
      AbstractFilter *make(AbstractFilter::FilterEffectivenessFlag flags, int minimum) {
        // The filter is created anew on the heap at each call, and the caller receives the
        // pointer.
        return new Filter(flags, minimum);
      }

      // For kinds that look at the point itself; their rows pass -1, the same minimum the filter
      // constructors shown here have as default.
      const AbstractFilter::FilterEffectivenessFlag Points = AbstractFilter::Points;
      // For kinds that look at a measure: they act on measures and also on points, whose result
      // comes from their measures. Their rows pass 1 as the minimum instead of -1.
      const AbstractFilter::FilterEffectivenessFlag PointsAndMeasures =
          AbstractFilter::Points | AbstractFilter::Measures;

      // After "---- select ----" and a separator; a null text stands for a separator.
      const Entry Entries[] = {
          {"Adjusted SP Latitude", make<AdjustedLatitudeFilter>, Points, -1},
          {"Adjusted SP Latitude Sigma", make<AdjustedLatitudeSigmaFilter>, Points, -1},
          {"Adjusted SP Longitude", make<AdjustedLongitudeFilter>, Points, -1},
          {"Adjusted SP Longitude Sigma", make<AdjustedLongitudeSigmaFilter>, Points, -1},
          {"Adjusted SP Radius", make<AdjustedRadiusFilter>, Points, -1},
          {"Adjusted SP Radius Sigma", make<AdjustedRadiusSigmaFilter>, Points, -1},
          {"A Priori SP Latitude", make<APrioriLatitudeFilter>, Points, -1},
          {"A Priori SP Latitude Sigma", make<APrioriLatitudeSigmaFilter>, Points, -1},
          {"A Priori SP Longitude", make<APrioriLongitudeFilter>, Points, -1},
          {"A Priori SP Longitude Sigma", make<APrioriLongitudeSigmaFilter>, Points, -1},
          {"A Priori SP Radius", make<APrioriRadiusFilter>, Points, -1},
          {"A Priori SP Radius Sigma", make<APrioriRadiusSigmaFilter>, Points, -1},
          {"Chooser Name", make<ChooserNameFilter>, Points, -1},
          {"Edit Locked Points", make<PointEditLockedFilter>, Points, -1},
          {"Ignored Points", make<PointIgnoredFilter>, Points, -1},
          {"Trueup Rejected Points", make<PointTrueupRejectedFilter>, Points, -1},
          {"Measure Count", make<MeasureCountFilter>, Points, -1},
          {"Point ID", make<PointIdFilter>, Points, -1},
          {"Point Type", make<PointTypeFilter>, Points, -1},
          {nullptr, nullptr, {}, 0},
          {"Goodness Of Fit", make<GoodnessOfFitFilter>, PointsAndMeasures, 1},
          {"Ignored Measures", make<MeasureIgnoredFilter>, PointsAndMeasures, 1},
          {"Image ID", make<ImageIdFilter>, PointsAndMeasures, 1},
          {"Trueup Rejected Measures", make<MeasureTrueupRejectedFilter>, PointsAndMeasures, 1},
          {"Line", make<LineFilter>, PointsAndMeasures, 1},
          {"Line Residual", make<LineResidualFilter>, PointsAndMeasures, 1},
          {"Line Shift", make<LineShiftFilter>, PointsAndMeasures, 1},
          {"Measure Type", make<MeasureTypeFilter>, PointsAndMeasures, 1},
          {"Residual Magnitude", make<ResidualMagnitudeFilter>, PointsAndMeasures, 1},
          {"Sample", make<SampleFilter>, PointsAndMeasures, 1},
          {"Sample Residual", make<SampleResidualFilter>, PointsAndMeasures, 1},
          {"Sample Shift", make<SampleShiftFilter>, PointsAndMeasures, 1},
      };
      // Follows the table by itself when rows are added. The separator row counts too: 19 point
      // rows, 1 separator and 12 measure rows give 32.
      const int EntryCount = sizeof(Entries) / sizeof(Entries[0]);
    }


    PointMeasureFilterSelector::PointMeasureFilterSelector() {
      // A virtual call in a constructor reaches the version of the class being constructed, so the
      // entries must be appended from here; the base constructor could not reach this override.
      createSelector();
    }


    // The base is default-constructed rather than copied, so the new selector gets its own entries
    // first, and copyFrom() then works on one that is already filled.
    PointMeasureFilterSelector::PointMeasureFilterSelector(const PointMeasureFilterSelector &other)
        : AbstractFilterSelector() {
      createSelector();
      copyFrom(other);
    }


    PointMeasureFilterSelector &PointMeasureFilterSelector::operator=(
        const PointMeasureFilterSelector &other) {
      // No createSelector() here: the entries were appended at construction, and a second call
      // would append them again.
      AbstractFilterSelector::operator=(other);
      return *this;
    }


    void PointMeasureFilterSelector::createSelector() {
      // The base part comes first, as the table's rows belong after what it sets up.
      AbstractFilterSelector::createSelector();
      appendEntries(Entries, EntryCount);
    }


    void PointMeasureFilterSelector::changeFilter(int index) {
      // Must get the same table and count as appendEntries(), or a position in the list would
      // stand for another filter.
      changeFilterTo(Entries, EntryCount, index);
    }
  }
}
