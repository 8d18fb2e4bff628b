#ifndef PoolTaskError_h
#define PoolTaskError_h

#include <QException>

#include "IException.h"

namespace Tavi {
  /**
   * Carries an IException out of a task of the global thread pool. Qt's
   * futures keep only exceptions derived from QException; any other becomes
   * a bare QUnhandledException and its message is lost. A task catches its
   * IException and raises it inside this carrier; whoever waits for the
   * future catches the carrier and raises the IException again.
   */
  class PoolTaskError : public QException {
    public:
      explicit PoolTaskError(const IException &error);

      void raise() const override;
      PoolTaskError *clone() const override;

      const IException &error() const;

      //! Runs a task body, turning an IException into the carrier.
      template <typename Body>
      static auto carry(Body body) -> decltype(body()) {
        try {
          return body();
        }
        catch (IException &e) {
          throw PoolTaskError(e);
        }
      }

    private:
      IException m_error;
  };
}

#endif
