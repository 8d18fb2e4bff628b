/*
 * Checks that building a LoCameraFiducialMap fits an affine transform to the fiducials of an
 * Instrument group and publishes it, with its inverse, as INS keywords in the NAIF kernel pool.
 * The group is generated from the affine in fiducialX and fiducialY, so the fitted coefficients
 * can be compared with known terms. The map object itself is never queried: results are read back
 * from the pool under the instrument code, which is why the codes differ from case to case. Groups
 * with one list emptied, shortened, garbled or removed have to end in a user error.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

#include "ErrorExpectations.h"
#include "IException.h"
#include "LoCameraFiducialMap.h"
#include "NaifToolkit.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Fiducial focal-plane positions (mm) of their image positions, an affine of known terms.
  double fiducialX(double sample, double line) { return 0.02 * sample - 0.001 * line + 5.0; }
  double fiducialY(double sample, double line) { return 0.0005 * sample + 0.019 * line - 7.0; }

  struct Fiducial {
    double sample;
    double line;
  };

  // Three points off one line would fix the three terms of an axis. Eight leave the fit
  // overdetermined, and since they obey the affine it still has to return its terms.
  const std::vector<Fiducial> Fiducials = {{100, 120},   {4000, 130},  {8000, 90},
                                           {120, 5000},  {7900, 5100}, {110, 9900},
                                           {4100, 9950}, {7950, 9800}};

  PvlKeyword keyword(const QString &name, const QStringList &values) {
    PvlKeyword k(name);
    for (const QString &v : values) {
      k.addValue(v);
    }
    return k;
  }

  //! The Instrument group of the fiducials, with the values of one keyword replaced as given.
  PvlGroup instrument(const QString &changed = QString(), const QStringList &values = {}) {
    QStringList samples, lines, xs, ys;
    for (const Fiducial &f : Fiducials) {
      samples << QString::number(f.sample);
      lines << QString::number(f.line);
      // Seventeen significant digits carry a double through text unchanged, so the label adds no
      // rounding to the fit. The default six are enough for the samples and lines, whole numbers
      // of at most four digits.
      xs << QString::number(fiducialX(f.sample, f.line), 'g', 17);
      ys << QString::number(fiducialY(f.sample, f.line), 'g', 17);
    }
    const QStringList names = {"FiducialSamples", "FiducialLines", "FiducialXCoordinates",
                               "FiducialYCoordinates"};
    const QStringList *lists[] = {&samples, &lines, &xs, &ys};
    PvlGroup group("Instrument");
    for (int i = 0; i < 4; i++) {
      // The default for changed is a null string, which matches none of the four names and keeps
      // the generated lists.
      group += keyword(names[i], names[i] == changed ? values : *lists[i]);
    }
    return group;
  }

  // The sign of the code is part of the keyword: -85001 gives INS-85001_TRANSX and 85003 gives
  // INS85003_TRANSX. A missing keyword fails the test but does not stop it, and zeros are
  // returned.
  std::vector<double> pool(int code, const char *suffix) {
    const QByteArray name = ("INS" + QString::number(code) + suffix).toLatin1();
    std::vector<double> values(3, 0.0);
    SpiceInt count = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(name.constData(), 0, 3, &count, values.data(), &found);
    EXPECT_TRUE(found) << name.constData();
    EXPECT_EQ(3, count) << name.constData();
    return values;
  }

  // The constant comes first: {5.0, 0.02, -0.001} at (100, 120) gives 5 + 2 - 0.12 = 6.88.
  double apply(const std::vector<double> &trans, double first, double second) {
    return trans[0] + trans[1] * first + trans[2] * second;
  }

  // Taking the group by value gives the constructor a copy it may modify, while the table of cases
  // stays const.
  void expectUserFailure(PvlGroup group, const QString &message) {
    try {
      LoCameraFiducialMap map(group, -85001);
      ADD_FAILURE() << "no error, expected: " << message.toStdString();
    }
    catch (IException &e) {
      EXPECT_EQ(IException::UserError, e.errorType());
      const QString newest = e.toString(false).split('\n').first();
      EXPECT_EQ(renderedError(IException::UserError, message).toStdString(),
                newest.toStdString());
    }
  }
}

TEST(LoCameraFiducialMap, PublishesTheFittedTransformWithTheInstrumentsXSign) {
  const struct {
    int code;
    // Factor on the three x terms, y being unaffected: with -1 the expected _TRANSX is {-5.0,
    // -0.02, 0.001}.
    double xSign;
  } cases[] = {{-85001, 1.0}, {-85002, -1.0}, {85003, 1.0}, {85004, -1.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    PvlGroup group = instrument();
    LoCameraFiducialMap map(group, c.code);
    const std::vector<double> transX = pool(c.code, "_TRANSX");
    const std::vector<double> transY = pool(c.code, "_TRANSY");
    const std::vector<double> expectedX = {5.0, 0.02, -0.001};
    const std::vector<double> expectedY = {-7.0, 0.0005, 0.019};
    for (int i = 0; i < 3; i++) {
      // Terms above 1 get a proportionally wider tolerance, 5e-9 for 5.0; smaller and negative
      // ones get 1e-9.
      EXPECT_NEAR(c.xSign * expectedX[i], transX[i], 1e-9 * std::max(1.0, expectedX[i]));
      EXPECT_NEAR(expectedY[i], transY[i], 1e-9 * std::max(1.0, expectedY[i]));
    }
    // The inverse takes the published, sign-turned x back to the fiducial.
    const std::vector<double> transS = pool(c.code, "_ITRANSS");
    const std::vector<double> transL = pool(c.code, "_ITRANSL");
    for (const Fiducial &f : Fiducials) {
      const double x = apply(transX, f.sample, f.line);
      const double y = apply(transY, f.sample, f.line);
      EXPECT_NEAR(c.xSign * fiducialX(f.sample, f.line), x, 1e-9);
      EXPECT_NEAR(fiducialY(f.sample, f.line), y, 1e-9);
      // Pixels need a looser bound than millimetres: a pixel is about 0.02 mm, so 1e-9 mm is
      // already 5e-8 pixel.
      EXPECT_NEAR(f.sample, apply(transS, x, y), 1e-6);
      EXPECT_NEAR(f.line, apply(transL, x, y), 1e-6);
    }
  }
}

TEST(LoCameraFiducialMap, LabelsWithoutUsableFiducialsAreRefused) {
  const QString unreadable =
      "Unable to read fiducial mapping from cube labels - Input cube must be processed in Tavi "
      "2 through platemend and converted to Tavi 3 with pds2tavi";
  // An empty sample list has a message of its own; a short list, a non-numeric value and a missing
  // keyword share the other.
  const struct {
    const char *name;
    PvlGroup group;
    QString message;
  } cases[] = {
      {"no fiducials", instrument("FiducialSamples", {}), "Unable to create fiducial map."},
      {"fewer lines than samples", instrument("FiducialLines", {"1", "2", "3"}), unreadable},
      {"a value that is no number", instrument("FiducialYCoordinates",
                                               {"1", "2", "3", "4", "x", "6", "7", "8"}),
       unreadable},
      {"no x coordinates", [] {
         PvlGroup group = instrument();
         // The helper can replace values but not leave a keyword out, so it is deleted afterwards.
         group.deleteKeyword("FiducialXCoordinates");
         return group;
       }(),
       unreadable},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectUserFailure(c.group, c.message);
  }
}
