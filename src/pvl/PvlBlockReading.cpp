#include "PvlBlockReading.h"

#include "IException.h"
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


    namespace {
      /**
       * Reads a nested object in its place at the end of the parent's
       * objects, so that no level copies what it has read. It is read as a
       * new object would be, without a file name, and takes the parent's
       * file name once read, as an added object does; a failed read leaves
       * the parent without it.
       */
      void readObjectInto(std::istream &is, PvlObject &parent, int depth) {
        parent.addObject(PvlObject());
        PvlObject &nested = parent.object(parent.objects() - 1);
        nested.setFileName("");
        try {
          readObject(is, nested, depth);
        }
        catch (...) {
          parent.deleteObject(parent.objects() - 1);
          throw;
        }
        nested.setFileName(parent.fileName());
      }
    }


    bool readNestedBlock(std::istream &is, std::istream::pos_type blockStart,
                         const PvlKeyword &keyword, PvlObject &parent, int parentDepth) {
      if (keyword.isNamed("Group")) {
        returnTo(is, blockStart);
        PvlGroup newGroup;
        is >> newGroup;
        parent.addGroup(newGroup);
        return true;
      }
      if (keyword.isNamed("Object")) {
        returnTo(is, blockStart);
        if (parentDepth >= deepestObjectNesting) {
          throw IException(IException::UnclassifiedError,
                           "PVL Object [" + joinedValues(keyword) + "] is nested more than [" +
                           QString::number(deepestObjectNesting) + "] objects deep",
                           TAVI_FILEINFO);
        }
        readObjectInto(is, parent, parentDepth + 1);
        return true;
      }
      return false;
    }


    void readObject(std::istream &is, PvlObject &result, int depth) {
      PvlKeyword keyword;
      std::istream::pos_type beforeKeyword = is.tellg();
      is >> keyword;

      if (!keyword.isNamed("Object")) {
        returnTo(is, beforeKeyword);
        throw IException(IException::ProgrammerError,
                         "Expected PVL keyword named [Object], found keyword named [" +
                         keyword.name() + "]",
                         TAVI_FILEINFO);
      }

      if (keyword.size() != 1) {
        returnTo(is, beforeKeyword);
        throw IException(IException::UnclassifiedError,
                         "Expected a single value for PVL object name, found [(" +
                         joinedValues(keyword) + ")]",
                         TAVI_FILEINFO);
      }

      takeNameAndComments(keyword, result);

      beforeKeyword = is.tellg();
      is >> keyword;
      bool haveKeyword = true;

      while (haveKeyword && !keyword.isNamed("EndObject")) {
        if (keyword.isNamed("EndGroup")) {
          returnTo(is, beforeKeyword);
          throw IException(IException::UnclassifiedError,
                           "Unexpected [" + keyword.name() + "] in PVL Object [" +
                           result.name() + "]",
                           TAVI_FILEINFO);
        }

        if (!readNestedBlock(is, beforeKeyword, keyword, result, depth)) {
          result.addKeyword(keyword);
        }

        if (!is.good()) {
          // The input ended right after this item; the end is where reading
          // stopped, and a position cannot be told until the stream is cleared.
          clearEndOfFile(is);
          beforeKeyword = is.tellg();
          haveKeyword = false;
        }
        else {
          beforeKeyword = is.tellg();
          is >> keyword;
        }
      }

      if (!haveKeyword) {
        returnTo(is, beforeKeyword);
        throw IException(IException::UnclassifiedError,
                         "PVL Object [" + result.name() + "] EndObject not found before end of file",
                         TAVI_FILEINFO);
      }
    }
  }
}
