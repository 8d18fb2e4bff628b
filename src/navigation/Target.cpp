/*
 * Resolves which body a cube looks at from its label and owns the shape model that stands for its
 * surface. Construction reads the name, settles the body code, then builds the shape; the radii
 * stay at their default until setRadii, except for the sky. The two shape pointers work as a pair:
 * the saved one is filled only while an ellipsoid stands in.
 */
#include "Target.h"

#include <algorithm>

#include "EllipsoidShape.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "ShapeModel.h"
#include "ShapeModelFactory.h"

namespace Tavi {
  namespace {
    constexpr double SkyRadiusMeters = 1000.0;
  }

  Target::Target(Spice *spice, Pvl &label)
      : m_bodyCode(0), m_radii(3, Distance()), m_sky(false), m_spice(spice) {
    const PvlGroup &kernels = label.findGroup("Kernels", Pvl::Traverse);
    const PvlGroup &instrument = label.findGroup("Instrument", Pvl::Traverse);
    m_name = instrument["TargetName"][0];
    readBodyCode(kernels);
    // Comes last because the factory is handed this target, whose name, body code and sky flag are
    // set by now.
    m_shape.reset(ShapeModelFactory::create(this, label));
  }

  Target::Target() : m_bodyCode(0), m_sky(false), m_spice(nullptr) {
  }

  // Defined here, where ShapeModel is a complete type, as unique_ptr needs that to delete a shape.
  Target::~Target() {
    // A destructor cannot raise: a pending toolkit failure is cleared and
    // dropped, and the shapes go with the target.
    try {
      NaifStatus::CheckErrors();
    }
    catch (const IException &) {
    }
  }

  void Target::readBodyCode(const PvlGroup &kernels) {
    if (m_name.toUpper() == "SKY") {
      m_radii.assign(3, Distance(SkyRadiusMeters, Distance::Meters));
      m_sky = true;
      const QString codeKeyword =
          kernels.hasKeyword("NaifFrameCode") ? "NaifFrameCode" : "NaifIkCode";
      // The instrument's code over 1000, truncated toward zero, names its spacecraft.
      m_bodyCode = toInt(kernels[codeKeyword][0]) / 1000;
      if (kernels.hasKeyword("NaifSpkCode")) {
        m_bodyCode = toInt(kernels["NaifSpkCode"][0]);
      }
    }
    else {
      m_bodyCode = lookupNaifBodyCode();
      m_sky = false;
    }
    // An explicit body code in the kernels group wins over both branches above, but the name
    // lookup has already run and may have thrown.
    if (kernels.hasKeyword("NaifBodyCode")) {
      m_bodyCode = toInt(kernels["NaifBodyCode"][0]);
    }
  }

  int Target::naifBodyCode() const {
    return m_bodyCode;
  }

  QString Target::name() const {
    return m_name;
  }

  bool Target::isSky() const {
    return m_sky;
  }

  Spice *Target::spice() const {
    return m_spice;
  }

  const std::vector<Distance> &Target::radii() const {
    return m_radii;
  }

  void Target::setRadii(const std::vector<Distance> &radii) {
    // A default-constructed target holds no radii, so it is refused here too.
    if (m_radii.size() < 3 || radii.size() < 3) {
      throw IException(IException::ProgrammerError,
                       QString("Unable to set the radii of target [%1] from [%2] values; a "
                               "target read from a label takes three")
                           .arg(m_name)
                           .arg(radii.size()),
                       TAVI_FILEINFO);
    }
    std::copy(radii.begin(), radii.begin() + 3, m_radii.begin());
  }

  int Target::lookupNaifBodyCode() const {
    // Raises an older pending toolkit error first, so that it is not mistaken for a failure of
    // this lookup.
    NaifStatus::CheckErrors();
    SpiceInt code = 0;
    SpiceBoolean found = SPICEFALSE;
    bodn2c_c(m_name.toLatin1().constData(), &code, &found);
    if (!found) {
      throw IException(IException::IoError,
                       "Could not convert Target [" + m_name + "] to NAIF code", TAVI_FILEINFO);
    }
    NaifStatus::CheckErrors();
    return code;
  }

  void Target::setShapeEllipsoid() {
    // A second call while the ellipsoid stands in keeps the real shape aside.
    if (!m_savedShape) {
      m_savedShape = std::move(m_shape);
    }
    m_shape = std::make_unique<EllipsoidShape>(this);
  }

  void Target::restoreShape() {
    if (m_shape && m_shape->name() == "Ellipsoid" && m_savedShape) {
      // The move destroys the ellipsoid and empties the saved pointer, so a later
      // setShapeEllipsoid saves the real shape again.
      m_shape = std::move(m_savedShape);
    }
  }
}
