/*
 * Judges control points by matching their id against the text held by the string filter base,
 * which also words the matching part of the descriptions. Images are judged by their points.
 */
#include "PointIdFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    PointIdFilter::PointIdFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractStringFilter(flag, minimumForSuccess) {
    }


    PointIdFilter::PointIdFilter(const PointIdFilter &other) : AbstractStringFilter(other) {
    }


    bool PointIdFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool PointIdFilter::evaluate(const ControlPoint *point) const {
      return AbstractStringFilter::evaluate(point->GetId());
    }


    bool PointIdFilter::evaluate(const ControlMeasure *) const {
      // An id filter says nothing about a single measure, so it lets them through even when their
      // point fails.
      return true;
    }


    AbstractFilter *PointIdFilter::clone() const {
      return new PointIdFilter(*this);
    }


    QString PointIdFilter::getImageDescription() const {
      return countedDescription("point with it's ID ", "points with IDs ") + descriptionSuffix();
    }


    QString PointIdFilter::getPointDescription() const {
      return "have IDs " + descriptionSuffix();
    }
  }
}
