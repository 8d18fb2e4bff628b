/*
 * Collects rows of text from keyword values, list texts or vectors of numbers and gives them back
 * by row index. Text input is run through the label reader, while vectors skip parsing and are
 * stored element by element. Rows are independent of each other and may differ in length.
 */
#include "PvlSequence.h"

#include <sstream>

#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "Pvl.h"

namespace Tavi {

  PvlSequence &PvlSequence::operator=(PvlKeyword &key) {
    // Each value is parsed on its own, so a keyword with three values adds three rows.
    for (int i = 0; i < key.size(); i++) {
      *this += key[i];
    }
    return *this;
  }


  /**
   * Reads the text as the value of a PVL keyword, so every rule of the label
   * reader applies: quotes are removed, units dropped, a bare value makes a
   * row of one.
   */
  PvlSequence &PvlSequence::operator+=(const QString &array) {
    std::stringstream text;
    // Builds a one-keyword label: "(1.0, 2.0)" becomes "temp = (1.0, 2.0)" and yields a row of
    // two. The name must match the lookup below.
    text << "temp = " << toEightBit(array).constData();
    Pvl label;
    text >> label;
    const PvlKeyword &key = label.findKeyword("temp");

    std::vector<QString> row;
    for (int i = 0; i < key.size(); i++) {
      row.push_back(key[i]);
    }
    m_sequence.push_back(row);
    return *this;
  }


  PvlSequence &PvlSequence::operator+=(std::vector<QString> &array) {
    m_sequence.push_back(array);
    return *this;
  }


  PvlSequence &PvlSequence::operator+=(std::vector<int> &array) {
    std::vector<QString> row;
    for (int value : array) {
      row.push_back(toString(value));
    }
    // An empty array still adds a row, one with no elements.
    m_sequence.push_back(row);
    return *this;
  }


  PvlSequence &PvlSequence::operator+=(std::vector<double> &array) {
    std::vector<QString> row;
    for (double value : array) {
      row.push_back(toString(value, 14));
    }
    m_sequence.push_back(row);
    return *this;
  }


  int PvlSequence::Size() const {
    return static_cast<int>(m_sequence.size());
  }


  // The reference allows a row to be edited in place, but a later += may move the rows and
  // invalidate it.
  std::vector<QString> &PvlSequence::operator[](int index) {
    if (index < 0 || index >= Size()) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(index),
                       TAVI_FILEINFO);
    }
    return m_sequence[index];
  }


  const std::vector<QString> &PvlSequence::operator[](int index) const {
    return const_cast<PvlSequence *>(this)->operator[](index);
  }
}
