/*
 * Checks the tweaking constants, weights, names and stream form of the four maximum likelihood
 * models against literal numbers. One table of defaults drives the first test, and the later ones
 * build objects with round constants such as 2.0 so that the expected weights can be worked out by
 * hand. Refused input goes through expectError, which is given the error type and the message. A
 * model code outside the four is tried as well, both in memory and read from a stream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include "ErrorExpectations.h"
#include "IException.h"
#include "MaximumLikelihoodWFunctions.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using W = MaximumLikelihoodWFunctions;

  // One row of expected defaults: the values an object must hold when it is built from the model
  // alone.
  struct ModelCase {
    W::Model model;
    double constant;
    double quantile;
    QString name;
    QString cutoff;
  };

  // The cutoff is text. Welsch gives 1.5 times its constant, 1.5 * 2.9846 = 4.4769, Chen gives the
  // constant itself, and the two Huber forms have no cutoff.
  const ModelCase Models[] = {
      {W::Huber, 1.345, 0.5, "Huber", "N/A"},
      {W::HuberModified, 1.2107, 0.4, "HuberModified", "N/A"},
      {W::Welsch, 2.9846, 0.7, "Welsch", "4.4769"},
      {W::Chen, 1.0, 0.98, "Chen", "1.0"},
  };
}

TEST(MaximumLikelihoodWFunctions, EachModelHasItsDefaultsQuantileNameAndCutoff) {
  EXPECT_EQ(W::Huber, W().model());
  EXPECT_EQ(1.345, W().tweakingConstant());
  for (const ModelCase &c : Models) {
    SCOPED_TRACE(c.name.toStdString());
    const W function(c.model);
    EXPECT_EQ(c.constant, function.tweakingConstant());
    EXPECT_EQ(c.quantile, function.tweakingConstantQuantile());
    EXPECT_EQ(c.name, W::modelToString(c.model));
    EXPECT_EQ(c.cutoff, function.weightedResidualCutoff());

    // 0.5 is the default of none of the models, so a constant left over from before setModel would
    // show, for Chen too.
    W changed(W::Chen, 0.5);
    changed.setModel(c.model);
    EXPECT_EQ(c.constant, changed.tweakingConstant());
    changed.setTweakingConstant(2.0);
    changed.setTweakingConstantDefault();
    EXPECT_EQ(c.constant, changed.tweakingConstant());
  }
  // The cutoff follows the constant in use and not the default: 1.5 * 2.5 = 3.75.
  EXPECT_EQ("3.75", W(W::Welsch, 2.5).weightedResidualCutoff());
  EXPECT_EQ("0.5", W(W::Chen, 0.5).weightedResidualCutoff());
}

TEST(MaximumLikelihoodWFunctions, TheFourWeightsAtTheirEdges) {
  const W huber(W::Huber, 2.0);
  EXPECT_EQ(1.0, huber.weightScaler(1.999));
  EXPECT_EQ(1.0, huber.weightScaler(-2.0 + 1e-12));
  // Huber weighs 1 up to and including the constant, then constant / |x|: 2 / 4 = 0.5 at -4.
  EXPECT_EQ(1.0, huber.weightScaler(2.0));
  EXPECT_EQ(0.5, huber.weightScaler(-4.0));

  const W modified(W::HuberModified, 2.0);
  EXPECT_EQ(1.0, modified.weightScaler(0.0));
  EXPECT_DOUBLE_EQ(2.0 * std::sin(0.5) / 1.0, modified.weightScaler(1.0));
  EXPECT_DOUBLE_EQ(2.0 * std::sin(-0.5) / -1.0, modified.weightScaler(-1.0));
  // The sine form c * sin(x / c) / x ends at c * pi / 2. There the sine is 1, so it meets the
  // outer form c / |x| without a jump; at -5 the outer form gives 2 / 5 = 0.4.
  const double edge = 2.0 * 1.5707963267948966;
  EXPECT_EQ(2.0 / edge, modified.weightScaler(edge));
  EXPECT_EQ(0.4, modified.weightScaler(-5.0));

  const W welsch(W::Welsch, 2.0);
  EXPECT_EQ(1.0, welsch.weightScaler(0.0));
  // The weight is exp(-(x / c)^2), and (-2 / 2)^2 = 1.
  EXPECT_DOUBLE_EQ(std::exp(-1.0), welsch.weightScaler(-2.0));

  const W chen(W::Chen, 2.0);
  // Chen's weight is 6 * (c^2 - x^2)^2 inside the constant and 0 from it outward. At x = 1 that is
  // 6 * (4 - 1)^2 = 54, so this weight is not scaled to 1 at the centre.
  EXPECT_EQ(6.0 * 16.0, chen.weightScaler(0.0));
  EXPECT_EQ(6.0 * 9.0, chen.weightScaler(1.0));
  EXPECT_EQ(0.0, chen.weightScaler(2.0));
  EXPECT_EQ(0.0, chen.weightScaler(-2.5));
  EXPECT_EQ(0.0, chen.sqrtWeightScaler(2.5));
  EXPECT_EQ(std::sqrt(54.0), chen.sqrtWeightScaler(-1.0));
  EXPECT_EQ(0.5, huber.sqrtWeightScaler(8.0));

  // Each public function is the same as the model's weight.
  EXPECT_EQ(huber.weightScaler(3.0), chen.huber(3.0));
  // These calls go to an object of another model. They agree because each object here has the
  // constant 2.0, which the called function takes from its own object.
  EXPECT_EQ(welsch.weightScaler(0.7), chen.welsch(0.7));
  EXPECT_EQ(modified.weightScaler(0.7), chen.huberModified(0.7));
  EXPECT_EQ(chen.weightScaler(0.7), huber.chen(0.7));
}

TEST(MaximumLikelihoodWFunctions, ConstantsMustBePositive) {
  const QString message = "Maximum likelihood estimation tweaking constants must be > 0.0";
  W function(W::Welsch, 2.0);
  // NaN compares false with everything, so a check written as "bad <= 0" would let it in. After
  // each refusal the old constant must still be there.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    expectError([&] { function.setTweakingConstant(bad); }, IException::ProgrammerError, message);
    EXPECT_EQ(2.0, function.tweakingConstant());
  }
  expectError([] { W(W::Huber, 0.0); }, IException::ProgrammerError, message);
  // The model is changed before the constant is refused.
  expectError([&] { function.setModel(W::Chen, -3.0); }, IException::ProgrammerError, message);
  EXPECT_EQ(W::Chen, function.model());
  EXPECT_EQ(2.0, function.tweakingConstant());
}

TEST(MaximumLikelihoodWFunctions, NamesConvertBothWays) {
  const std::pair<QString, W::Model> names[] = {
      {"HUBER", W::Huber},           {"huber", W::Huber},
      {"huber_modified", W::HuberModified}, {"HuberModified", W::HuberModified},
      {"HUBERMODIFIED", W::HuberModified},  {"Welsch", W::Welsch},
      {"cHeN", W::Chen},
  };
  // Case does not matter, and the modified Huber name is taken with or without its underscore.
  for (const auto &[name, model] : names) {
    EXPECT_EQ(model, W::stringToModel(name)) << name.toStdString();
  }
  expectError([] { W::stringToModel("Tukey"); }, IException::ProgrammerError,
              "Unknown maximum likelihood model name Tukey.");
  expectError([] { W::modelToString(W::Model(7)); }, IException::ProgrammerError,
              "Unknown estimation model enum [7].");
}

TEST(MaximumLikelihoodWFunctions, AModelOutsideTheFourWeighsOne) {
  // Building with an unknown code raises no error: it falls back to constant 1.0 and quantile 0.5,
  // and the error comes only when the cutoff is asked for.
  W function(W::Model(9));
  EXPECT_EQ(1.0, function.tweakingConstant());
  EXPECT_EQ(0.5, function.tweakingConstantQuantile());
  EXPECT_EQ(1.0, function.weightScaler(100.0));
  EXPECT_EQ(1.0, function.sqrtWeightScaler(100.0));
  expectError([&] { function.weightedResidualCutoff(); }, IException::ProgrammerError,
              "Estimation model has not been set.");
}

TEST(MaximumLikelihoodWFunctions, TheStreamFormIsAnInt32ModelAndADouble) {
  QByteArray bytes;
  {
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << W(W::Welsch, 2.5);
    stream << W::Chen;
  }
  // Welsch is stored as 2 and Chen as 3, so the enum values are part of the stored format and
  // renumbering them would change the meaning of saved data.
  QByteArray expected = QByteArray::fromHex("00000002");
  double value = 2.5;
  quint64 bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  // Takes the most significant byte first, as the stream's default big-endian order does. For 2.5
  // the bytes are 40 04 followed by six zero bytes.
  for (int shift = 56; shift >= 0; shift -= 8) {
    expected += char((bits >> shift) & 0xff);
  }
  expected += QByteArray::fromHex("00000003");
  EXPECT_EQ(expected.toHex(), bytes.toHex());

  QDataStream stream(bytes);
  stream.setVersion(QDataStream::Qt_5_15);
  W back;
  W::Model model = W::Huber;
  stream >> back >> model;
  EXPECT_EQ(QDataStream::Ok, stream.status());
  EXPECT_EQ(W::Welsch, back.model());
  EXPECT_EQ(2.5, back.tweakingConstant());
  EXPECT_EQ(W::Chen, model);

  // Reading checks nothing: a model code outside the four and a constant of 0 stay.
  QByteArray odd;
  {
    QDataStream out(&odd, QIODevice::WriteOnly);
    out << qint32(11) << 0.0;
  }
  QDataStream in(odd);
  in >> back;
  EXPECT_EQ(11, int(back.model()));
  EXPECT_EQ(0.0, back.tweakingConstant());
}
