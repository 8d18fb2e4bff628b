/*
 * Turns a named feature's latitudes and longitudes into sample and line positions in one cube
 * viewport. The constructor projects the centre through the viewport's ground map and then calls
 * applyExtentType, which projects the points that mark the feature's extent; calling that again
 * with another type rebuilds only those points. The ground map pointer is borrowed from the
 * viewport and shared by copies, and each projection changes the map's current position.
 */
#include "FeatureNomenclatureTool.h"

#include <utility>

#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  FeatureNomenclatureTool::FeaturePosition::FeaturePosition()
      : m_centerLine(Null), m_centerSample(Null), m_groundMap(nullptr) {
  }


  // A null viewport, a missing ground map or a centre that cannot be projected leaves both
  // coordinates Null and the edge list empty, which isValid reports.
  FeatureNomenclatureTool::FeaturePosition::FeaturePosition(
      MdiCubeViewport *viewport, FeatureNomenclature::Feature feature, VectorType vectorType)
      : m_centerLine(Null), m_centerSample(Null), m_groundMap(nullptr), m_feature(feature) {
    if (viewport) m_groundMap = viewport->universalGroundMap();
    if (m_groundMap &&
        m_groundMap->SetGround(m_feature.centerLatitude(), m_feature.centerLongitude())) {
      m_centerSample = m_groundMap->Sample();
      m_centerLine = m_groundMap->Line();
      applyExtentType(vectorType);
    }
  }


  FeatureNomenclatureTool::FeaturePosition::FeaturePosition(const FeaturePosition &other)
      : m_centerLine(other.m_centerLine), m_centerSample(other.m_centerSample),
        m_groundMap(other.m_groundMap), m_featureEdgeLineSamples(other.m_featureEdgeLineSamples),
        m_feature(other.m_feature) {
  }


  FeatureNomenclatureTool::FeaturePosition::~FeaturePosition() = default;


  FeatureNomenclatureTool::FeaturePosition &
  FeatureNomenclatureTool::FeaturePosition::operator=(const FeaturePosition &other) {
    // Copying first and swapping afterwards keeps this object unchanged if the copy throws, and
    // makes self-assignment harmless.
    FeaturePosition copy(other);
    swap(copy);
    return *this;
  }


  void FeatureNomenclatureTool::FeaturePosition::swap(FeaturePosition &other) {
    std::swap(m_centerLine, other.m_centerLine);
    std::swap(m_centerSample, other.m_centerSample);
    std::swap(m_groundMap, other.m_groundMap);
    m_featureEdgeLineSamples.swap(other.m_featureEdgeLineSamples);
    m_feature.swap(other.m_feature);
  }


  bool FeatureNomenclatureTool::FeaturePosition::isValid() const {
    return m_centerSample != Null && m_centerLine != Null;
  }


  QPair<double, double> FeatureNomenclatureTool::FeaturePosition::center() const {
    // Sample comes first and line second, the same order as in the pairs of edges; both are Null
    // while isValid is false.
    return qMakePair(m_centerSample, m_centerLine);
  }


  QList<QPair<double, double>> FeatureNomenclatureTool::FeaturePosition::edges() const {
    return m_featureEdgeLineSamples;
  }


  // Changes made through this reference do not move the centre or the edges, which keep the values
  // projected earlier.
  FeatureNomenclature::Feature &FeatureNomenclatureTool::FeaturePosition::feature() {
    return m_feature;
  }


  const FeatureNomenclature::Feature &FeatureNomenclatureTool::FeaturePosition::feature() const {
    return m_feature;
  }


  void FeatureNomenclatureTool::FeaturePosition::applyExtentType(VectorType vectorType) {
    m_featureEdgeLineSamples.clear();
    if (!m_groundMap) return;

    const Latitude north = m_feature.northernLatitude();
    const Latitude centerLat = m_feature.centerLatitude();
    const Latitude south = m_feature.southernLatitude();
    const Longitude east = m_feature.easternLongitude();
    const Longitude centerLon = m_feature.centerLongitude();
    const Longitude west = m_feature.westernLongitude();

    QList<QPair<Latitude, Longitude>> points;
    if (vectorType == Arrows4) {
      // With latitudes 10, 5, 0 and longitudes 40 east, 30 centre, 20 west, this gives (10, 30),
      // (5, 20), (5, 40) and (0, 30).
      points = {{north, centerLon}, {centerLat, west}, {centerLat, east}, {south, centerLon}};
    }
    else if (vectorType == Arrows8) {
      for (const Latitude &lat : {north, centerLat, south}) {
        for (const Longitude &lon : {east, centerLon, west}) points.append({lat, lon});
      }
    }
    else if (vectorType == Box) {
      // The corners follow the outline, so neighbours in the list share a side.
      points = {{north, east}, {north, west}, {south, west}, {south, east}};
    }

    for (const QPair<Latitude, Longitude> &point : points) {
      if (!point.first.isValid() || !point.second.isValid()) continue;
      // A point at the centre marks no extent: the middle of eight, or a
      // feature without extent that way.
      if (point.first == centerLat && point.second == centerLon) continue;
      // Sample and Line describe the last successful SetGround, so they are read before the next
      // point is set; points that cannot be projected are left out, and the list may be shorter
      // than the type suggests.
      if (m_groundMap->SetGround(point.first, point.second)) {
        m_featureEdgeLineSamples.append(qMakePair(m_groundMap->Sample(), m_groundMap->Line()));
      }
    }
  }
}
