#include "Calculator.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <iostream>
#include <limits>
#include <utility>

#include "Buffer.h"
#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Infinity = std::numeric_limits<double>::infinity();

    //! Enough for the entries of one equation over lines; more are let go.
    constexpr std::size_t MaximumSpares = 8;

    /**
     * Whether nobody but this holder sees the vector's data, so that it may
     * be written in place. The fence pairs with the release of the last
     * other holder, which may have been on another thread.
     */
    bool unshared(const QVector<double> &vector) {
      if (!vector.isDetached()) {
        return false;
      }
      std::atomic_thread_fence(std::memory_order_acquire);
      return true;
    }

    IException emptyStack(const char *file, int line) {
      return IException(IException::UnclassifiedError,
                        "Math calculator stack is empty, cannot perform any more operations.",
                        file, line);
    }

    IException differingSizes(const char *file, int line) {
      return IException(IException::ProgrammerError,
                        "The stack based calculator cannot operate on vectors of differing sizes.",
                        file, line);
    }

    //! Special pixels as the arithmetic carries them: Null as NaN, saturations as infinities.
    double toStackValue(double value) {
      if (!(value < ValidMinimum)) {
        return value;
      }
      if (value == Null) {
        return NaN;
      }
      if (value == Hrs || value == His) {
        return Infinity;
      }
      // Lrs, Lis, and a -infinity that a buffer of doubles may hold.
      return -Infinity;
    }

    double toPixelValue(double value) {
      if (std::isnan(value)) {
        return Null;
      }
      if (value > ValidMaximum) {
        return Hrs;
      }
      if (value < -ValidMaximum) {
        return Lrs;
      }
      return value;
    }

    bool holds(const QVector<double> &vector, const double *begin, const double *end) {
      const double *first = vector.constData();
      const double *last = first + vector.size();
      return begin < last && end > first;
    }

    // The kernels of the stack operations. Each form names its own output
    // so that the compiler knows which arrays can overlap and can keep the
    // loop vectorised where the element function allows it; every form
    // applies the same element function to the same pairs, so the results
    // are those of PerformOperation bit for bit.
    using Unary = double (*)(double);
    using Binary = double (*)(double, double);

    template <Unary op> void unaryInPlace(double *__restrict values, int n) {
      for (int i = 0; i < n; i++) {
        values[i] = op(values[i]);
      }
    }

    template <Unary op>
    void unaryInto(double *__restrict out, const double *__restrict in, int n) {
      for (int i = 0; i < n; i++) {
        out[i] = op(in[i]);
      }
    }

    template <Binary op> void intoFirst(double *__restrict x, const double *__restrict y, int n) {
      for (int i = 0; i < n; i++) {
        x[i] = op(x[i], y[i]);
      }
    }

    template <Binary op> void intoSecond(const double *__restrict x, double *__restrict y, int n) {
      for (int i = 0; i < n; i++) {
        y[i] = op(x[i], y[i]);
      }
    }

    template <Binary op> void intoFirstByScalar(double *__restrict x, double y, int n) {
      for (int i = 0; i < n; i++) {
        x[i] = op(x[i], y);
      }
    }

    template <Binary op> void intoSecondByScalar(double x, double *__restrict y, int n) {
      for (int i = 0; i < n; i++) {
        y[i] = op(x, y[i]);
      }
    }

    template <Binary op>
    void intoOther(double *__restrict out, const double *__restrict x, const double *__restrict y,
                   int n) {
      for (int i = 0; i < n; i++) {
        out[i] = op(x[i], y[i]);
      }
    }

    template <Binary op>
    void intoOtherFirstScalar(double *__restrict out, double x, const double *__restrict y, int n) {
      for (int i = 0; i < n; i++) {
        out[i] = op(x, y[i]);
      }
    }

    template <Binary op>
    void intoOtherSecondScalar(double *__restrict out, const double *__restrict x, double y,
                               int n) {
      for (int i = 0; i < n; i++) {
        out[i] = op(x[i], y);
      }
    }

    // The library functions by one name each, for the kernels' template arguments.
    double exponent(double a, double b) { return std::pow(a, b); }
    double squareRoot(double a) { return std::sqrt(a); }
    double absoluteValue(double a) { return std::fabs(a); }
    double naturalLog(double a) { return std::log(a); }
    double commonLog(double a) { return std::log10(a); }
    double sine(double a) { return std::sin(a); }
    double cosine(double a) { return std::cos(a); }
    double tangent(double a) { return std::tan(a); }
    double arcsine(double a) { return std::asin(a); }
    double arccosine(double a) { return std::acos(a); }
    double arctangent(double a) { return std::atan(a); }
    double arctangent2(double a, double b) { return std::atan2(a, b); }
    double sineH(double a) { return std::sinh(a); }
    double cosineH(double a) { return std::cosh(a); }
    double tangentH(double a) { return std::tanh(a); }
    double arcsineH(double a) { return std::asinh(a); }
    double arccosineH(double a) { return std::acosh(a); }
    double arctangentH(double a) { return std::atanh(a); }
  }

  double NegateOperator(double a) {
    return -a;
  }

  double AddOperator(double a, double b) {
    return a + b;
  }

  double SubtractOperator(double a, double b) {
    return a - b;
  }

  double MultiplyOperator(double a, double b) {
    return a * b;
  }

  double DivideOperator(double a, double b) {
    return a / b;
  }

  double ModulusOperator(double a, double b) {
    const int dividend = Round(a);
    const int divisor = Round(b);
    // Both would trap in the processor's division.
    if (divisor == 0) {
      return NaN;
    }
    if (divisor == -1) {
      return 0.0;
    }
    return double(dividend % divisor);
  }

  double GreaterThanOperator(double a, double b) {
    return a > b ? 1.0 : 0.0;
  }

  double LessThanOperator(double a, double b) {
    return a < b ? 1.0 : 0.0;
  }

  double EqualOperator(double a, double b) {
    return a == b ? 1.0 : 0.0;
  }

  double GreaterThanOrEqualOperator(double a, double b) {
    return a >= b ? 1.0 : 0.0;
  }

  double LessThanOrEqualOperator(double a, double b) {
    return a <= b ? 1.0 : 0.0;
  }

  double NotEqualOperator(double a, double b) {
    return a != b ? 1.0 : 0.0;
  }

  double BitwiseAndOperator(double a, double b) {
    return double(Round(a) & Round(b));
  }

  double BitwiseOrOperator(double a, double b) {
    return double(Round(a) | Round(b));
  }

  double MinimumOperator(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
      return NaN;
    }
    return a < b ? a : b;
  }

  double MaximumOperator(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
      return NaN;
    }
    return a > b ? a : b;
  }

  double CotangentOperator(double a) {
    return 1.0 / std::tan(a);
  }

  double SecantOperator(double a) {
    return 1.0 / std::cos(a);
  }

  double CosecantOperator(double a) {
    return 1.0 / std::sin(a);
  }

  int Round(double a) {
    const double rounded = a > 0.0 ? std::trunc(a + 0.5) : std::trunc(a - 0.5);
    // The comparisons fail for NaN as well as for values out of range.
    if (!(rounded >= double(INT_MIN) && rounded <= double(INT_MAX))) {
      return INT_MIN;
    }
    return int(rounded);
  }

  Calculator::Calculator() = default;

  Calculator::~Calculator() = default;

  void Calculator::Clear() {
    while (!m_stack.empty()) {
      recycle(popEntry());
    }
  }

  void Calculator::Push(double value) {
    QVector<double> entry = spare(1);
    entry.data()[0] = value;
    m_stack.push_back(std::move(entry));
  }

  void Calculator::Push(QVector<double> &values) {
    m_stack.push_back(values);
  }

  void Calculator::Push(Buffer &buffer) {
    const int n = buffer.size();
    QVector<double> entry = spare(n);
    double *__restrict out = entry.data();
    const double *__restrict in = buffer.DoubleData();
    for (int i = 0; i < n; i++) {
      out[i] = toStackValue(in[i]);
    }
    m_stack.push_back(std::move(entry));
  }

  QVector<double> Calculator::Pop(bool keepSpecials) {
    QVector<double> top = popEntry();
    if (keepSpecials) {
      const int n = top.size();
      if (unshared(top)) {
        double *values = top.data();
        for (int i = 0; i < n; i++) {
          values[i] = toPixelValue(values[i]);
        }
      }
      else {
        QVector<double> restored = spare(n);
        double *__restrict out = restored.data();
        const double *__restrict in = top.constData();
        for (int i = 0; i < n; i++) {
          out[i] = toPixelValue(in[i]);
        }
        top.swap(restored);
      }
    }
    recycle(std::move(m_handedOut));
    m_handedOut = top;
    return top;
  }

  void Calculator::PrintTop() {
    if (m_stack.empty()) {
      return;
    }
    std::cout << "[ ";
    for (double value : m_stack.back()) {
      std::cout << value << " ";
    }
    std::cout << "]" << std::endl;
  }

  int Calculator::StackSize() {
    return int(m_stack.size());
  }

  bool Calculator::Empty() {
    return m_stack.empty();
  }

  QVector<double> Calculator::popEntry() {
    if (m_stack.empty()) {
      throw emptyStack(TAVI_FILEINFO);
    }
    QVector<double> top = std::move(m_stack.back());
    m_stack.pop_back();
    return top;
  }

  QVector<double> Calculator::spare(int n) {
    QVector<double> vector;
    if (unshared(m_handedOut)) {
      vector.swap(m_handedOut);
    }
    else if (!m_spares.empty()) {
      vector.swap(m_spares.back());
      m_spares.pop_back();
    }
    vector.resize(n);
    return vector;
  }

  void Calculator::recycle(QVector<double> &&entry) {
    if (m_spares.size() < MaximumSpares && unshared(entry)) {
      m_spares.push_back(std::move(entry));
    }
    else {
      entry = QVector<double>();
    }
  }

  template <double (*op)(double)> void Calculator::unaryOperation() {
    QVector<double> x = popEntry();
    const int n = x.size();
    if (unshared(x)) {
      unaryInPlace<op>(x.data(), n);
      m_stack.push_back(std::move(x));
      return;
    }
    QVector<double> result = spare(n);
    unaryInto<op>(result.data(), x.constData(), n);
    m_stack.push_back(std::move(result));
  }

  template <double (*op)(double, double)> void Calculator::binaryOperation(bool topFirst) {
    QVector<double> y = popEntry();
    QVector<double> x = popEntry();
    if (x.size() != y.size() && x.size() != 1 && y.size() != 1) {
      recycle(std::move(x));
      recycle(std::move(y));
      throw differingSizes(TAVI_FILEINFO);
    }
    if (topFirst) {
      x.swap(y);
    }
    const int nx = x.size();
    const int ny = y.size();
    // An empty operand gives an empty result, even beside a scalar.
    if (nx == 0 || ny == 0) {
      m_stack.push_back(nx == 0 ? std::move(x) : std::move(y));
      return;
    }
    const int n = std::max(nx, ny);
    if (nx == n && unshared(x)) {
      if (ny == n) {
        intoFirst<op>(x.data(), y.constData(), n);
      }
      else {
        intoFirstByScalar<op>(x.data(), y.constData()[0], n);
      }
      recycle(std::move(y));
      m_stack.push_back(std::move(x));
      return;
    }
    if (ny == n && unshared(y)) {
      if (nx == n) {
        intoSecond<op>(x.constData(), y.data(), n);
      }
      else {
        intoSecondByScalar<op>(x.constData()[0], y.data(), n);
      }
      recycle(std::move(x));
      m_stack.push_back(std::move(y));
      return;
    }
    QVector<double> result = spare(n);
    if (nx == ny) {
      intoOther<op>(result.data(), x.constData(), y.constData(), n);
    }
    else if (nx == 1) {
      intoOtherFirstScalar<op>(result.data(), x.constData()[0], y.constData(), n);
    }
    else {
      intoOtherSecondScalar<op>(result.data(), x.constData(), y.constData()[0], n);
    }
    recycle(std::move(x));
    recycle(std::move(y));
    m_stack.push_back(std::move(result));
  }

  void Calculator::shift(bool left) {
    const QString direction = left ? "left" : "right";
    QVector<double> amount = popEntry();
    if (amount.size() != 1) {
      recycle(std::move(amount));
      throw IException(IException::UnclassifiedError,
                       "When trying to do a " + direction +
                           " shift calculation, a non-scalar shift value was encountered. "
                           "Shifting requires scalars.",
                       TAVI_FILEINFO);
    }
    const double by = std::trunc(amount.constData()[0]);
    recycle(std::move(amount));
    QVector<double> x = popEntry();
    const int n = x.size();
    if (by > n) {
      recycle(std::move(x));
      throw IException(IException::UnclassifiedError,
                       "When trying to do a " + direction +
                           " shift calculation, a shift value greater than the data size was "
                           "encountered. Shifting by this value would erase all of the data.",
                       TAVI_FILEINFO);
    }
    QVector<double> result = spare(n);
    double *out = result.data();
    const double *in = x.constData();
    if (!(by >= -n)) {
      // A NaN shift, or one that moves every value off the other end.
      std::fill(out, out + n, NaN);
    }
    else {
      const long long offset = left ? (long long)(by) : -(long long)(by);
      for (int i = 0; i < n; i++) {
        const long long from = i + offset;
        out[i] = from >= 0 && from < n ? in[from] : NaN;
      }
    }
    recycle(std::move(x));
    m_stack.push_back(std::move(result));
  }

  void Calculator::lineExtreme(bool maximum) {
    QVector<double> x = popEntry();
    const int n = x.size();
    const double *values = x.constData();
    // An empty line has no extreme.
    double extreme = n > 0 ? values[0] : NaN;
    for (int i = 0; i < n; i++) {
      const double v = values[i];
      if (v < ValidMinimum) {
        continue;
      }
      if (maximum ? v > extreme : v < extreme) {
        extreme = v;
      }
    }
    recycle(std::move(x));
    Push(extreme);
  }

  void Calculator::Negative() { unaryOperation<NegateOperator>(); }
  void Calculator::Add() { binaryOperation<AddOperator>(); }
  void Calculator::Subtract() { binaryOperation<SubtractOperator>(); }
  void Calculator::Multiply() { binaryOperation<MultiplyOperator>(); }
  void Calculator::Divide() { binaryOperation<DivideOperator>(); }
  void Calculator::Modulus() { binaryOperation<ModulusOperator>(); }
  void Calculator::Exponent() { binaryOperation<exponent>(); }
  void Calculator::SquareRoot() { unaryOperation<squareRoot>(); }
  void Calculator::AbsoluteValue() { unaryOperation<absoluteValue>(); }
  void Calculator::Log() { unaryOperation<naturalLog>(); }
  void Calculator::Log10() { unaryOperation<commonLog>(); }
  void Calculator::LeftShift() { shift(true); }
  void Calculator::RightShift() { shift(false); }
  void Calculator::MinimumPixel() { binaryOperation<MinimumOperator>(true); }
  void Calculator::MaximumPixel() { binaryOperation<MaximumOperator>(true); }
  void Calculator::MinimumLine() { lineExtreme(false); }
  void Calculator::MaximumLine() { lineExtreme(true); }
  void Calculator::GreaterThan() { binaryOperation<GreaterThanOperator>(); }
  void Calculator::LessThan() { binaryOperation<LessThanOperator>(); }
  void Calculator::GreaterThanOrEqual() { binaryOperation<GreaterThanOrEqualOperator>(); }
  void Calculator::LessThanOrEqual() { binaryOperation<LessThanOrEqualOperator>(); }
  void Calculator::Equal() { binaryOperation<EqualOperator>(); }
  void Calculator::NotEqual() { binaryOperation<NotEqualOperator>(); }
  void Calculator::And() { binaryOperation<BitwiseAndOperator>(); }
  void Calculator::Or() { binaryOperation<BitwiseOrOperator>(); }
  void Calculator::Sine() { unaryOperation<sine>(); }
  void Calculator::Cosine() { unaryOperation<cosine>(); }
  void Calculator::Tangent() { unaryOperation<tangent>(); }
  void Calculator::Secant() { unaryOperation<SecantOperator>(); }
  void Calculator::Cosecant() { unaryOperation<CosecantOperator>(); }
  void Calculator::Cotangent() { unaryOperation<CotangentOperator>(); }
  void Calculator::Arcsine() { unaryOperation<arcsine>(); }
  void Calculator::Arccosine() { unaryOperation<arccosine>(); }
  void Calculator::Arctangent() { unaryOperation<arctangent>(); }
  void Calculator::Arctangent2() { binaryOperation<arctangent2>(); }
  void Calculator::SineH() { unaryOperation<sineH>(); }
  void Calculator::CosineH() { unaryOperation<cosineH>(); }
  void Calculator::TangentH() { unaryOperation<tangentH>(); }
  void Calculator::ArcsineH() { unaryOperation<arcsineH>(); }
  void Calculator::ArccosineH() { unaryOperation<arccosineH>(); }
  void Calculator::ArctangentH() { unaryOperation<arctangentH>(); }

  void Calculator::PerformOperation(QVector<double> &results, double *begin, double *end,
                                    double (*op)(double)) {
    const int n = int(end - begin);
    if (holds(results, begin, end) && results.constData() != begin) {
      QVector<double> out(n);
      for (int i = 0; i < n; i++) {
        out[i] = op(begin[i]);
      }
      results.swap(out);
      return;
    }
    results.resize(n);
    double *out = results.data();
    for (int i = 0; i < n; i++) {
      out[i] = op(begin[i]);
    }
  }

  void Calculator::PerformOperation(QVector<double> &results, double *begin1, double *end1,
                                    double *begin2, double *end2,
                                    double (*op)(double, double)) {
    const int n1 = int(end1 - begin1);
    const int n2 = int(end2 - begin2);
    if (n1 != 1 && n2 != 1 && n1 != n2) {
      throw differingSizes(TAVI_FILEINFO);
    }
    // An empty operand gives an empty result, even beside a scalar.
    const int n = n1 == 0 || n2 == 0 ? 0 : std::max(n1, n2);
    QVector<double> out(n);
    double *a = begin1;
    double *b = begin2;
    for (int i = 0; i < n; i++) {
      out[i] = op(*a, *b);
      if (a != end1 - 1) {
        ++a;
      }
      if (b != end2 - 1) {
        ++b;
      }
    }
    results.swap(out);
  }
}
