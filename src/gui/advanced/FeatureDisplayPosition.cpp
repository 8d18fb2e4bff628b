/*
 * A plain value type of two rectangles and a list of points, whose accessors return copies.
 * Assignment goes through the copy constructor and swap, so a new field has to be added to both or
 * it is lost on assignment.
 */
#include "FeatureNomenclatureTool.h"

#include <utility>

namespace Tavi {
  // Leaves both rectangles null and the point list empty.
  FeatureNomenclatureTool::FeatureDisplayPosition::FeatureDisplayPosition() {
  }


  FeatureNomenclatureTool::FeatureDisplayPosition::FeatureDisplayPosition(
      QRect textArea, QRect fullDisplayArea, QList<QPoint> edgePoints)
      : m_textArea(textArea), m_fullDisplayArea(fullDisplayArea), m_edgePoints(edgePoints) {
  }


  FeatureNomenclatureTool::FeatureDisplayPosition::FeatureDisplayPosition(
      const FeatureDisplayPosition &other)
      : m_textArea(other.m_textArea), m_fullDisplayArea(other.m_fullDisplayArea),
        m_edgePoints(other.m_edgePoints) {
  }


  FeatureNomenclatureTool::FeatureDisplayPosition::~FeatureDisplayPosition() = default;


  FeatureNomenclatureTool::FeatureDisplayPosition &
  FeatureNomenclatureTool::FeatureDisplayPosition::operator=(const FeatureDisplayPosition &other) {
    // The copy is made before anything changes, so an exception leaves this object as it was, and
    // self-assignment works without a test. The old values go away with the local copy.
    FeatureDisplayPosition copy(other);
    swap(copy);
    return *this;
  }


  void FeatureNomenclatureTool::FeatureDisplayPosition::swap(FeatureDisplayPosition &other) {
    std::swap(m_textArea, other.m_textArea);
    std::swap(m_fullDisplayArea, other.m_fullDisplayArea);
    m_edgePoints.swap(other.m_edgePoints);
  }


  QRect FeatureNomenclatureTool::FeatureDisplayPosition::textArea() const {
    return m_textArea;
  }


  QRect FeatureNomenclatureTool::FeatureDisplayPosition::displayArea() const {
    return m_fullDisplayArea;
  }


  QList<QPoint> FeatureNomenclatureTool::FeatureDisplayPosition::edgePoints() const {
    return m_edgePoints;
  }
}
