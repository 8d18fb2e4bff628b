#ifndef FailureText_h
#define FailureText_h

#include <QString>

#include "ErrorExpectations.h"
#include "IException.h"

namespace Tavi {
  namespace Testing {
    /**
     * The whole rendering, without file and line, of what the action raised,
     * or the given text when it raised nothing. Lets a table of cases hold the
     * expected failure, or its absence, as one text.
     */
    template <typename Action>
    QString failureOf(Action action, const QString &whenNothingRaised = "no failure") {
      try {
        action();
      }
      catch (IException &e) {
        return e.toString(false);
      }
      return whenNothingRaised;
    }

    //! The one-line rendering, without file and line, of a programmer error.
    inline QString programmerError(const QString &message) {
      return renderedError(IException::ProgrammerError, message);
    }
  }
}

#endif
