/*
 * Keeps the result of one ray meeting one plate and derives the normal and the angles by asking
 * the plate. The observer, the ray and the plate can be read from an incomplete object, while the
 * location, the normal and the angles first pass a validity check that throws.
 */
#include "Intercept.h"

#include "Angle.h"
#include "IException.h"
#include "NaifToolkit.h"
#include "SurfacePoint.h"

namespace Tavi {
  Intercept::Intercept() : m_observer(), m_raydir(), m_point(), m_shape() {
  }

  Intercept::Intercept(const NaifVertex &observer, const NaifVector &raydir, SurfacePoint *ipoint,
                       AbstractPlate *shape)
      : m_observer(observer.copy()), m_raydir(raydir.copy()), m_point(ipoint), m_shape(shape) {
  }

  Intercept::~Intercept() {
  }

  bool Intercept::isValid() const {
    // A default-constructed intercept fails here, as its point and plate are null.
    return m_observer.dim() == 3 && m_raydir.dim() == 3 && m_point && m_shape;
  }

  NaifVertex Intercept::observer() const {
    return m_observer;
  }

  NaifVector Intercept::lookDirectionRay() const {
    return m_raydir;
  }

  const AbstractPlate *Intercept::shape() const {
    return m_shape.get();
  }

  SurfacePoint Intercept::location() const {
    verify(isValid(), "Unable to return Intercept location. Invalid/undefined Intercept point.");
    return *m_point;
  }

  NaifVector Intercept::normal() const {
    verify(isValid(), "Unable to return Intercept normal. Invalid/undefined Intercept point.");
    return m_shape->normal();
  }

  Angle Intercept::separationAngle(const NaifVector &raydir) const {
    verify(isValid(),
           "Unable to return Intercept separation angle. Invalid/undefined Intercept point.");
    return m_shape->separationAngle(raydir);
  }

  //! The angle between the plate normal and the direction from the intercept to the observer.
  Angle Intercept::emission() const {
    verify(isValid(), "Unable to return Intercept emission angle. Invalid/undefined Intercept point.");
    double point[3];
    m_point->ToNaifArray(point);
    NaifVector towardObserver(3);
    // Observer minus point, so the vector leaves the surface: an observer at (0, 0, 10) and a
    // point at (0, 0, 4) give (0, 0, 6).
    vsub_c(&m_observer[0], point, &towardObserver[0]);
    return m_shape->separationAngle(towardObserver);
  }

  bool Intercept::verify(const bool &test, const QString &message, const ErrAction &errAct) const {
    // With ReturnResult a failed test is only handed back as false; the default throws.
    if (!test && errAct == ThrowOnFailure) {
      throw IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
    return test;
  }
}
