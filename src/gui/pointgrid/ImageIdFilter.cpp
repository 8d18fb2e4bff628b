/*
 * Turns an image's serial number into its display name and hands that to the text search in
 * AbstractStringFilter. Images and measures each supply a serial number, while a point is judged
 * through its measures.
 */
#include "ImageIdFilter.h"

#include "CnetDisplayProperties.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    ImageIdFilter::ImageIdFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractStringFilter(flag, minimumForSuccess) {
    }


    ImageIdFilter::ImageIdFilter(const ImageIdFilter &other) : AbstractStringFilter(other) {
    }


    bool ImageIdFilter::evaluate(const ControlCubeGraphNode *node) const {
      // The name is fetched anew on each call, so the test follows what the display properties
      // return at that moment.
      return AbstractStringFilter::evaluate(
          CnetDisplayProperties::getInstance()->getImageName(node->getSerialNumber()));
    }


    bool ImageIdFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool ImageIdFilter::evaluate(const ControlMeasure *measure) const {
      return AbstractStringFilter::evaluate(
          CnetDisplayProperties::getInstance()->getImageName(measure->GetCubeSerialNumber()));
    }


    AbstractFilter *ImageIdFilter::clone() const {
      return new ImageIdFilter(*this);
    }


    // The same words serve images, without the counted part.
    QString ImageIdFilter::getImageDescription() const {
      return getMeasureDescription();
    }


    QString ImageIdFilter::getPointDescription() const {
      // The counted part comes first and the suffix last; the measure sentence ends in the same
      // suffix, so the wording of the condition agrees in both.
      return countedDescription("measure with it's image ID ", "measures with image IDs ") +
             descriptionSuffix();
    }


    QString ImageIdFilter::getMeasureDescription() const {
      return "have image IDs " + descriptionSuffix();
    }
  }
}
