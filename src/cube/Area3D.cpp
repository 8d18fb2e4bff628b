/*
 * Keeps an axis-aligned box as six owned bounds, any of which may be absent. The file-local
 * helpers turn an absent bound into a default Displacement and an invalid Displacement back into
 * an absent bound, so the rest of the code can work with plain values. Setters read the current
 * bounds through the getters, change one or two of them and hand all six to setArea, which refuses
 * inverted axes and then stores them. Copy construction fills the bounds directly instead.
 */
#include "Area3D.h"

#include <algorithm>

#include <QString>

#include "IException.h"

namespace Tavi {
  namespace {
    Displacement valueOf(const std::unique_ptr<Displacement> &bound) {
      return bound ? *bound : Displacement();
    }

    // Gives end minus start without adding a pixel, so bounds of 1 and 10 meters give an extent of
    // 9 although the bounds are inclusive. A default Distance stands for an axis with either bound
    // absent.
    Distance extent(const std::unique_ptr<Displacement> &start,
                    const std::unique_ptr<Displacement> &end) {
      if (!start || !end) {
        return Distance();
      }
      return Distance((*end - *start).meters(), Distance::Meters);
    }

    // Reverses extent: a start of 1 and an extent of 9 give back the end of 10.
    Displacement plus(const Displacement &start, const Distance &extent) {
      return start + Displacement(extent);
    }

    // Compares only when both bounds are valid, so a half-open axis passes. Equal bounds pass too
    // and make an axis of zero extent.
    void refuseInverted(const Displacement &start, const Displacement &end, const char *axis) {
      if (start.isValid() && end.isValid() && start > end) {
        throw IException(IException::ProgrammerError,
                         QString("Cannot have a 3D area with inverted %1 coordinates of "
                                 "[%2 meters] to [%3 meters]")
                             .arg(axis)
                             .arg(start.meters())
                             .arg(end.meters()),
                         TAVI_FILEINFO);
      }
    }

    // An invalid value is stored as no bound at all. A bound that is held is therefore a valid
    // one, which lets isValid test the pointers alone.
    std::unique_ptr<Displacement> boundOf(const Displacement &value) {
      return value.isValid() ? std::unique_ptr<Displacement>(new Displacement(value)) : nullptr;
    }

    // Compares exact meters with no tolerance; an absent bound takes part with the meters of a
    // default Displacement.
    bool sameBound(const std::unique_ptr<Displacement> &a,
                   const std::unique_ptr<Displacement> &b) {
      return valueOf(a).meters() == valueOf(b).meters();
    }
  }

  Area3D::Area3D() {
  }

  // A virtual call made during construction reaches Area3D::setArea, not a subclass's override, so
  // a subclass with rules of its own must apply them in its own constructor.
  Area3D::Area3D(const Displacement &startX, const Displacement &startY,
                 const Displacement &startZ, const Distance &width, const Distance &height,
                 const Distance &depth) {
    setArea(startX, startY, startZ, plus(startX, width), plus(startY, height),
            plus(startZ, depth));
  }

  Area3D::Area3D(const Displacement &startX, const Displacement &startY,
                 const Displacement &startZ, const Displacement &endX, const Displacement &endY,
                 const Displacement &endZ) {
    setArea(startX, startY, startZ, endX, endY, endZ);
  }

  // Gives the copy bounds of its own, since unique_ptr cannot be shared. The trip through valueOf
  // and boundOf keeps an absent bound absent because a default Displacement is invalid. No
  // inversion check is needed: the source's bounds passed it when they were set.
  Area3D::Area3D(const Area3D &areaToCopy)
      : m_startX(boundOf(valueOf(areaToCopy.m_startX))),
        m_startY(boundOf(valueOf(areaToCopy.m_startY))),
        m_startZ(boundOf(valueOf(areaToCopy.m_startZ))),
        m_endX(boundOf(valueOf(areaToCopy.m_endX))), m_endY(boundOf(valueOf(areaToCopy.m_endY))),
        m_endZ(boundOf(valueOf(areaToCopy.m_endZ))) {
  }

  Area3D::~Area3D() {
  }

  // Goes through the virtual setArea, so a subclass's override also runs on assignment.
  Area3D &Area3D::operator=(const Area3D &areaToCopy) {
    if (this != &areaToCopy) {
      setArea(areaToCopy.getStartX(), areaToCopy.getStartY(), areaToCopy.getStartZ(),
              areaToCopy.getEndX(), areaToCopy.getEndY(), areaToCopy.getEndZ());
    }
    return *this;
  }

  Displacement Area3D::getStartX() const {
    return valueOf(m_startX);
  }

  Displacement Area3D::getStartY() const {
    return valueOf(m_startY);
  }

  Displacement Area3D::getStartZ() const {
    return valueOf(m_startZ);
  }

  Distance Area3D::getWidth() const {
    return extent(m_startX, m_endX);
  }

  Distance Area3D::getHeight() const {
    return extent(m_startY, m_endY);
  }

  Distance Area3D::getDepth() const {
    return extent(m_startZ, m_endZ);
  }

  Displacement Area3D::getEndX() const {
    return valueOf(m_endX);
  }

  Displacement Area3D::getEndY() const {
    return valueOf(m_endY);
  }

  Displacement Area3D::getEndZ() const {
    return valueOf(m_endZ);
  }

  // The end stays put, so the extent changes. A start beyond the current end is refused: taking an
  // axis from 1..10 to 21..30 needs moveStartX, setXDimension or setEndX first.
  void Area3D::setStartX(Displacement startX) {
    setArea(startX, getStartY(), getStartZ(), getEndX(), getEndY(), getEndZ());
  }

  void Area3D::setStartY(Displacement startY) {
    setArea(getStartX(), startY, getStartZ(), getEndX(), getEndY(), getEndZ());
  }

  void Area3D::setStartZ(Displacement startZ) {
    setArea(getStartX(), getStartY(), startZ, getEndX(), getEndY(), getEndZ());
  }

  // Shifts the end by as much as the start, so the extent is kept: on 1..10, a new start of 5
  // gives an end of 10 + (5 - 1) = 14.
  void Area3D::moveStartX(Displacement startX) {
    setArea(startX, getStartY(), getStartZ(), getEndX() + (startX - getStartX()), getEndY(),
            getEndZ());
  }

  void Area3D::moveStartY(Displacement startY) {
    setArea(getStartX(), startY, getStartZ(), getEndX(), getEndY() + (startY - getStartY()),
            getEndZ());
  }

  void Area3D::moveStartZ(Displacement startZ) {
    setArea(getStartX(), getStartY(), startZ, getEndX(), getEndY(),
            getEndZ() + (startZ - getStartZ()));
  }

  // The start is the anchor, and the end is recomputed from it.
  void Area3D::setWidth(Distance width) {
    setArea(getStartX(), getStartY(), getStartZ(), plus(getStartX(), width), getEndY(), getEndZ());
  }

  void Area3D::setHeight(Distance height) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), plus(getStartY(), height),
            getEndZ());
  }

  void Area3D::setDepth(Distance depth) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), getEndY(),
            plus(getStartZ(), depth));
  }

  void Area3D::setEndX(Displacement endX) {
    setArea(getStartX(), getStartY(), getStartZ(), endX, getEndY(), getEndZ());
  }

  void Area3D::setEndY(Displacement endY) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), endY, getEndZ());
  }

  void Area3D::setEndZ(Displacement endZ) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), getEndY(), endZ);
  }

  // Mirrors moveStartX with the end as the given bound: on 1..10, a new end of 14 gives a start of
  // 1 + (14 - 10) = 5.
  void Area3D::moveEndX(Displacement endX) {
    setArea(getStartX() + (endX - getEndX()), getStartY(), getStartZ(), endX, getEndY(),
            getEndZ());
  }

  void Area3D::moveEndY(Displacement endY) {
    setArea(getStartX(), getStartY() + (endY - getEndY()), getStartZ(), getEndX(), endY,
            getEndZ());
  }

  void Area3D::moveEndZ(Displacement endZ) {
    setArea(getStartX(), getStartY(), getStartZ() + (endZ - getEndZ()), getEndX(), getEndY(),
            endZ);
  }

  // Replaces both bounds of the axis in a single setArea call, so no mix of old and new bounds is
  // ever checked for inversion.
  void Area3D::setXDimension(Displacement startX, Distance width) {
    setArea(startX, getStartY(), getStartZ(), plus(startX, width), getEndY(), getEndZ());
  }

  void Area3D::setYDimension(Displacement startY, Distance height) {
    setArea(getStartX(), startY, getStartZ(), getEndX(), plus(startY, height), getEndZ());
  }

  void Area3D::setZDimension(Displacement startZ, Distance depth) {
    setArea(getStartX(), getStartY(), startZ, getEndX(), getEndY(), plus(startZ, depth));
  }

  // Takes the larger start and the smaller end on each axis. For 1..10 and 8..20 that is 8..10.
  // Both boxes need all six bounds, or the result is an invalid box.
  Area3D Area3D::intersect(const Area3D &otherArea) const {
    if (!isValid() || !otherArea.isValid()) {
      return Area3D();
    }
    const Displacement startX = std::max(getStartX(), otherArea.getStartX());
    const Displacement startY = std::max(getStartY(), otherArea.getStartY());
    const Displacement startZ = std::max(getStartZ(), otherArea.getStartZ());
    const Displacement endX = std::min(getEndX(), otherArea.getEndX());
    const Displacement endY = std::min(getEndY(), otherArea.getEndY());
    const Displacement endZ = std::min(getEndZ(), otherArea.getEndZ());
    // Boxes that miss each other must be caught here, because the constructor below would throw on
    // them: 1..10 and 11..20 give a start of 11 and an end of 10. Boxes that only touch, such as
    // 1..10 and 10..20, share 10..10 and count as intersecting.
    if (startX > endX || startY > endY || startZ > endZ) {
      return Area3D();
    }
    return Area3D(startX, startY, startZ, endX, endY, endZ);
  }

  // Tests presence only; the order of the bounds was settled in setArea.
  bool Area3D::isValid() const {
    return m_startX && m_startY && m_startZ && m_endX && m_endY && m_endZ;
  }

  bool Area3D::operator==(const Area3D &other) const {
    return sameBound(m_startX, other.m_startX) && sameBound(m_startY, other.m_startY) &&
           sameBound(m_startZ, other.m_startZ) && sameBound(m_endX, other.m_endX) &&
           sameBound(m_endY, other.m_endY) && sameBound(m_endZ, other.m_endZ);
  }

  bool Area3D::operator!=(const Area3D &other) const {
    return !(*this == other);
  }

  void Area3D::setArea(const Displacement &startX, const Displacement &startY,
                       const Displacement &startZ, const Displacement &endX,
                       const Displacement &endY, const Displacement &endZ) {
    // The old bounds are freed before the new ones are checked, so a refused area leaves the box
    // with no bounds. It also means that the arguments must not refer to the box's own stored
    // bounds; the getters return copies, which is why the setters can pass them on.
    deleteTheData();
    refuseInverted(startX, endX, "X");
    refuseInverted(startY, endY, "Y");
    refuseInverted(startZ, endZ, "Z");
    m_startX = boundOf(startX);
    m_startY = boundOf(startY);
    m_startZ = boundOf(startZ);
    m_endX = boundOf(endX);
    m_endY = boundOf(endY);
    m_endZ = boundOf(endZ);
  }

  void Area3D::deleteTheData() {
    m_startX.reset();
    m_startY.reset();
    m_startZ.reset();
    m_endX.reset();
    m_endY.reset();
    m_endZ.reset();
  }

  void Area3D::nullTheData() {
    // Owned bounds cannot be forgotten without freeing them; absent is absent.
    deleteTheData();
  }
}
