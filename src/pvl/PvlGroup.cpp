/*
 * Reads and writes one group block and compares groups by name. Reading takes keywords one by one
 * from the stream, first the "Group" line, then the contents up to the end keyword, and remembers
 * the position before each so that a failure can go back to it. Writing puts out the name line,
 * the contents two columns deeper and the end line, spelled by the format that the write scope
 * supplies.
 */
#include "PvlGroup.h"

#include <istream>
#include <ostream>

#include "IException.h"
#include "IString.h"
#include "PvlBlockReading.h"
#include "PvlFormat.h"
#include "PvlWriteScope.h"

namespace Tavi {

  PvlGroup::PvlGroup() : PvlContainer("Group", "") {
  }


  PvlGroup::PvlGroup(const QString &name) : PvlContainer("Group", name) {
  }


  bool PvlGroup::operator==(const PvlGroup &other) const {
    // Only the names count, not the keywords inside, and they are compared loosely: "My_Group"
    // equals "mygroup".
    return PvlKeyword::stringEqual(name(), other.name());
  }


  //! Checks a label group against this template group; an empty group fails.
  void PvlGroup::validateGroup(PvlGroup &pvlGrp) const {
    if (pvlGrp.keywords() == 0) {
      throw IException(IException::UserError,
                       "Group \"" + pvlGrp.name() + "\" has no Keywords\n", TAVI_FILEINFO);
    }
    validateAllKeywords(pvlGrp);
  }


  /**
   * Reads one group, from its "Group" keyword to its end keyword. A keyword
   * read at the very end of the input is not added: a group must be closed.
   */
  std::istream &operator>>(std::istream &is, PvlGroup &result) {
    using namespace PvlBlockReading;
    PvlKeyword keyword;
    std::istream::pos_type beforeKeyword = is.tellg();
    is >> keyword;

    if (!keyword.isNamed("Group")) {
      returnTo(is, beforeKeyword);
      throw IException(IException::UnclassifiedError,
                       "Expected PVL keyword named [Group], found keyword named [" +
                       keyword.name() + "] when reading PVL",
                       TAVI_FILEINFO);
    }

    // Both "Group" without a value and "Group = (a, b)" are refused.
    if (keyword.size() != 1) {
      returnTo(is, beforeKeyword);
      throw IException(IException::UnclassifiedError,
                       "Expected a single value for group name, found [(" +
                       joinedValues(keyword) + ")] when reading PVL",
                       TAVI_FILEINFO);
    }

    takeNameAndComments(keyword, result);

    beforeKeyword = is.tellg();
    is >> keyword;

    // Names match without regard to case and underscores, so "End_Group" and the PDS form
    // "END_GROUP = NAME" both close the group; the value is not looked at.
    while (is.good() && !keyword.isNamed("EndGroup")) {
      // Groups do not nest, and an "EndObject" here means that this group was never closed.
      if (keyword.isNamed("Group") || keyword.isNamed("Object") || keyword.isNamed("EndObject")) {
        returnTo(is, beforeKeyword);
        throw IException(IException::UnclassifiedError,
                         "Unexpected [" + keyword.name() + "] in Group [" + result.name() +
                         "] when reading PVL",
                         TAVI_FILEINFO);
      }
      result.addKeyword(keyword);
      beforeKeyword = is.tellg();
      is >> keyword;
    }

    // The keyword is tested, not the stream, so an end keyword on the last line without a line
    // break still closes the group.
    if (!keyword.isNamed("EndGroup")) {
      if (is.eof() && !is.bad()) {
        // The flags must be cleared first, since seekg does nothing on a stream marked as failed.
        is.clear();
        is.unget();
      }
      is.seekg(beforeKeyword, std::ios::beg);
      throw IException(IException::UnclassifiedError,
                       "Group [" + result.name() +
                       "] EndGroup not found before end of file when reading PVL",
                       TAVI_FILEINFO);
    }

    return is;
  }
  //! Writes the group block: its "Group" line, its keywords and its end line.
  std::ostream &operator<<(std::ostream &os, PvlGroup &group) {
    PvlWriteScope scope(group);
    PvlFormat &format = scope.format();
    const std::string eol = format.formatEOL().toStdString();

    const PvlContainer *formatTemplate = group.formatTemplate();
    if (formatTemplate) {
      for (int i = 0; i < formatTemplate->comments(); i++) {
        PvlKeyword::writeSpaces(os, group.indent());
        os << toEightBit(formatTemplate->comment(i)).constData() << eol;
      }
    }

    os << group.nameKeyword() << eol;

    // At indent 4 the keywords stand at 6; the indent is put back before the end line, which then
    // lines up with the "Group" line.
    group.setIndent(group.indent() + 2);
    if (group.keywords() > 0) {
      // The cast selects the container's operator; without it this operator would call itself
      // without end. An empty group skips this, so no blank line appears.
      os << static_cast<PvlContainer &>(group) << eol;
    }
    group.setIndent(group.indent() - 2);

    PvlKeyword::writeSpaces(os, group.indent());
    // No line end follows the end line; that is left to the caller.
    os << toEightBit(format.formatEnd("End_Group", group.nameKeyword())).constData();
    return os;
  }
}
