#ifndef Calculator_h
#define Calculator_h

#include <vector>

#include <QVector>

namespace Tavi {
  class Buffer;

  // The element functions of the stack operations. They are public so that
  // derived calculators can hand them to PerformOperation.
  double NegateOperator(double a);
  double AddOperator(double a, double b);
  double SubtractOperator(double a, double b);
  double MultiplyOperator(double a, double b);
  double DivideOperator(double a, double b);
  //! Round(a) % Round(b); NaN when Round(b) is 0, and 0 for -2147483648 % -1.
  double ModulusOperator(double a, double b);
  double GreaterThanOperator(double a, double b);
  double LessThanOperator(double a, double b);
  double EqualOperator(double a, double b);
  double GreaterThanOrEqualOperator(double a, double b);
  double LessThanOrEqualOperator(double a, double b);
  double NotEqualOperator(double a, double b);
  double BitwiseAndOperator(double a, double b);
  double BitwiseOrOperator(double a, double b);
  double MinimumOperator(double a, double b);
  double MaximumOperator(double a, double b);
  double CotangentOperator(double a);
  double SecantOperator(double a);
  double CosecantOperator(double a);
  //! Halves away from zero; NaN, infinities and results outside 32 bits give -2147483648.
  int Round(double a);

  /**
   * A postfix (reverse Polish) calculator whose stack entries are whole
   * vectors of doubles, typically one line of pixels, so that one operation
   * processes a whole line. A one-element entry is a scalar that pairs with
   * every element of a longer one. Special pixels enter through
   * Push(Buffer&) as NaN (Null) and infinities (saturations), so that the
   * arithmetic carries them along by IEEE rules without tests, and leave as
   * special pixels through Pop(true). The cube and inline calculators drive
   * it from the postfix equations of the converters.
   *
   * Storage: the calculator owns its stack entries; an entry of one value
   * is held as a plain number. The vectors an operation consumes are kept as
   * spares for the next results, and the vector Pop hands out stays shared
   * with the calculator (QVector's implicit sharing) so that it can be taken
   * again once its receiver lets it go: a line-by-line or value-by-value run
   * does not allocate once it is warm, as long as its results are read
   * through const access. Entries share their data with the vectors pushed
   * by copy, and the calculator writes only into vectors that nobody else
   * holds: a vector a caller pushed, or still holds after Pop, is never
   * changed, and a caller that writes into a result gets a copy of its own.
   * A calculator serves one thread at a time.
   */
  class Calculator {
    public:
      Calculator();
      virtual ~Calculator();

      virtual void Clear();

      void Push(double value);
      void Push(QVector<double> &values);
      //! Pushes the vector itself, without a copy of its data being kept.
      void Push(QVector<double> &&values);
      void Push(Buffer &buffer);
      //! With keepSpecials, NaN becomes Null, +infinity Hrs and -infinity Lrs.
      QVector<double> Pop(bool keepSpecials = false);
      void PrintTop();
      int StackSize();
      bool Empty();

      void Negative();
      void Add();
      void Subtract();
      void Multiply();
      void Divide();
      void Modulus();
      void Exponent();
      void SquareRoot();
      void AbsoluteValue();
      void Log();
      void Log10();
      void LeftShift();
      void RightShift();
      void MinimumPixel();
      void MaximumPixel();
      void MinimumLine();
      void MaximumLine();
      void GreaterThan();
      void LessThan();
      void GreaterThanOrEqual();
      void LessThanOrEqual();
      void Equal();
      void NotEqual();
      void And();
      void Or();
      void Sine();
      void Cosine();
      void Tangent();
      void Secant();
      void Cosecant();
      void Cotangent();
      void Arcsine();
      void Arccosine();
      void Arctangent();
      void Arctangent2();
      void SineH();
      void CosineH();
      void TangentH();
      void ArcsineH();
      void ArccosineH();
      void ArctangentH();

      //! results[i] = op(range[i]); results may be the vector holding the range.
      void PerformOperation(QVector<double> &results, double *begin, double *end,
                            double (*op)(double));
      //! op over two ranges of equal length, or one of one element paired with every element.
      void PerformOperation(QVector<double> &results, double *begin1, double *end1,
                            double *begin2, double *end2, double (*op)(double, double));

    private:
      Calculator(const Calculator &) = delete;
      Calculator &operator=(const Calculator &) = delete;

      //! One stack entry: a single value is held as a number, without a vector.
      struct Entry {
        QVector<double> values;
        double value = 0.0;
        bool scalar = false;
        int size() const { return scalar ? 1 : values.size(); }
      };

      Entry popEntry();
      //! A vector of n elements of undefined content that nobody else holds.
      QVector<double> spare(int n);
      void recycle(QVector<double> &&vector);
      void recycle(Entry &&entry);
      void pushScalar(double value);
      //! Pushes the vector, a single value as a number.
      void pushVector(QVector<double> &&values);

      template <double (*op)(double)> void unaryOperation();
      template <double (*op)(double, double)> void binaryOperation(bool topFirst = false);
      void shift(bool left);
      void lineExtreme(bool maximum);

      std::vector<Entry> m_stack;
      std::vector<QVector<double>> m_spares;
      //! The vector Pop handed out last, taken again once its receiver lets it go.
      QVector<double> m_handedOut;
  };
}

#endif
