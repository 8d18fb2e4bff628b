/*
 * Checks which line and sample ranges and increments SetSubArea refuses, with which message, and
 * in which order it tests them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ErrorExpectations.h"
#include "IException.h"
#include "SubArea.h"

using namespace Tavi;
using Tavi::Testing::expectError;

TEST(SubArea, InconsistentAreasAreRefusedInOrder) {
  struct Case {
    int sl, ss, el, es;
    double linc, sinc;
    QString message;
  };
  const std::vector<Case> cases = {
    {5, 1, 4, 0, 0.0, 0.0, "Invalid start/end line range [sl,el] specified for subarea"},
    {1, 3, 4, 2, 0.0, 0.0, "Invalid start/end sample range [ss,es] specified for subarea"},
    {1, 1, 4, 4, 0.0, -1.0, "Invalid line increment [linc] specified for subarea"},
    {1, 1, 4, 4, 1.0, -1.0, "Invalid sample increment [sinc] specified for subarea"},
  };
  for (const Case &c : cases) {
    SubArea area;
    expectError([&] { area.SetSubArea(10, 10, c.sl, c.ss, c.el, c.es, c.linc, c.sinc); },
                IException::ProgrammerError, c.message);
  }
  // A start equal to its end is a legal range of one line or sample.
  SubArea onePixel;
  EXPECT_NO_THROW(onePixel.SetSubArea(10, 10, 3, 4, 3, 4, 1.0, 1.0));
}
