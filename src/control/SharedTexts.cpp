/*
 * Converts a message's bytes only on a miss; the lookup key is the whole byte string, past any
 * NUL.
 */
#include "SharedTexts.h"

#include "IString.h"

namespace Tavi {
  QString SharedTexts::text(const std::string &bytes) {
    const auto found = m_texts.find(bytes);
    if (found != m_texts.end()) {
      return found->second;
    }
    const QString made = fromEightBit(bytes.c_str());
    if (m_texts.size() < Capacity) {
      m_texts.emplace(bytes, made);
    }
    return made;
  }
}
