/*
 * Checks the rules for accepting a control measure at two levels: the results object that gathers
 * failures and words them, and the validator that reads its limits from a Pvl definition and fills
 * such results. The early tests need no image, since they look at texts, logged options and
 * refused definitions. The later ones share a fixture that writes a small cube whose DN values
 * tell the sample and line they came from, so a wrong rounding shows up as a wrong number. Most
 * expectations compare whole texts, which pins the wording, the number format and the order of the
 * entries together.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "../matching/ChipCubes.h"
#include "ControlMeasure.h"
#include "ControlNetValidMeasure.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "MeasureValidationResults.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Testing::expectError;
using Option = MeasureValidationResults::Option;

namespace {
  // Turns a QString into a std::string, so that it compares by content with the literals below and
  // prints readably when an expectation fails.
  std::string text(const QString &value) {
    return value.toStdString();
  }

  // Values go in as text, just as a definition holds them, so entries such as "NaN" or "-3" pass
  // through the validator's own conversion to numbers.
  Pvl definition(std::initializer_list<std::pair<const char *, const char *>> keywords) {
    PvlGroup group("ValidMeasure");
    for (const auto &keyword : keywords) {
      group += PvlKeyword(keyword.first, keyword.second);
    }
    Pvl pvl;
    pvl.addGroup(group);
    return pvl;
  }

  //! "Name = value" for every keyword of a group, one per line.
  std::string keywords(const PvlGroup &group) {
    // Just the first value of each keyword is read. The keywords are joined in the group's order,
    // so a comparison with this text fails on a changed order as well as on a changed value.
    std::string out;
    for (int i = 0; i < group.keywords(); i++) {
      out += text(group[i].name()) + " = " + text(group[i][0]) + "\n";
    }
    return out;
  }
}

TEST(MeasureValidationResults, RecordsFailuresInOrderWithTheirTexts) {
  MeasureValidationResults results;
  EXPECT_TRUE(results.isValid());
  EXPECT_EQ(text(results.toString()), "succeeded");
  // Walks the enumerators as consecutive numbers, from the first option to the last; an option
  // added outside these two ends would not be visited.
  for (int option = MeasureValidationResults::EmissionAngle;
       option <= MeasureValidationResults::PixelShift; option++) {
    EXPECT_TRUE(results.getValidStatus(Option(option)));
  }
  EXPECT_EQ(text(results.toString("SN", "P1")),
            "Control Measure with Serial Number SN in Control Point P1 succeeded");
  EXPECT_EQ(text(results.toString("1.5", "2", "SN", "P1")),
            "Control Measure with position (1.5, 2) of Serial Number SN in Control Point P1 "
            "succeeded");

  // A failure comes in two forms: a measured value with the two ends of its range, or a tolerance
  // with the word saying on which side of it the value fell.
  results.addFailure(MeasureValidationResults::EmissionAngle, 140.5, 0, 135);
  results.addFailure(MeasureValidationResults::SampleShift, 2, "greater");
  // A second failure of the same option adds a line of its own instead of replacing the first, and
  // DBL_MAX shows that huge tolerances are written with an exponent.
  results.addFailure(MeasureValidationResults::SampleShift, DBL_MAX, "less");
  EXPECT_FALSE(results.isValid());
  EXPECT_FALSE(results.getValidStatus(MeasureValidationResults::EmissionAngle));
  EXPECT_FALSE(results.getValidStatus(MeasureValidationResults::SampleShift));
  EXPECT_TRUE(results.getValidStatus(MeasureValidationResults::IncidenceAngle));
  const std::string expected =
      "failed: \n  Emission Angle 140.5 is outside range [0, 135]"
      "\n  Sample Shift is greater than tolerance 2"
      "\n  Sample Shift is less than tolerance 1.79769e+308";
  EXPECT_EQ(text(results.toString()), expected);
  EXPECT_EQ(text(results.toString("SN", "P1")),
            "Control Measure with Serial Number SN in Control Point P1 " + expected);

  // A copy is independent of the original.
  MeasureValidationResults copy = results;
  // Numbers are written with six significant digits: 0.000012345678 becomes 1.23457e-05 and
  // 1234567 becomes 1.23457e+06. Only the end of the text is compared, because the copy also
  // carries the three failures recorded before it was made.
  copy.addFailure(MeasureValidationResults::DNValue, 0.000012345678, 0.25, 1234567);
  EXPECT_TRUE(results.getValidStatus(MeasureValidationResults::DNValue));
  EXPECT_TRUE(copy.toString().endsWith("\n  DN Value 1.23457e-05 is outside range [0.25, "
                                        "1.23457e+06]"));
}

TEST(MeasureValidationResults, DisplayNamesOfEveryOption) {
  // The position in this array is the option's numeric value, so the names must stay in the order
  // of the enumerators.
  const char *names[] = {"Emission Angle",   "Incidence Angle",   "DN Value",
                         "Resolution",       "Pixels From Edge",  "Meters From Edge",
                         "Sample Residual",  "Line Residual",     "Residual Magnitude",
                         "Sample Shift",     "Line Shift",        "Pixel Shift"};
  for (int option = 0; option < 12; option++) {
    // Fresh results for each option keep the text down to a single failure.
    MeasureValidationResults results;
    results.addFailure(Option(option), 1, "greater");
    EXPECT_EQ(text(results.toString()),
              std::string("failed: \n  ") + names[option] + " is greater than tolerance 1");
  }
}

TEST(ControlNetValidMeasure, WithoutDefinitionEverythingIsValidAndAllOptionsAreListed) {
  Pvl noGroup;
  // A Pvl lacking the ValidMeasure group and a null Pvl pointer must both lead to the same
  // defaults, so one loop checks the two validators.
  ControlNetValidMeasure fromEmpty(noGroup);
  ControlNetValidMeasure fromNull(nullptr);
  for (ControlNetValidMeasure *validator : {&fromEmpty, &fromNull}) {
    EXPECT_FALSE(validator->CameraRequired());
    EXPECT_FALSE(validator->DnValidation());
    EXPECT_FALSE(validator->EdgeValidation());
    EXPECT_EQ(validator->GetLogPvl().groups(), 0);
    EXPECT_EQ(text(validator->StatisticsGroup().name()), "Statistics");
    // NA stands for a limit that is not set, while the angles have real defaults of 0 to 135.
    // Every option is listed even when none was given.
    EXPECT_EQ(keywords(validator->StdOptionsGroup()),
              "MinDN = NA\nMaxDN = NA\nMinEmission = 0.0\nMaxEmission = 135.0\n"
              "MinIncidence = 0.0\nMaxIncidence = 135.0\nMinResolution = 0.0\n"
              "MaxResolution = NA\nPixelsFromEdge = 0\nMetersFromEdge = 0.0\n"
              "SampleResidual = NA\nLineResidual = NA\nResidualMagnitude = NA\n"
              "SampleShift = NA\nLineShift = NA\nPixelShift = NA\n");
    // No cube is read and no camera made: a null cube is never touched.
    ControlMeasure measure;
    // With a DN or edge check switched on, a Null position fails, so a valid result here shows
    // that both checks are skipped.
    measure.SetCoordinate(Null, Null);
    EXPECT_TRUE(validator->ValidStandardOptions(&measure, nullptr).isValid());
    EXPECT_TRUE(validator->ValidStandardOptions(5.5, 7.5, nullptr).isValid());
  }
}

TEST(ControlNetValidMeasure, LogsTheOptionsOfADefinition) {
  // Covers the edges of what is accepted: a minimum equal to its maximum, an angle of exactly 135
  // and a tolerance of 0. The negative edge distance is accepted too, but switches the edge check
  // off and is logged as 0.
  Pvl pvl = definition({{"MinDN", "10"},
                        {"MinEmission", "135"},
                        {"MaxEmission", "135"},
                        {"MaxResolution", "250.5"},
                        {"PixelsFromEdge", "-3"},
                        {"SampleShift", "0"}});
  ControlNetValidMeasure validator(pvl);
  EXPECT_TRUE(validator.CameraRequired());
  EXPECT_TRUE(validator.DnValidation());
  EXPECT_FALSE(validator.EdgeValidation());
  EXPECT_EQ(keywords(validator.StdOptionsGroup()),
            "MinDN = 10.0\nMaxDN = NA\nMinEmission = 135.0\nMaxEmission = 135.0\n"
            "MinIncidence = 0.0\nMaxIncidence = 135.0\nMinResolution = 0.0\n"
            "MaxResolution = 250.5\nPixelsFromEdge = 0\n"
            "SampleResidual = NA\nLineResidual = NA\nResidualMagnitude = NA\n"
            "SampleShift = 0.0\nLineShift = NA\nPixelShift = NA\n");
  ASSERT_EQ(validator.GetLogPvl().groups(), 1);
  EXPECT_EQ(keywords(validator.GetLogPvl().findGroup("StandardOptions")),
            keywords(validator.StdOptionsGroup()));

  // A distance of 0 does switch the edge check on, unlike -3 above. Both are logged as 0, so
  // EdgeValidation() is what tells them apart.
  Pvl edges = definition({{"PixelsFromEdge", "0"}});
  EXPECT_TRUE(ControlNetValidMeasure(edges).EdgeValidation());

  // A distance from the edge that is not a number asks for no check, as a
  // negative one does.
  Pvl noDistance = definition({{"MetersFromEdge", "NaN"}});
  ControlNetValidMeasure withoutDistance(noDistance);
  EXPECT_FALSE(withoutDistance.EdgeValidation());
  EXPECT_EQ(text(withoutDistance.StdOptionsGroup()["MetersFromEdge"][0]), "0.0");
}

TEST(ControlNetValidMeasure, RefusesInvalidDefinitions) {
  // An initializer_list does not own its elements. They live as long as the array below because
  // its cases are brace-initialised in place; a Case copied to outlive that array would point at
  // dead elements.
  struct Case {
    std::initializer_list<std::pair<const char *, const char *>> keywords;
    const char *message;
  };
  // Where two rules are broken at once, the case also fixes which is reported: a MinResolution of
  // 20 with a MaxResolution of -1 gives the message about the sign, not the one about the order.
  const Case cases[] = {
      {{{"MinDN", "5"}, {"MaxDN", "4"}}, "MinDN must be less than MaxDN"},
      {{{"MinEmission", "-1"}}, "Invalid Min Emission Angle, Valid Range is [0-135]"},
      {{{"MaxEmission", "135.5"}}, "Invalid Max Emission Angle, Valid Range is [0-135]"},
      {{{"MinEmission", "20"}, {"MaxEmission", "10"}},
       "Min EmissionAngle must be less than Max EmissionAngle"},
      {{{"MinIncidence", "136"}}, "Invalid Min Incidence Angle, Valid Range is [0-135]"},
      {{{"MaxIncidence", "-0.5"}}, "Invalid Max Incidence Angle, Valid Range is [0-135]"},
      {{{"MinIncidence", "90"}, {"MaxIncidence", "80"}},
       "Min IncidenceAngle must be less than Max IncidenceAngle"},
      {{{"MinResolution", "20"}, {"MaxResolution", "-1"}},
       "Invalid Resolution value(s), Resolution must be greater than zero"},
      {{{"MinResolution", "20"}, {"MaxResolution", "10"}},
       "MinResolution must be less than MaxResolution"},
      {{{"SampleResidual", "-1"}}, "Invalid Sample Residual, must be greater than zero"},
      {{{"LineResidual", "-1"}}, "Invalid Line Residual, must be greater than zero"},
      {{{"ResidualMagnitude", "-1"}},
       "Invalid Residual Magnitude Tolerance, must be greater than zero"},
      {{{"LineResidual", "1"}, {"ResidualMagnitude", "1"}},
       "Cannot have both Sample/Line Residuals and Residual Magnitude.\n"
       "Choose either Sample/Line Residual or Residual Magnitude"},
      {{{"SampleShift", "-1"}},
       "Invalid Sample Shift tolerance: must be greater than or equal to zero"},
      {{{"LineShift", "-1"}}, "Invalid Line Shift tolerance: must be greater than or equal to zero"},
      {{{"PixelShift", "-1"}},
       "Invalid Pixel Shift tolerance: must be greater than or equal to zero"},
      {{{"SampleShift", "1"}, {"PixelShift", "1"}},
       "Cannot have both Sample/Line Shift and Pixel Shift tolerances.\n"
       "Choose either Sample/Line Shift or Pixel Shift to validate on"},
      // A limit that is not a number orders with nothing, so every value
      // would lie within it.
      {{{"MinDN", "NaN"}}, "MinDN must be less than MaxDN"},
      {{{"MinDN", "5"}, {"MaxDN", "nan"}}, "MinDN must be less than MaxDN"},
      {{{"MinEmission", "NaN"}}, "Invalid Min Emission Angle, Valid Range is [0-135]"},
      {{{"MaxIncidence", "NaN"}}, "Invalid Max Incidence Angle, Valid Range is [0-135]"},
      {{{"MaxResolution", "NaN"}},
       "Invalid Resolution value(s), Resolution must be greater than zero"},
      {{{"SampleResidual", "NaN"}}, "Invalid Sample Residual, must be greater than zero"},
      {{{"ResidualMagnitude", "NaN"}},
       "Invalid Residual Magnitude Tolerance, must be greater than zero"},
      {{{"LineShift", "NaN"}},
       "Invalid Line Shift tolerance: must be greater than or equal to zero"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    Pvl pvl = definition(c.keywords);
    try {
      ControlNetValidMeasure validator(pvl);
      // Reached only when the constructor does not throw. ADD_FAILURE records the failure without
      // leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
      // The message is looked for as a part of the error's text, which may hold more around it.
      EXPECT_TRUE(e.toString(false).contains(c.message)) << text(e.toString(false));
    }
  }
}

// Each test gets its own folder and a newly written cube, opened for reading only.
class ValidMeasureCube : public ::testing::Test {
  protected:
    void SetUp() override {
      // DN = sample + 100 * line on a 100 x 50 image.
      const QString path = Testing::writeCube(
          m_folder.path() + "/dn.cub", 100, 50, [](int s, int l) { return s + 100.0 * l; });
      m_cube.open(path, "r");
    }

    // Declared before the cube so that it is destroyed after it: members go in reverse order, and
    // the cube's file lies in this folder.
    Testing::TemporaryFolder m_folder;
    Cube m_cube;
};

TEST_F(ValidMeasureCube, ChecksDnAndEdgesRoundingAndTruncatingThePosition) {
  Pvl pvl = definition({{"MinDN", "311"}, {"MaxDN", "311"}, {"PixelsFromEdge", "2"}});
  ControlNetValidMeasure validator(pvl);

  // Sample 10.7 reads the DN of sample 11, but is sample 10 for the edges.
  EXPECT_TRUE(validator.ValidStandardOptions(10.7, 3.2, &m_cube).isValid());
  EXPECT_EQ(validator.DnValue(), 311);
  // Sample 10.2 rounds down to 10, giving 10 + 300 = 310, one below the range.
  MeasureValidationResults dn = validator.ValidStandardOptions(10.2, 3.2, &m_cube);
  EXPECT_EQ(text(dn.toString()), "failed: \n  DN Value 310 is outside range [311, 311]");

  // Samples 3 to 98 and lines 3 to 48 lie two whole pixels within the edges.
  for (auto position : {std::pair<double, double>{2.9, 25}, {98.9 + 0.5, 25}, {50, 2},
                        {50, 49}}) {
    // Truncation puts 2.9 at sample 2, one pixel from sample 1, and 99.4 at sample 99, one pixel
    // from sample 100. The DN fails at these positions too, which is why only the end of the text
    // is compared.
    MeasureValidationResults edge =
        validator.ValidStandardOptions(position.first, position.second, &m_cube);
    EXPECT_FALSE(edge.getValidStatus(MeasureValidationResults::PixelsFromEdge));
    EXPECT_TRUE(edge.toString().endsWith("\n  Pixels From Edge is less than tolerance 2"));
  }
  // 98.9 and 48.9 truncate to 98 and 48, exactly two from the last sample and line, which is
  // enough. Only the edge status is asked for, since the DN here is not 311.
  for (auto position : {std::pair<double, double>{3, 3}, {98.9, 48.9}}) {
    EXPECT_TRUE(validator.ValidStandardOptions(position.first, position.second, &m_cube)
                    .getValidStatus(MeasureValidationResults::PixelsFromEdge));
  }
}

TEST_F(ValidMeasureCube, SpecialPixelsAndPositionsWithoutAPixelFail) {
  Pvl pvl = definition({{"MinDN", "0"}, {"PixelsFromEdge", "0"}});
  ControlNetValidMeasure validator(pvl);
  EXPECT_TRUE(validator.ValidStandardOptions(1, 1, &m_cube).isValid());

  // Only the sample is bad, and that alone must fail both checks. None of the last three values
  // can be converted to an int with a defined result in C++.
  for (double bad : {Null, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e300}) {
    MeasureValidationResults results = validator.ValidStandardOptions(bad, 5, &m_cube);
    EXPECT_FALSE(results.getValidStatus(MeasureValidationResults::DNValue));
    EXPECT_FALSE(results.getValidStatus(MeasureValidationResults::PixelsFromEdge));
    // The DN of 101 read by the valid call before the loop must not linger after a position
    // without a pixel.
    EXPECT_EQ(validator.DnValue(), Null);
  }
  // A version-1 measure that was never measured has no position.
  ControlMeasure unmeasured;
  unmeasured.SetCoordinate(Null, Null);
  EXPECT_FALSE(validator.ValidStandardOptions(&unmeasured, &m_cube).isValid());
  EXPECT_FALSE(validator.ValidDnValue(Null));
  EXPECT_FALSE(validator.ValidDnValue(Lrs));
}

TEST_F(ValidMeasureCube, ToleranceChecksAndTheMeasuredValuesLog) {
  Pvl pvl = definition({{"SampleResidual", "1"}, {"LineResidual", "2"}, {"LineShift", "0.5"}});
  ControlNetValidMeasure validator(pvl);

  ControlMeasure measure;
  // The shifts are taken between this a priori position and the coordinate: 10.25 against 10 gives
  // 0.25 in sample, and 9 against 10 gives 1 in line.
  measure.SetAprioriSample(10);
  measure.SetAprioriLine(10);
  measure.SetCoordinate(10.25, 9);
  // Residuals are compared by magnitude: -1 counts as 1, which equals its tolerance and passes,
  // while 2.5 exceeds 2 and fails.
  measure.SetResidual(-1, 2.5);

  PvlGroup log("Values");
  MeasureValidationResults results = validator.ValidStandardOptions(&measure, &m_cube, &log);
  EXPECT_EQ(text(results.toString()),
            "failed: \n  Line Residual is greater than tolerance 2"
            "\n  Line Shift is greater than tolerance 0.5");
  // All six values are logged, including those without a tolerance. The combined ones are root
  // sums of squares: sqrt(1 + 6.25) = 2.6926 for the residual and sqrt(0.0625 + 1) = 1.0308 for
  // the shift.
  EXPECT_EQ(keywords(log),
            "SampleResidual = 1.0\nLineResidual = 2.5\nResidualMagnitude = 2.6925824035673\n"
            "SampleShift = 0.25\nLineShift = 1.0\nPixelShift = 1.0307764064044\n");

  // Null residuals and shifts pass with measured values of 0; the log collects a second set.
  ControlMeasure fresh;
  fresh.SetCoordinate(10, 10);
  EXPECT_TRUE(validator.ValidStandardOptions(&fresh, &m_cube, &log).isValid());
  // The log still holds the six keywords of the first measure, so index 6 is the first of the
  // second set, its SampleResidual.
  EXPECT_EQ(log.keywords(), 12);
  EXPECT_EQ(text(log[6][0]), "0.0");
}

TEST_F(ValidMeasureCube, CameraFailuresKeepTheirTwoTexts) {
  Pvl angles = definition({{"MaxEmission", "90"}});
  ControlNetValidMeasure withCamera(angles);
  // An emission limit needs a camera, which cannot be made for the plain cube of the fixture. The
  // call sits in a lambda so that its exception is raised inside expectError.
  expectError([&] { withCamera.ValidStandardOptions(5, 5, &m_cube); }, IException::UserError,
              "Cannot Create Camera for Image:" + m_cube.fileName());
  // The caller's camera form makes none: without one the angles are tested as 0.
  EXPECT_TRUE(withCamera.ValidStandardOptions(5, 5, nullptr, &m_cube, nullptr, nullptr)
                  .isValid());

  // A distance in meters needs a camera as well, but its failure is worded differently, with the
  // file name in brackets, so the two texts are checked separately.
  Pvl meters = definition({{"MetersFromEdge", "10"}});
  ControlNetValidMeasure edges(meters);
  expectError([&] { edges.ValidStandardOptions(5, 5, &m_cube); }, IException::UserError,
              "Cannot Create Camera for Image [" + m_cube.fileName() + "]");
}
