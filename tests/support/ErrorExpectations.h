#ifndef ErrorExpectations_h
#define ErrorExpectations_h

#include <gtest/gtest.h>

#include <QString>

#include "IException.h"

namespace Tavi {
  namespace Testing {
    /**
     * Runs the action, expects it to raise an IException of the given type
     * and compares the whole rendering without file and line, newest entry
     * first, one line per entry.
     */
    template <typename Action>
    void expectFailure(Action action, IException::ErrorType type, const QString &rendering) {
      try {
        action();
        ADD_FAILURE() << "no exception, expected: " << rendering.toStdString();
      }
      catch (IException &e) {
        EXPECT_EQ(e.errorType(), type);
        EXPECT_EQ(e.toString(false).toStdString(), rendering.toStdString());
      }
    }

    //! The one-line rendering, without file and line, of an error with this message.
    inline QString renderedError(IException::ErrorType type, QString message) {
      if (message.endsWith('.')) message.chop(1);
      return "**" + IException::errorTypeToString(type) + "** " + message + ".";
    }

    //! Runs the action and checks that it fails with exactly this one-entry error.
    template <typename Action>
    void expectError(Action action, IException::ErrorType type, const QString &message) {
      expectFailure(action, type, renderedError(type, message));
    }
  }
}

#endif
