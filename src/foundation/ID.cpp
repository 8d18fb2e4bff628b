/*
 * Cuts the run of "?" out of a pattern, keeps its position and length, and puts a zero-padded
 * number back at that place on each call of Next().
 */
#include "ID.h"

#include "IException.h"

namespace Tavi {
  ID::ID(const QString &pattern, int startNumber)
      : m_namebase(pattern), m_nextNumber(startNumber), m_numDigits(0), m_numStart(-1) {
    const int first = pattern.indexOf('?');
    if (first == -1) {
      throw IException(IException::UserError, "No replacement set in string [" + pattern + "]",
                       TAVI_FILEINFO);
    }
    const int last = pattern.lastIndexOf('?');
    const int length = last - first + 1;
    if (pattern.mid(first, length) != QString(length, '?')) {
      throw IException(IException::UserError,
                       "IString [" + pattern + "] contains more than one replacement set",
                       TAVI_FILEINFO);
    }
    m_numStart = first;
    m_numDigits = length;
    m_namebase.remove(first, length);
  }

  ID::~ID() {
  }

  QString ID::Next() {
    const QString number = QString::number(m_nextNumber);
    if (number.size() > m_numDigits) {
      throw IException(IException::UserError,
                       "Maximum number reached for string [" + patternWithRun() + "]",
                       TAVI_FILEINFO);
    }
    ++m_nextNumber;
    QString result = m_namebase;
    return result.insert(m_numStart, number.rightJustified(m_numDigits, '0'));
  }

  QString ID::patternWithRun() const {
    QString pattern = m_namebase;
    return pattern.insert(m_numStart, QString(m_numDigits, '?'));
  }
}
