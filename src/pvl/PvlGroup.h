#ifndef PvlGroup_h
#define PvlGroup_h

#include <iosfwd>

#include "PvlContainer.h"

namespace Tavi {
  /**
   * A PVL group: a named container of keywords only, written between a
   * "Group" line and its end line. Groups do not nest; they sit in objects
   * or at the top level of a label.
   */
  class PvlGroup : public PvlContainer {
    public:
      PvlGroup();
      explicit PvlGroup(const QString &name);

      bool operator==(const PvlGroup &other) const;

      void validateGroup(PvlGroup &pvlGrp) const;
  };

  std::istream &operator>>(std::istream &is, PvlGroup &result);
  std::ostream &operator<<(std::ostream &os, PvlGroup &group);
}

#endif
