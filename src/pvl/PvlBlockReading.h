#ifndef PvlBlockReading_h
#define PvlBlockReading_h

#include <istream>

#include <QString>

namespace Tavi {
  class PvlContainer;
  class PvlKeyword;
  class PvlObject;

  /**
   * What the readers of labels, objects and groups share. They read a
   * keyword ahead and, when it opens a nested block or is wrong, put the
   * stream back to where it began, so that the next reader sees the keyword
   * and the comments before it.
   */
  namespace PvlBlockReading {
    //! Lets a stream that has run into its end tell and seek positions again.
    void clearEndOfFile(std::istream &is);

    //! Seeks back to a keyword's start, first clearing a stream that ran into its end.
    void returnTo(std::istream &is, std::istream::pos_type position);

    //! The keyword's values joined by ", ", as the read errors show them.
    QString joinedValues(const PvlKeyword &keyword);

    //! Names the block after the keyword that opened it and keeps that keyword's comments.
    void takeNameAndComments(const PvlKeyword &opening, PvlContainer &block);

    /**
     * The deepest nesting of objects that is read, the root of a label not
     * counted. Labels nest a few objects deep; the bound keeps reading,
     * copying, writing and releasing any label that was read within the
     * machine stack.
     */
    const int deepestObjectNesting = 256;

    /**
     * When the keyword read from blockStart opens a group or an object,
     * reads that whole block from its start into the parent, which lies
     * parentDepth objects deep, and answers true; answers false, reading
     * nothing, for any other keyword.
     */
    bool readNestedBlock(std::istream &is, std::istream::pos_type blockStart,
                         const PvlKeyword &keyword, PvlObject &parent, int parentDepth);

    //! Reads one object, from its "Object" keyword to its end, that lies depth objects deep.
    void readObject(std::istream &is, PvlObject &result, int depth);
  }
}

#endif
