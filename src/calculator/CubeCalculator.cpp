/*
 * Turns a postfix equation into a program and replays it for each output line. prepareCalculations
 * walks the tokens and fills three lists: the steps, the methods to call and the operands to push.
 * runCalculations walks the steps with one cursor into each of the other two, so their order must
 * agree. Functions of a whole cube, such as cubemax or ina, pull the cube operand just compiled
 * back off the program and put their own operand in its place. Preparation has to succeed before a
 * line is run.
 */
#include "CubeCalculator.h"

#include <limits>

#include <QStringList>

#include "Buffer.h"
#include "Camera.h"
#include "CameraBuffers.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Tavi {
  namespace {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    IException failure(const QString &message, const char *file, int line) {
      return IException(IException::UnclassifiedError, message, file, line);
    }

    struct OperationToken {
      const char *token;
      void (Calculator::*method)();
    };

    // The operations that compile to a single call, in the order they are tested.
    const OperationToken singleCalls[] = {
        {"+", &Calculator::Add},
        {"-", &Calculator::Subtract},
        {"*", &Calculator::Multiply},
        {"/", &Calculator::Divide},
        {"%", &Calculator::Modulus},
        {"^", &Calculator::Exponent},
        {"--", &Calculator::Negative},
        {"neg", &Calculator::Negative},
        {"<<", &Calculator::LeftShift},
        {">>", &Calculator::RightShift},
        {"linemax", &Calculator::MaximumLine},
        {"max", &Calculator::MaximumPixel},
        {"linemin", &Calculator::MinimumLine},
        {"min", &Calculator::MinimumPixel},
        {"abs", &Calculator::AbsoluteValue},
        {"sqrt", &Calculator::SquareRoot},
        {"log", &Calculator::Log},
        {"ln", &Calculator::Log},
        {"log10", &Calculator::Log10},
        {"sin", &Calculator::Sine},
        {"cos", &Calculator::Cosine},
        {"tan", &Calculator::Tangent},
        {"sec", &Calculator::Secant},
        {"csc", &Calculator::Cosecant},
        {"cot", &Calculator::Cotangent},
        {"asin", &Calculator::Arcsine},
        {"acos", &Calculator::Arccosine},
        {"atan", &Calculator::Arctangent},
        {"atan2", &Calculator::Arctangent2},
        {"sinh", &Calculator::SineH},
        {"cosh", &Calculator::CosineH},
        {"tanh", &Calculator::TangentH},
        {"<", &Calculator::LessThan},
        {">", &Calculator::GreaterThan},
        {"<=", &Calculator::LessThanOrEqual},
        {">=", &Calculator::GreaterThanOrEqual},
        {"==", &Calculator::Equal},
        {"!=", &Calculator::NotEqual}};

    // The type stored for a token selects the buffer twice: pushCameraQuantity enables it and
    // cameraQuantity reads it, so a new entry needs a case in both switches.
    struct CameraToken {
      const char *token;
      DataValue::DataType type;
    };

    const CameraToken perPixelCameraFunctions[] = {
        {"ina", DataValue::InaData},   {"ema", DataValue::EmaData},
        {"pha", DataValue::PhaData},   {"inal", DataValue::InalData},
        {"emal", DataValue::EmalData}, {"phal", DataValue::PhalData},
        {"lat", DataValue::LatData},   {"lon", DataValue::LonData},
        {"res", DataValue::ResData},   {"radius", DataValue::RadiusData}};

    const char *const noCalculations =
        "This function must not contain calculations, only input cubes may be specified.";
    const char *const noConstants =
        "This function must not contain constants, only input cubes may be specified.";
    const char *const noCamera =
        "This function requires a camera and the input cube does not have one. You may need to "
        "run attachnav";
  }

  CubeCalculator::CubeCalculator() : m_outputSamples(0) {
  }

  // Defined here because the header only declares Statistics and CameraBuffers, and unique_ptr
  // needs the complete types to delete them.
  CubeCalculator::~CubeCalculator() = default;

  // Empties the stack and the compiled program together. Statistics and camera buffers are
  // deleted, while cameras are only forgotten because the cubes own them.
  void CubeCalculator::Clear() {
    Calculator::Clear();
    m_calculations.clear();
    m_methods.clear();
    m_dataDefinitions.clear();
    m_cubeStats.clear();
    m_cubeCameras.clear();
    m_cameraBuffers.clear();
  }

  // Each CallNextMethod step has exactly one entry in m_methods, in the same order, just as each
  // PushNextData step has one in m_dataDefinitions; runCalculations relies on both pairings.
  void CubeCalculator::addMethodCall(void (Calculator::*method)()) {
    m_calculations.push_back(CallNextMethod);
    m_methods.push_back(method);
  }

  void CubeCalculator::pushData(const DataValue &value) {
    m_calculations.push_back(PushNextData);
    m_dataDefinitions.push_back(value);
  }

  // The double parameter matters: DataValue(type, int) would store the number as a cube index and
  // leave the constant 0.
  void CubeCalculator::pushConstant(double value) {
    pushData(DataValue(DataValue::Constant, value));
  }

  // Throws at the first token it cannot compile and leaves the steps before it in place, so
  // prepare again before running lines. As an example, "f1 2 *" compiles to push, push, call
  // Multiply.
  void CubeCalculator::prepareCalculations(QString equation, QVector<Cube *> &inputCubes,
                                           Cube *outputCube) {
    Clear();
    m_outputSamples = outputCube->sampleCount();
    m_sampleNumbers.resize(m_outputSamples);
    for (int i = 0; i < m_outputSamples; i++) {
      m_sampleNumbers[i] = i + 1;
    }

    // Splitting at every blank gives the tokens of taking them off one by
    // one, empty ones where blanks are doubled, in one pass over the text.
    const QStringList tokens = equation.split(' ');
    for (const QString &token : tokens) {
      // Two blanks in "f1  f2" give "f1", an empty token and "f2"; skipping the empty one also
      // keeps token[0] valid.
      if (token.isEmpty()) {
        continue;
      }
      const QChar first = token[0];
      // A leading minus does not start a number: "-5" falls through to compileOperator and is
      // rejected, while "5 neg" works.
      if (first.isDigit() || first == '.') {
        pushConstant(IString(token).ToDouble());
      }
      else if (first == 'f') {
        // Every token starting with f that gets this far is read as a file, so an operator with
        // such a name would not be reached.
        const int fileNumber = IString(token.mid(1)).ToInteger();
        // With two input cubes, f1 and f2 give 0 and 1, while f0 gives -1 and f3 gives 2, and both
        // of these throw. Subtracting in long long cannot overflow even for the smallest int.
        const long long index = (long long)(fileNumber) - 1;
        if (index < 0 || index >= inputCubes.size()) {
          throw failure("Invalid file number [" + token.mid(1) + "]", TAVI_FILEINFO);
        }
        pushData(DataValue(DataValue::CubeData, int(index)));
      }
      else if (token == "band") {
        pushData(DataValue(DataValue::Band));
      }
      else if (token == "line") {
        pushData(DataValue(DataValue::Line));
      }
      else if (token == "sample") {
        pushData(DataValue(DataValue::Sample));
      }
      else if (!compileOperator(token, inputCubes)) {
        throw failure("Unidentified operator [" + token + "]", TAVI_FILEINFO);
      }
    }
  }

  bool CubeCalculator::compileOperator(const QString &token, QVector<Cube *> &inputCubes) {
    for (const OperationToken &operation : singleCalls) {
      if (token == operation.token) {
        addMethodCall(operation.method);
        return true;
      }
    }
    if (token == "pi") {
      pushConstant(3.141592653589793);
      return true;
    }
    if (token == "e") {
      pushConstant(2.718281828459045);
      return true;
    }
    // The factor is pushed on top of the value and multiplied in: "180 rads" gives about 3.14159.
    // The last step is then a call, so a cube function cannot follow directly.
    if (token == "rads") {
      pushConstant(0.017453292519943295);
      addMethodCall(&Calculator::Multiply);
      return true;
    }
    if (token == "degs") {
      pushConstant(57.29577951308232);
      addMethodCall(&Calculator::Multiply);
      return true;
    }
    if (token == "cubemax" || token == "cubemin" || token == "cubeavg" || token == "cubestd") {
      // The cube push is taken off and a constant takes its place: "f2 cubemax" ends as one push
      // of a number, and f2 is not read line by line for it.
      const int index = lastPushToCubeStats(inputCubes);
      const Statistics &stats = *m_cubeStats[size_t(index)];
      const double value = token == "cubemax"   ? stats.Maximum()
                           : token == "cubemin" ? stats.Minimum()
                           : token == "cubeavg" ? stats.Average()
                                                : stats.StandardDeviation();
      // A statistic the cube does not have (no valid pixel, or one only for
      // the deviation) is Null, and goes into the arithmetic as Null pixels do.
      pushConstant(IsNullPixel(value) ? NaN : value);
      return true;
    }
    if (token == "phac" || token == "inac" || token == "emac") {
      pushCenterAngle(token, inputCubes);
      return true;
    }
    for (const CameraToken &quantity : perPixelCameraFunctions) {
      if (token == quantity.token) {
        pushCameraQuantity(quantity.type, inputCubes);
        return true;
      }
    }
    return false;
  }

  // A last step must exist, must be a push and must push a cube: "f1 f2 + cubemax" fails the
  // second check, "5 cubemax" the third. A PushNextData step guarantees that m_dataDefinitions is
  // not empty. On success both lists lose their last entry, so the cursors of runCalculations stay
  // in step.
  int CubeCalculator::takeLastCubeOperand(const char *noOperandMessage) {
    if (m_calculations.empty()) {
      throw failure(noOperandMessage, TAVI_FILEINFO);
    }
    if (m_calculations.back() != PushNextData) {
      throw failure(noCalculations, TAVI_FILEINFO);
    }
    m_calculations.pop_back();
    if (m_dataDefinitions.back().type() != DataValue::CubeData) {
      throw failure(noConstants, TAVI_FILEINFO);
    }
    const int index = m_dataDefinitions.back().cubeIndex();
    m_dataDefinitions.pop_back();
    return index;
  }

  // The list is indexed by cube, with null for cubes not asked for yet: f3 alone gives size 3 with
  // two null entries. A cube is gathered once per preparation, so "f1 cubemax f1 cubemin" gathers
  // once.
  int CubeCalculator::lastPushToCubeStats(QVector<Cube *> &inputCubes) {
    const int index = takeLastCubeOperand("Not sure which file to get statistics from");
    if (m_cubeStats.size() <= size_t(index)) {
      m_cubeStats.resize(size_t(index) + 1);
    }
    if (!m_cubeStats[size_t(index)]) {
      m_cubeStats[size_t(index)].reset(inputCubes[index]->statistics(1, "Gathering statistics"));
    }
    return index;
  }

  // Cameras and buffers share the cube index and grow together. An entry stays null until its
  // camera has been obtained, and the buffers are made in the same step.
  int CubeCalculator::lastPushToCubeCameras(QVector<Cube *> &inputCubes) {
    const int index = takeLastCubeOperand("Not sure which file to get cameras from");
    if (m_cubeCameras.size() <= size_t(index)) {
      m_cubeCameras.resize(size_t(index) + 1, nullptr);
      m_cameraBuffers.resize(size_t(index) + 1);
    }
    if (!m_cubeCameras[size_t(index)]) {
      Camera *camera = nullptr;
      try {
        camera = inputCubes[index]->camera();
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError, noCamera, TAVI_FILEINFO);
      }
      if (!camera) {
        const IException cause(IException::UnclassifiedError, noCamera, TAVI_FILEINFO);
        throw IException(cause, IException::UnclassifiedError, noCamera, TAVI_FILEINFO);
      }
      m_cubeCameras[size_t(index)] = camera;
      m_cameraBuffers[size_t(index)] = std::make_unique<CameraBuffers>(camera);
    }
    return index;
  }

  // Runs at preparation, not per line. Moving the camera here does not affect the buffers, since
  // loadBuffers sets the camera anew for each sample.
  void CubeCalculator::pushCenterAngle(const QString &token, QVector<Cube *> &inputCubes) {
    const int index = lastPushToCubeCameras(inputCubes);
    Camera *camera = m_cubeCameras[size_t(index)];
    // The centre with pixels numbered from 1: 4 samples give 2.5, between the second and third,
    // and 5 samples give 3.
    const double sample = inputCubes[index]->sampleCount() * 0.5 + 0.5;
    const double line = inputCubes[index]->lineCount() * 0.5 + 0.5;
    if (!camera->SetImage(sample, line)) {
      throw failure("Unable to compute illumination angles at image center for operator [" +
                        token + "] using input file [f" + toString(index + 1) + "]",
                    TAVI_FILEINFO);
    }
    if (token == "inac") {
      pushConstant(camera->IncidenceAngle());
    }
    else if (token == "emac") {
      pushConstant(camera->EmissionAngle());
    }
    else {
      pushConstant(camera->PhaseAngle());
    }
  }

  // Enabling at preparation has all quantities of a cube in place before its first line is
  // computed, so one pass of the camera fills them all.
  void CubeCalculator::pushCameraQuantity(DataValue::DataType type,
                                          QVector<Cube *> &inputCubes) {
    const int index = lastPushToCubeCameras(inputCubes);
    CameraBuffers &buffers = *m_cameraBuffers[size_t(index)];
    switch (type) {
      case DataValue::InaData: buffers.enableInaBuffer(); break;
      case DataValue::EmaData: buffers.enableEmaBuffer(); break;
      case DataValue::PhaData: buffers.enablePhaBuffer(); break;
      case DataValue::InalData: buffers.enableInalBuffer(); break;
      case DataValue::EmalData: buffers.enableEmalBuffer(); break;
      case DataValue::PhalData: buffers.enablePhalBuffer(); break;
      case DataValue::LatData: buffers.enableLatBuffer(); break;
      case DataValue::LonData: buffers.enableLonBuffer(); break;
      case DataValue::ResData: buffers.enableResBuffer(); break;
      case DataValue::RadiusData: buffers.enableRadiusBuffer(); break;
      default: break;
    }
    pushData(DataValue(type, index));
  }

  // The vector returned shares its data with the buffer until the buffer is written for another
  // line; QVector then detaches, and a copy still held keeps its old line.
  QVector<double> CubeCalculator::cameraQuantity(const DataValue &value, int line) {
    CameraBuffers &buffers = *m_cameraBuffers[size_t(value.cubeIndex())];
    QVector<double> *quantity = nullptr;
    switch (value.type()) {
      case DataValue::InaData: quantity = buffers.getInaBuffer(line, m_outputSamples); break;
      case DataValue::EmaData: quantity = buffers.getEmaBuffer(line, m_outputSamples); break;
      case DataValue::PhaData: quantity = buffers.getPhaBuffer(line, m_outputSamples); break;
      case DataValue::InalData: quantity = buffers.getInalBuffer(line, m_outputSamples); break;
      case DataValue::EmalData: quantity = buffers.getEmalBuffer(line, m_outputSamples); break;
      case DataValue::PhalData: quantity = buffers.getPhalBuffer(line, m_outputSamples); break;
      case DataValue::LatData: quantity = buffers.getLatBuffer(line, m_outputSamples); break;
      case DataValue::LonData: quantity = buffers.getLonBuffer(line, m_outputSamples); break;
      case DataValue::ResData: quantity = buffers.getResBuffer(line, m_outputSamples); break;
      case DataValue::RadiusData:
        quantity = buffers.getRadiusBuffer(line, m_outputSamples);
        break;
      default: break;
    }
    return quantity ? *quantity : QVector<double>();
  }

  // The stack is cleared through Calculator::Clear by its qualified name, because the override in
  // this class would also erase the program about to run.
  QVector<double> CubeCalculator::runCalculations(QVector<Buffer *> &cubeData, int line,
                                                  int band) {
    // What a failed line left on the stack must not fail every later line.
    Calculator::Clear();
    // Each cursor is advanced only by its own kind of step. "f1 2 *" runs as data 0, data 1,
    // method 0: the input line, then 2, then their product.
    size_t method = 0;
    size_t data = 0;
    for (Calculations step : m_calculations) {
      if (step == CallNextMethod) {
        (this->*m_methods[method++])();
        continue;
      }
      const DataValue &value = m_dataDefinitions[data++];
      switch (value.type()) {
        case DataValue::Constant:
          Push(value.constant());
          break;
        case DataValue::Sample:
          // The same vector serves every line, since the calculator never changes a vector that a
          // caller pushed.
          Push(m_sampleNumbers);
          break;
        case DataValue::Line:
          Push(double(line));
          break;
        case DataValue::Band:
          Push(double(band));
          break;
        case DataValue::CubeData:
          // Only cubes still pushed as pixels are checked, so a null entry is accepted for a cube
          // used just for its statistics or camera quantities.
          if (value.cubeIndex() >= cubeData.size() || !cubeData[value.cubeIndex()]) {
            throw IException(IException::ProgrammerError,
                             "No line was given for input file [f" +
                                 toString(value.cubeIndex() + 1) + "]",
                             TAVI_FILEINFO);
          }
          Push(*cubeData[value.cubeIndex()]);
          break;
        default: {
          QVector<double> quantity = cameraQuantity(value, line);
          Push(quantity);
          break;
        }
      }
    }
    // "f1 f2" leaves two entries and throws; an equation without tokens leaves none and throws the
    // same error.
    if (StackSize() != 1) {
      throw failure("Too many operands in the equation.", TAVI_FILEINFO);
    }
    return Pop(true);
  }
}
