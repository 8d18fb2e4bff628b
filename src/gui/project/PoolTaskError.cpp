/*
 * Qt stores the carrier through clone() and rethrows it through raise(), so both keep its full
 * type.
 */
#include "PoolTaskError.h"

namespace Tavi {
  PoolTaskError::PoolTaskError(const IException &error) : m_error(error) {}

  void PoolTaskError::raise() const {
    throw *this;
  }

  PoolTaskError *PoolTaskError::clone() const {
    return new PoolTaskError(*this);
  }

  const IException &PoolTaskError::error() const {
    return m_error;
  }
}
