/*
 * Matches the chooser name of a control point against the text held by the string filter base. A
 * point is tested directly, while an image is handed to evaluateImageFromPointFilter(), which
 * judges it by its points.
 */
#include "ChooserNameFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    ChooserNameFilter::ChooserNameFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractStringFilter(flag, minimumForSuccess) {
    }


    ChooserNameFilter::ChooserNameFilter(const ChooserNameFilter &other)
        : AbstractStringFilter(other) {
    }


    bool ChooserNameFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The comparison itself belongs to the base class; this class only picks which string of the
    // point goes in.
    bool ChooserNameFilter::evaluate(const ControlPoint *point) const {
      return AbstractStringFilter::evaluate(point->GetChooserName());
    }


    // Measures are not judged here, so each one passes.
    bool ChooserNameFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *ChooserNameFilter::clone() const {
      return new ChooserNameFilter(*this);
    }


    QString ChooserNameFilter::getImageDescription() const {
      return countedDescription("point with it's chooser name ", "points with chooser names ") +
             descriptionSuffix();
    }


    QString ChooserNameFilter::getPointDescription() const {
      return "have chooser names " + descriptionSuffix();
    }
  }
}
