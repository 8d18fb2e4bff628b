#include "PvlBlockReading.h"

#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace PvlBlockReading {

    void clearEndOfFile(std::istream &is) {
      if (is.eof() && !is.bad()) {
        is.clear();
      }
    }


    void returnTo(std::istream &is, std::istream::pos_type position) {
      clearEndOfFile(is);
      is.seekg(position, std::ios::beg);
    }


    QString joinedValues(const PvlKeyword &keyword) {
      QString joined;
      for (int i = 0; i < keyword.size(); i++) {
        if (i > 0) {
          joined += ", ";
        }
        joined += keyword[i];
      }
      return joined;
    }


    void takeNameAndComments(const PvlKeyword &opening, PvlContainer &block) {
      block.setName(opening[0]);
      for (int i = 0; i < opening.comments(); i++) {
        block.addComment(opening.comment(i));
      }
    }


    bool readNestedBlock(std::istream &is, std::istream::pos_type blockStart,
                         const PvlKeyword &keyword, PvlObject &parent) {
      if (keyword.isNamed("Group")) {
        returnTo(is, blockStart);
        PvlGroup newGroup;
        is >> newGroup;
        parent.addGroup(newGroup);
        return true;
      }
      if (keyword.isNamed("Object")) {
        returnTo(is, blockStart);
        PvlObject newObject;
        is >> newObject;
        parent.addObject(newObject);
        return true;
      }
      return false;
    }
  }
}
