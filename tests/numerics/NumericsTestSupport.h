#ifndef NumericsTestSupport_h
#define NumericsTestSupport_h

#include <functional>

#include <gtest/gtest.h>

#include <QString>

#include "IException.h"

namespace Tavi {
  namespace Testing {
    //! The one-line rendering, without file and line, of an error with this message.
    inline QString renderedError(IException::ErrorType type, QString message) {
      if (message.endsWith('.')) message.chop(1);
      return "**" + IException::errorTypeToString(type) + "** " + message + ".";
    }

    //! Runs the action and checks that it fails with exactly this type and text.
    inline void expectError(const std::function<void()> &action, IException::ErrorType type,
                            const QString &message) {
      try {
        action();
        ADD_FAILURE() << "no error raised; expected: " << message.toStdString();
      }
      catch (IException &e) {
        EXPECT_EQ(e.errorType(), type);
        EXPECT_EQ(e.toString(false).toStdString(), renderedError(type, message).toStdString());
      }
    }
  }
}

#endif
