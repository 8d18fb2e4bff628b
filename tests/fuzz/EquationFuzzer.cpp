// An equation text through both converters, and what converts evaluated:
// a cube equation over pairs of 3 x 2 x 2 cubes that hold every special
// pixel, every line of every band (a Real pair, and a pair of another pixel
// type chosen by the input's hash, so that every stored type's special
// values and scaling stand behind the calculator), and an equation over
// named variables with a pool that has some of the names, each as one value
// or a line. The text is also compiled as a cube program as it stands, as
// programs may hand one over. An output never holds NaN or an infinity,
// evaluating the same line again gives the same values while the first
// result is kept, and an infix text converted twice (by the same converter
// and by a new one) gives the same postfix.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QVector>

#include "CalculatorVariablePool.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "InlineCalculator.h"
#include "LineManager.h"
#include "InlineInfixToPostfix.h"
#include "PixelType.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  constexpr int Samples = 3;
  constexpr int Lines = 2;
  constexpr int Bands = 2;

  //! Two input cubes of one pixel type; the calculator reads them through a line at a time.
  using CubePair = std::vector<std::unique_ptr<Cube>>;
  std::vector<CubePair> theInputs;
  std::unique_ptr<Cube> theOutput;

  const PixelType StoredTypes[] = {UnsignedByte, SignedByte, UnsignedWord, SignedWord,
                                   UnsignedInteger, SignedInteger, Double};

  //! A cube of the scratch folder with the values in band, line, sample order, opened to read.
  std::unique_ptr<Cube> makeCube(const QString &name, const std::vector<double> &values,
                                 int samples, PixelType type = Real) {
    const QString path = FuzzEnvironment::scratchFolder() + "/" + name;
    const int lines = values.size() > size_t(samples) ? Lines : 1;
    const int bands = values.size() > size_t(samples * Lines) ? Bands : 1;
    {
      Cube cube;
      cube.setDimensions(samples, lines, bands);
      cube.setPixelType(type);
      // Integer types store the values through a base and multiplier that
      // keep -7 to 9 apart, so most values survive as more than a special pixel.
      if (type != Real && type != Double) {
        cube.setBaseMultiplier(type == UnsignedByte ? -8.0 : 0.0, 0.125);
      }
      cube.create(path);
      LineManager line(cube);
      size_t next = 0;
      for (int b = 1; b <= bands; b++) {
        for (int l = 1; l <= lines; l++) {
          line.SetLine(l, b);
          for (int s = 0; s < samples; s++) {
            line[s] = values[next++];
          }
          cube.write(line);
        }
      }
    }
    auto cube = std::make_unique<Cube>();
    cube->open(path, "r");
    return cube;
  }

  bool sameBits(const QVector<double> &a, const QVector<double> &b) {
    return a.size() == b.size() &&
           std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0;
  }

  void checkOutput(const QVector<double> &values, const char *what) {
    for (double v : values) {
      if (std::isnan(v) || std::isinf(v)) {
        FuzzEnvironment::fail(what, "an output holds NaN or an infinity");
      }
    }
  }

  //! Names known by their hash: most have one value or a line with special pixels.
  class FuzzPool : public CalculatorVariablePool {
    public:
      bool exists(const QString &variable) const override {
        return qHash(variable) % 7 != 0;
      }

      QVector<double> value(const QString &variable, const int &) const override {
        const unsigned int hash = qHash(variable);
        if (hash % 2 == 0) {
          return {double(hash % 19) - 9.0};
        }
        const QVector<double> values{Null, 2.5, double(hash % 5), His, Lrs, -0.0, Hrs};
        return values.mid(int(hash % 3), Samples);
      }
  };

  void runCubeProgram(const QString &program, CubePair &pair) {
    QVector<Cube *> inputs;
    for (auto &cube : pair) {
      inputs.append(cube.get());
    }
    CubeCalculator calculator;
    try {
      calculator.prepareCalculations(program, inputs, theOutput.get());
    }
    catch (IException &) {
      return;
    }
    std::vector<std::unique_ptr<LineManager>> managers;
    QVector<Buffer *> buffers;
    for (auto &cube : pair) {
      managers.push_back(std::make_unique<LineManager>(*cube));
      buffers.append(managers.back().get());
    }
    for (int band = 1; band <= Bands; band++) {
      for (int line = 1; line <= Lines; line++) {
        for (size_t i = 0; i < managers.size(); i++) {
          managers[i]->SetLine(line, band);
          pair[i]->read(*managers[i]);
        }
        try {
          const QVector<double> first = calculator.runCalculations(buffers, line, band);
          checkOutput(first, "cube equation");
          const QVector<double> again = calculator.runCalculations(buffers, line, band);
          if (!sameBits(first, again)) {
            FuzzEnvironment::fail("cube equation", "the same line evaluated twice differs");
          }
        }
        catch (IException &) {
        }
      }
    }
  }

  //! The postfix of a text, or empty when the converter refuses it.
  template <class Converter>
  QString converted(Converter &converter, const QString &text, bool &refused) {
    try {
      refused = false;
      return converter.convert(text);
    }
    catch (IException &) {
      refused = true;
      return QString();
    }
  }

  /**
   * Converts the text twice with one converter and once with a new one: a
   * converter keeps no state from one text to the next, so all three agree
   * on the postfix or on refusing it.
   */
  template <class Converter>
  QString convertedTwice(const QString &text, const char *what, bool &refused) {
    Converter converter;
    bool refusedAgain = false;
    bool refusedFresh = false;
    const QString first = converted(converter, text, refused);
    const QString again = converted(converter, text, refusedAgain);
    Converter fresh;
    const QString third = converted(fresh, text, refusedFresh);
    if (refused != refusedAgain || refused != refusedFresh || first != again ||
        first != third) {
      FuzzEnvironment::fail(what, "converted twice: \"" + first.toStdString() + "\" / \"" +
                                  again.toStdString() + "\" / \"" + third.toStdString() + "\"");
    }
    return first;
  }

  void runInline(const QString &equation) {
    InlineCalculator calculator;
    try {
      calculator.compile(equation);
    }
    catch (IException &) {
      return;
    }
    FuzzPool pool;
    try {
      const QVector<double> first = calculator.evaluate(&pool);
      checkOutput(first, "inline equation");
      const QVector<double> again = calculator.evaluate(&pool);
      if (!sameBits(first, again)) {
        FuzzEnvironment::fail("inline equation", "the same pool evaluated twice differs");
      }
    }
    catch (IException &) {
    }
    try {
      checkOutput(calculator.evaluate(), "inline equation without a pool");
    }
    catch (IException &) {
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  const std::vector<double> first{1, Null, Lrs, Lis, His, Hrs, 0, -2.5, 7, 1e30f, -0.0, 3};
  const std::vector<double> second{Hrs, 4, -1, Null, 0.5, 2, Lis, 9, 0, -7, His, 1};
  CubePair real;
  real.push_back(makeCube("f1.cub", first, Samples));
  real.push_back(makeCube("f2.cub", second, Samples));
  theInputs.push_back(std::move(real));
  for (PixelType type : StoredTypes) {
    const QString name = pixelTypeText(type);
    CubePair pair;
    pair.push_back(makeCube("f1-" + name + ".cub", first, Samples, type));
    pair.push_back(makeCube("f2-" + name + ".cub", second, Samples, type));
    theInputs.push_back(std::move(pair));
  }
  theOutput = makeCube("out.cub", {0, 0, 0}, Samples);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

  // The Real pair, and one other stored type the input's hash chooses.
  CubePair &stored = theInputs[1 + FuzzEnvironment::hashOf(data, size) % (theInputs.size() - 1)];
  bool refused = false;
  const QString postfix = convertedTwice<CubeInfixToPostfix>(text, "cube infix", refused);
  if (!refused) {
    runCubeProgram(postfix, theInputs[0]);
    runCubeProgram(postfix, stored);
  }
  runCubeProgram(text, theInputs[0]);
  runCubeProgram(text, stored);
  convertedTwice<InlineInfixToPostfix>(text, "inline infix", refused);
  runInline(text);
  return 0;
}
