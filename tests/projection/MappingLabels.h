#ifndef MappingLabels_h
#define MappingLabels_h

#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace Testing {
    //! Keywords to set in a Mapping group; a null value removes the keyword.
    using KeywordChanges = std::vector<std::pair<QString, QString>>;

    inline void change(PvlGroup &mapping, const KeywordChanges &changes) {
      for (const auto &keyword : changes) {
        if (keyword.second.isNull()) {
          if (mapping.hasKeyword(keyword.first)) {
            mapping.deleteKeyword(keyword.first);
          }
        }
        else {
          mapping.addKeyword(PvlKeyword(keyword.first, keyword.second), PvlContainer::Replace);
        }
      }
    }

    //! A map template's label: its Mapping group at the top.
    inline Pvl labelOf(const PvlGroup &mapping) {
      Pvl label;
      label.addGroup(mapping);
      return label;
    }

    /**
     * A triaxial Mapping group on Mars's ellipsoid, planetocentric, positive
     * east, 360 domain, ground range 10 to 50 north and 100 to 160 east.
     */
    inline PvlGroup triaxialMapping(const QString &projection, const KeywordChanges &changes = {}) {
      PvlGroup mapping("Mapping");
      change(mapping, {{"ProjectionName", projection},
                       {"EquatorialRadius", "3396190.0"},
                       {"PolarRadius", "3376200.0"},
                       {"LatitudeType", "Planetocentric"},
                       {"LongitudeDirection", "PositiveEast"},
                       {"LongitudeDomain", "360"},
                       {"MinimumLatitude", "10.0"},
                       {"MaximumLatitude", "50.0"},
                       {"MinimumLongitude", "100.0"},
                       {"MaximumLongitude", "160.0"}});
      change(mapping, changes);
      return mapping;
    }

    //! A ring-plane Mapping group, counterclockwise, 360 domain, with a ring range.
    inline PvlGroup ringMapping(const QString &projection, const KeywordChanges &changes = {}) {
      PvlGroup mapping("Mapping");
      change(mapping, {{"ProjectionName", projection},
                       {"TargetName", "Saturn"},
                       {"RingLongitudeDirection", "CounterClockwise"},
                       {"RingLongitudeDomain", "360"},
                       {"MinimumRingRadius", "70000000.0"},
                       {"MaximumRingRadius", "140000000.0"},
                       {"MinimumRingLongitude", "20.0"},
                       {"MaximumRingLongitude", "110.0"}});
      change(mapping, changes);
      return mapping;
    }

    //! What a new map cube gets: its projection, its size and its completed Mapping group.
    struct NewCube {
      std::unique_ptr<Projection> projection;
      int samples = 0;
      int lines = 0;
      PvlGroup mapping;
    };

    inline std::unique_ptr<Projection> create(const PvlGroup &mapping, bool allowDefaults = false) {
      Pvl label = labelOf(mapping);
      return ProjectionFactory::Create(label, allowDefaults);
    }

    //! The projection as the kind a test knows it to be.
    template <typename Kind>
    std::unique_ptr<Kind> createAs(const PvlGroup &mapping, bool allowDefaults = false) {
      std::unique_ptr<Projection> made = create(mapping, allowDefaults);
      Kind *kind = dynamic_cast<Kind *>(made.get());
      if (!kind) {
        throw std::logic_error("the projection is not of the expected kind");
      }
      made.release();
      return std::unique_ptr<Kind>(kind);
    }
  }
}

#endif
