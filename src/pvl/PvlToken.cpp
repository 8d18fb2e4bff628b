/*
 * Stores one key with an ordered list of values, and checks the index before a value is read.
 */
#include "PvlToken.h"

#include "IException.h"
#include "Message.h"

namespace Tavi {

  PvlToken::PvlToken() {
  }


  PvlToken::PvlToken(const QString &key) : m_key(key) {
  }


  void PvlToken::setKey(const QString &key) {
    m_key = key;
  }


  QString PvlToken::key() const {
    return m_key;
  }


  QString PvlToken::keyUpper() const {
    // Converts a copy, so the key keeps the letter case it was written in.
    return m_key.toUpper();
  }


  void PvlToken::addValue(const QString &value) {
    m_value.push_back(value);
  }


  void PvlToken::valueClear() {
    m_value.clear();
  }


  int PvlToken::valueSize() const {
    return static_cast<int>(m_value.size());
  }


  QString PvlToken::value(int index) const {
    // The index defaults to 0, so on a token without values a plain value() throws; ask
    // valueSize() first.
    checkIndex(index);
    return m_value[index];
  }


  QString PvlToken::valueUpper(int index) const {
    checkIndex(index);
    return m_value[index].toUpper();
  }


  void PvlToken::checkIndex(int index) const {
    if (index < 0 || index >= valueSize()) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(index),
                       TAVI_FILEINFO);
    }
  }
}
