#ifndef NumericsTestSupport_h
#define NumericsTestSupport_h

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
  }
}

#endif
