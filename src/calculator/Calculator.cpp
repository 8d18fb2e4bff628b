#include "Calculator.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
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
    inline double toStackValue(double value) {
      // Written as selections rather than branches, so that a loop of it
      // is vectorised. Lrs, Lis and a -infinity that a buffer of doubles may
      // hold are the low values left over.
      const bool low = value < ValidMinimum;
      const bool null = value == Null;
      const bool high = value == Hrs || value == His;
      double result = low ? -Infinity : value;
      result = high ? Infinity : result;
      result = null ? NaN : result;
      return result;
    }

    inline double toPixelValue(double value) {
      double result = value > ValidMaximum ? Hrs : value;
      result = value < -ValidMaximum ? Lrs : result;
      result = value != value ? Null : result;
      return result;
    }

    //! Whether the range overlaps the vector's data; std::less orders any two pointers.
    bool holds(const QVector<double> &vector, const double *begin, const double *end) {
      const double *first = vector.constData();
      const double *last = first + vector.size();
      const std::less<const double *> before;
      return before(begin, last) && before(first, end);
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

    // The element functions themselves. The public ones call these, and the
    // kernels use these directly: a function the library exports may be
    // replaced at load time, so the compiler may not inline it into a loop.
    inline int rounded(double a) {
      const double value = a > 0.0 ? std::trunc(a + 0.5) : std::trunc(a - 0.5);
      // The comparisons fail for NaN as well as for values out of range.
      if (!(value >= double(INT_MIN) && value <= double(INT_MAX))) {
        return INT_MIN;
      }
      return int(value);
    }

    inline double negate(double a) { return -a; }
    inline double add(double a, double b) { return a + b; }
    inline double subtract(double a, double b) { return a - b; }
    inline double multiply(double a, double b) { return a * b; }
    inline double divide(double a, double b) { return a / b; }

    inline double modulus(double a, double b) {
      const int dividend = rounded(a);
      const int divisor = rounded(b);
      // Both would trap in the processor's division.
      if (divisor == 0) {
        return NaN;
      }
      if (divisor == -1) {
        return 0.0;
      }
      return double(dividend % divisor);
    }

    inline double greaterThan(double a, double b) { return a > b ? 1.0 : 0.0; }
    inline double lessThan(double a, double b) { return a < b ? 1.0 : 0.0; }
    inline double equal(double a, double b) { return a == b ? 1.0 : 0.0; }
    inline double greaterThanOrEqual(double a, double b) { return a >= b ? 1.0 : 0.0; }
    inline double lessThanOrEqual(double a, double b) { return a <= b ? 1.0 : 0.0; }
    inline double notEqual(double a, double b) { return a != b ? 1.0 : 0.0; }
    inline double bitwiseAnd(double a, double b) { return double(rounded(a) & rounded(b)); }
    inline double bitwiseOr(double a, double b) { return double(rounded(a) | rounded(b)); }

    inline double minimum(double a, double b) {
      if (std::isnan(a) || std::isnan(b)) {
        return NaN;
      }
      return a < b ? a : b;
    }

    inline double maximum(double a, double b) {
      if (std::isnan(a) || std::isnan(b)) {
        return NaN;
      }
      return a > b ? a : b;
    }

    inline double cotangent(double a) { return 1.0 / std::tan(a); }
    inline double secant(double a) { return 1.0 / std::cos(a); }
    inline double cosecant(double a) { return 1.0 / std::sin(a); }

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

  double NegateOperator(double a) { return negate(a); }
  double AddOperator(double a, double b) { return add(a, b); }
  double SubtractOperator(double a, double b) { return subtract(a, b); }
  double MultiplyOperator(double a, double b) { return multiply(a, b); }
  double DivideOperator(double a, double b) { return divide(a, b); }
  double ModulusOperator(double a, double b) { return modulus(a, b); }
  double GreaterThanOperator(double a, double b) { return greaterThan(a, b); }
  double LessThanOperator(double a, double b) { return lessThan(a, b); }
  double EqualOperator(double a, double b) { return equal(a, b); }
  double GreaterThanOrEqualOperator(double a, double b) { return greaterThanOrEqual(a, b); }
  double LessThanOrEqualOperator(double a, double b) { return lessThanOrEqual(a, b); }
  double NotEqualOperator(double a, double b) { return notEqual(a, b); }
  double BitwiseAndOperator(double a, double b) { return bitwiseAnd(a, b); }
  double BitwiseOrOperator(double a, double b) { return bitwiseOr(a, b); }
  double MinimumOperator(double a, double b) { return minimum(a, b); }
  double MaximumOperator(double a, double b) { return maximum(a, b); }
  double CotangentOperator(double a) { return cotangent(a); }
  double SecantOperator(double a) { return secant(a); }
  double CosecantOperator(double a) { return cosecant(a); }
  int Round(double a) { return rounded(a); }

  Calculator::Calculator() = default;

  Calculator::~Calculator() = default;

  // The helpers below are inline so that the operations of this file may
  // inline them; they are used nowhere else.
  inline Calculator::Entry Calculator::popEntry() {
    if (m_stack.empty()) {
      throw emptyStack(TAVI_FILEINFO);
    }
    Entry top = std::move(m_stack.back());
    m_stack.pop_back();
    return top;
  }

  inline QVector<double> Calculator::spare(int n) {
    QVector<double> vector;
    if (!m_spares.empty()) {
      // A spare of the size asked for needs no filling; else the smallest
      // that holds n elements, else one to grow.
      size_t chosen = m_spares.size() - 1;
      int chosenCapacity = -1;
      for (size_t i = 0; i < m_spares.size(); i++) {
        const QVector<double> &candidate = m_spares[i];
        if (candidate.size() == n) {
          chosen = i;
          break;
        }
        const int capacity = candidate.capacity();
        if (capacity >= n && (chosenCapacity < 0 || capacity < chosenCapacity)) {
          chosen = i;
          chosenCapacity = capacity;
        }
      }
      vector.swap(m_spares[chosen]);
      m_spares[chosen].swap(m_spares.back());
      m_spares.pop_back();
    }
    vector.resize(n);
    return vector;
  }

  inline void Calculator::recycle(QVector<double> &&vector) {
    if (m_spares.size() < MaximumSpares && unshared(vector)) {
      m_spares.push_back(std::move(vector));
    }
    else {
      vector = QVector<double>();
    }
  }

  inline void Calculator::recycle(Entry &&entry) {
    if (!entry.scalar) {
      recycle(std::move(entry.values));
    }
  }

  inline void Calculator::pushScalar(double value) {
    m_stack.emplace_back();
    Entry &entry = m_stack.back();
    entry.scalar = true;
    entry.value = value;
  }

  inline void Calculator::pushVector(QVector<double> &&values) {
    if (values.size() == 1) {
      const double value = values.constData()[0];
      recycle(std::move(values));
      pushScalar(value);
      return;
    }
    Entry entry;
    entry.values = std::move(values);
    m_stack.push_back(std::move(entry));
  }

  void Calculator::Clear() {
    while (!m_stack.empty()) {
      recycle(popEntry());
    }
  }

  void Calculator::Push(double value) {
    pushScalar(value);
  }

  void Calculator::Push(QVector<double> &values) {
    QVector<double> shared = values;
    pushVector(std::move(shared));
  }

  void Calculator::Push(QVector<double> &&values) {
    pushVector(std::move(values));
  }

  void Calculator::Push(Buffer &buffer) {
    const int n = buffer.size();
    const double *__restrict in = buffer.DoubleData();
    if (n == 1) {
      pushScalar(toStackValue(in[0]));
      return;
    }
    QVector<double> values = spare(n);
    double *__restrict out = values.data();
    for (int i = 0; i < n; i++) {
      out[i] = toStackValue(in[i]);
    }
    pushVector(std::move(values));
  }

  QVector<double> Calculator::Pop(bool keepSpecials) {
    if (!m_stack.empty() && m_stack.back().scalar) {
      const double value = m_stack.back().value;
      m_stack.pop_back();
      // The vector handed out last is taken again once its receiver let it go.
      if (!unshared(m_handedOut) || m_handedOut.size() != 1) {
        recycle(std::move(m_handedOut));
        m_handedOut = spare(1);
      }
      m_handedOut.data()[0] = keepSpecials ? toPixelValue(value) : value;
      return m_handedOut;
    }
    Entry top = popEntry();
    QVector<double> result;
    if (!keepSpecials) {
      result = std::move(top.values);
    }
    else {
      const int n = top.values.size();
      if (unshared(top.values)) {
        result = std::move(top.values);
        double *__restrict values = result.data();
        for (int i = 0; i < n; i++) {
          values[i] = toPixelValue(values[i]);
        }
      }
      else {
        result = spare(n);
        double *__restrict out = result.data();
        const double *__restrict in = top.values.constData();
        for (int i = 0; i < n; i++) {
          out[i] = toPixelValue(in[i]);
        }
      }
    }
    recycle(std::move(m_handedOut));
    m_handedOut = result;
    return result;
  }

  void Calculator::PrintTop() {
    if (m_stack.empty()) {
      return;
    }
    const Entry &top = m_stack.back();
    std::cout << "[ ";
    if (top.scalar) {
      std::cout << top.value << " ";
    }
    for (double value : top.values) {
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

  template <double (*op)(double)> void Calculator::unaryOperation() {
    // A single value changes in place, where it stands.
    if (!m_stack.empty() && m_stack.back().scalar) {
      m_stack.back().value = op(m_stack.back().value);
      return;
    }
    Entry x = popEntry();
    const int n = x.values.size();
    if (unshared(x.values)) {
      unaryInPlace<op>(x.values.data(), n);
      pushVector(std::move(x.values));
      return;
    }
    QVector<double> result = spare(n);
    unaryInto<op>(result.data(), x.values.constData(), n);
    pushVector(std::move(result));
  }

  template <double (*op)(double, double)> void Calculator::binaryOperation(bool topFirst) {
    // Two single values combine where they stand.
    const size_t depth = m_stack.size();
    if (depth >= 2 && m_stack[depth - 1].scalar && m_stack[depth - 2].scalar) {
      const double top = m_stack[depth - 1].value;
      m_stack.pop_back();
      double &below = m_stack.back().value;
      below = topFirst ? op(top, below) : op(below, top);
      return;
    }
    Entry y = popEntry();
    Entry x = popEntry();
    if (x.size() != y.size() && x.size() != 1 && y.size() != 1) {
      recycle(std::move(x));
      recycle(std::move(y));
      throw differingSizes(TAVI_FILEINFO);
    }
    if (topFirst) {
      std::swap(x, y);
    }
    if (x.scalar && y.scalar) {
      pushScalar(op(x.value, y.value));
      return;
    }
    // An empty operand gives an empty result, even beside a scalar.
    if (x.size() == 0 || y.size() == 0) {
      Entry &empty = x.size() == 0 ? x : y;
      Entry &other = x.size() == 0 ? y : x;
      recycle(std::move(other));
      m_stack.push_back(std::move(empty));
      return;
    }
    if (x.scalar) {
      const int n = y.values.size();
      if (unshared(y.values)) {
        intoSecondByScalar<op>(x.value, y.values.data(), n);
        pushVector(std::move(y.values));
        return;
      }
      QVector<double> result = spare(n);
      intoOtherFirstScalar<op>(result.data(), x.value, y.values.constData(), n);
      pushVector(std::move(result));
      return;
    }
    if (y.scalar) {
      const int n = x.values.size();
      if (unshared(x.values)) {
        intoFirstByScalar<op>(x.values.data(), y.value, n);
        pushVector(std::move(x.values));
        return;
      }
      QVector<double> result = spare(n);
      intoOtherSecondScalar<op>(result.data(), x.values.constData(), y.value, n);
      pushVector(std::move(result));
      return;
    }
    const int n = x.values.size();
    if (unshared(x.values)) {
      intoFirst<op>(x.values.data(), y.values.constData(), n);
      recycle(std::move(y));
      pushVector(std::move(x.values));
      return;
    }
    if (unshared(y.values)) {
      intoSecond<op>(x.values.constData(), y.values.data(), n);
      recycle(std::move(x));
      pushVector(std::move(y.values));
      return;
    }
    QVector<double> result = spare(n);
    intoOther<op>(result.data(), x.values.constData(), y.values.constData(), n);
    recycle(std::move(x));
    recycle(std::move(y));
    pushVector(std::move(result));
  }

  void Calculator::shift(bool left) {
    const QString direction = left ? "left" : "right";
    Entry amount = popEntry();
    if (!amount.scalar) {
      recycle(std::move(amount));
      throw IException(IException::UnclassifiedError,
                       "When trying to do a " + direction +
                           " shift calculation, a non-scalar shift value was encountered. "
                           "Shifting requires scalars.",
                       TAVI_FILEINFO);
    }
    const double by = std::trunc(amount.value);
    Entry x = popEntry();
    const int n = x.size();
    if (by > n) {
      recycle(std::move(x));
      throw IException(IException::UnclassifiedError,
                       "When trying to do a " + direction +
                           " shift calculation, a shift value greater than the data size was "
                           "encountered. Shifting by this value would erase all of the data.",
                       TAVI_FILEINFO);
    }
    const double *in = x.scalar ? &x.value : x.values.constData();
    QVector<double> result = spare(n);
    double *out = result.data();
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
    pushVector(std::move(result));
  }

  void Calculator::lineExtreme(bool maximum) {
    Entry x = popEntry();
    const int n = x.size();
    const double *values = x.scalar ? &x.value : x.values.constData();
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
    pushScalar(extreme);
  }

  void Calculator::Negative() { unaryOperation<negate>(); }
  void Calculator::Add() { binaryOperation<add>(); }
  void Calculator::Subtract() { binaryOperation<subtract>(); }
  void Calculator::Multiply() { binaryOperation<multiply>(); }
  void Calculator::Divide() { binaryOperation<divide>(); }
  void Calculator::Modulus() { binaryOperation<modulus>(); }
  void Calculator::Exponent() { binaryOperation<exponent>(); }
  void Calculator::SquareRoot() { unaryOperation<squareRoot>(); }
  void Calculator::AbsoluteValue() { unaryOperation<absoluteValue>(); }
  void Calculator::Log() { unaryOperation<naturalLog>(); }
  void Calculator::Log10() { unaryOperation<commonLog>(); }
  void Calculator::LeftShift() { shift(true); }
  void Calculator::RightShift() { shift(false); }
  void Calculator::MinimumPixel() { binaryOperation<minimum>(true); }
  void Calculator::MaximumPixel() { binaryOperation<maximum>(true); }
  void Calculator::MinimumLine() { lineExtreme(false); }
  void Calculator::MaximumLine() { lineExtreme(true); }
  void Calculator::GreaterThan() { binaryOperation<greaterThan>(); }
  void Calculator::LessThan() { binaryOperation<lessThan>(); }
  void Calculator::GreaterThanOrEqual() { binaryOperation<greaterThanOrEqual>(); }
  void Calculator::LessThanOrEqual() { binaryOperation<lessThanOrEqual>(); }
  void Calculator::Equal() { binaryOperation<equal>(); }
  void Calculator::NotEqual() { binaryOperation<notEqual>(); }
  void Calculator::And() { binaryOperation<bitwiseAnd>(); }
  void Calculator::Or() { binaryOperation<bitwiseOr>(); }
  void Calculator::Sine() { unaryOperation<sine>(); }
  void Calculator::Cosine() { unaryOperation<cosine>(); }
  void Calculator::Tangent() { unaryOperation<tangent>(); }
  void Calculator::Secant() { unaryOperation<secant>(); }
  void Calculator::Cosecant() { unaryOperation<cosecant>(); }
  void Calculator::Cotangent() { unaryOperation<cotangent>(); }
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
