/*
 * Checks how NormModel passes angles, pixel value and results between its public CalcNrmAlbedo
 * forms and the protected NormalizeFunction overloads, and how NormModelFactory picks a model from
 * a definition. The first test builds a recording subclass directly and compares the inputs it
 * saw. The others go through the factory, so their fixture installs the plugins first, and the
 * echoing models return values that reveal which arguments arrived where.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AtmosModel.h"
#include "AtmosModelFactory.h"
#include "ErrorExpectations.h"
#include "TestModels.h"
#include "IException.h"
#include "NormModel.h"
#include "NormModelFactory.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryPlugins.h"
#include "QtPrinting.h"
#include "Pvl.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Radians = M_PI / 180.0;

  //! Records the inputs of its last call: the short form leaves the two further angles at -1.
  class RecordingNorm : public NormModel {
    public:
      using NormModel::NormModel;
      double inputs[6] = {};

    protected:
      // Both overloads end in the same recorder. The -1 fillers differ from the angles the tests
      // pass, so the recorded inputs tell which form was called.
      void NormalizeFunction(double phase, double incidence, double emission, double dn,
                             double &albedo, double &mult, double &base) override {
        NormalizeFunction(phase, incidence, emission, -1, -1, dn, albedo, mult, base);
      }
      void NormalizeFunction(double phase, double incidence, double emission,
                             double demincidence, double dememission, double dn, double &albedo,
                             double &mult, double &base) override {
        const double given[6] = {phase, incidence, emission, demincidence, dememission, dn};
        std::copy(given, given + 6, inputs);
        // Three different constants let the caller notice if two of the output references were
        // swapped on the way.
        albedo = 1.5;
        mult = 2.5;
        base = 3.5;
      }
  };

  // SetUp runs before each TEST_F, so every factory test finds the plugins installed even when run
  // alone.
  class NormModelPlugins : public ::testing::Test {
    protected:
      void SetUp() override {
        installPhotometryPlugins();
      }
  };
}

TEST(NormModel, ForwardsBothFormsInTheirOrder) {
  Pvl pvl = photometricDefinition("Name = Flat", "Name = Quiet", "Name = Recording");
  FunctionModel photo(pvl, [](double, double, double) { return 1.0; });
  TestAtmosphere atmos(pvl, photo);

  RecordingNorm without(pvl, photo);
  EXPECT_EQ(&photo, without.GetPhotoModel());
  EXPECT_EQ(nullptr, without.GetAtmosModel());
  EXPECT_EQ(1.0, without.GetNormWavelength());
  // A directly built model does not take its name from the definition, which says Recording here.
  // The wavelength is likewise 1 without being given.
  EXPECT_EQ("Unknown", without.AlgorithmName());

  double albedo = 0, mult = 0, base = 0;
  without.CalcNrmAlbedo(10, 20, 30, 40, albedo, mult, base);
  // The pixel value 40 is the fourth argument of the short form but is recorded last, after the
  // two fillers.
  EXPECT_EQ((std::vector<double>{10, 20, 30, -1, -1, 40}),
            std::vector<double>(without.inputs, without.inputs + 6));
  EXPECT_EQ(1.5, albedo);
  EXPECT_EQ(2.5, mult);
  EXPECT_EQ(3.5, base);
  without.CalcNrmAlbedo(1, 2, 3, 4, 5, 6, albedo, mult, base);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}),
            std::vector<double>(without.inputs, without.inputs + 6));

  RecordingNorm with(pvl, photo, atmos);
  EXPECT_EQ(&atmos, with.GetAtmosModel());
  with.SetNormWavelength(0.75);
  EXPECT_EQ(0.75, with.GetNormWavelength());
}

TEST_F(NormModelPlugins, FactoryFormsCallTheirRoutines) {
  // NormName and Name are both given and differ, and NormName must win, so Echo is made. The later
  // definition has only Name, which is then used.
  Pvl pvl = photometricDefinition("Name = Minnaert\nK = 0.6", "Name = SingleScatter",
                                  "NormName = Echo\nName = AtmosEcho");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  // The model keeps the address of the photometric model, so photo is declared first and outlives
  // it.
  std::unique_ptr<NormModel> echo(NormModelFactory::Create(pvl, *photo));
  EXPECT_EQ("Echo", echo->AlgorithmName());
  EXPECT_EQ(photo.get(), echo->GetPhotoModel());
  EXPECT_EQ(nullptr, echo->GetAtmosModel());

  double albedo, mult, base;
  echo->CalcNrmAlbedo(12, 34, 56, 78, albedo, mult, base);
  // The albedo is the Minnaert value at the given incidence and emission, with exponents K = 0.6
  // and K - 1 = -0.4.
  EXPECT_DOUBLE_EQ(std::pow(std::cos(34 * Radians), 0.6) * std::pow(std::cos(56 * Radians), -0.4),
                   albedo);
  // The multiplier packs the angles as decimal digit pairs: 12, 34 and 56 give 123456. The long
  // form appends 21 and 43, giving 1234562143, so a swapped or dropped angle shows up at once.
  EXPECT_EQ(123456.0, mult);
  EXPECT_EQ(78.0, base);
  echo->CalcNrmAlbedo(12, 34, 56, 21, 43, 78, albedo, mult, base);
  // In the long form the albedo must follow the two further angles, 21 and 43, instead of 34 and
  // 56.
  EXPECT_DOUBLE_EQ(std::pow(std::cos(21 * Radians), 0.6) * std::pow(std::cos(43 * Radians), -0.4),
                   albedo);
  EXPECT_EQ(1234562143.0, mult);
  EXPECT_EQ(78.0, base);

  Pvl withAtmosphere = photometricDefinition("Name = Lambert", "Name = SingleScatter",
                                             "Name = AtmosEcho");
  std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(withAtmosphere, *photo));
  std::unique_ptr<NormModel> atmosEcho(NormModelFactory::Create(withAtmosphere, *photo, *atmos));
  EXPECT_EQ("AtmosEcho", atmosEcho->AlgorithmName());
  EXPECT_EQ(atmos.get(), atmosEcho->GetAtmosModel());
}

TEST_F(NormModelPlugins, FactoryFailures) {
  // The algorithm group exists but holds neither name keyword, so both factory forms must blame
  // the definition with a UserError.
  Pvl pvl = photometricDefinition("Name = Lambert", "Name = SingleScatter", "Wavelength = 1");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(pvl, *photo));
  const QString missing = "Keyword [Name] or keyword [NormName] must exist in [Group = Algorithm]";
  expectError([&] { NormModelFactory::Create(pvl, *photo); }, IException::UserError, missing);
  expectError([&] { NormModelFactory::Create(pvl, *photo, *atmos); }, IException::UserError,
              missing);

  // Here the plugin is found but yields no model, which counts as a ProgrammerError. The message
  // quotes the chosen name, whether it came from Name or NormName.
  Pvl nothing = photometricDefinition("Name = Lambert", "", "Name = Nothing");
  expectError([&] { NormModelFactory::Create(nothing, *photo); }, IException::ProgrammerError,
              "The plugin for normalization model [Nothing] made no model");
  Pvl atmosNothing = photometricDefinition("Name = Lambert", "", "NormName = AtmosNothing");
  expectError([&] { NormModelFactory::Create(atmosNothing, *photo, *atmos); },
              IException::ProgrammerError,
              "The plugin for normalization model [AtmosNothing] made no model");
  Pvl noLibrary = photometricDefinition("Name = Lambert", "", "Name = NoSuchLibrary");
  // Only the exception type is checked for a plugin that cannot be loaded, not its message.
  EXPECT_THROW(NormModelFactory::Create(noLibrary, *photo), IException);
  // With just the photometric part given, the lookup of the normalization object itself fails,
  // before any name is read.
  Pvl noObject = photometricDefinition("Name = Lambert");
  expectError([&] { NormModelFactory::Create(noObject, *photo); }, IException::UnclassifiedError,
              "Unable to find PVL object [NormalizationModel]");
}
