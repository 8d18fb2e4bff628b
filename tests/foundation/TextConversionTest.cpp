#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "IException.h"
#include "IString.h"

using namespace Tavi;

namespace {
  struct DoubleText {
    double value;
    int precision;
    const char *text;
  };

  const double Largest = std::numeric_limits<double>::max();
  const double Infinity = std::numeric_limits<double>::infinity();

  // Plain notation runs from 0.001 up to 1e13, and 0.0001 and 1e14 take an exponent. A whole
  // number gets ".0" only while the precision leaves room: 1e13 has 14 integer digits, so it
  // stands bare at 14 but ends in ".0" at 17. With an exponent the precision counts the digits
  // after the point, so Largest shows 15 digits at 14. Infinities are written as the largest
  // finite double of their sign.
  const DoubleText doubleTexts[] = {
      {0.0, 14, "0.0"},
      {-0.0, 14, "0.0"},
      {std::nan(""), 14, "nan"},
      {1.0, 14, "1.0"},
      {10.0, 14, "10.0"},
      {0.5, 14, "0.5"},
      {-2.5, 14, "-2.5"},
      {1.0 / 3.0, 14, "0.33333333333333"},
      {2.0 / 3.0, 14, "0.66666666666667"},
      {3.14159265358979, 14, "3.1415926535898"},
      {123.456, 14, "123.456"},
      {5e12, 14, "5000000000000.0"},
      {1e13, 14, "10000000000000"},
      {1e14, 14, "1.0e+14"},
      {0.001, 14, "0.001"},
      {0.0001, 14, "1.0e-04"},
      {6.02214076e23, 14, "6.02214076e+23"},
      {1e-300, 14, "1.0e-300"},
      {Largest, 14, "1.79769313486232e+308"},
      {Infinity, 14, "1.79769313486232e+308"},
      {-Infinity, 14, "-1.79769313486232e+308"},
      // Precision 17: every digit is kept, also past 22 characters.
      {1.0, 17, "1.0"},
      {1.0 / 3.0, 17, "0.33333333333333331"},
      {2.0 / 3.0, 17, "0.66666666666666663"},
      {0.1, 17, "0.100000000000000006"},
      {3.14159265358979, 17, "3.14159265358979"},
      {1234.5678, 17, "1234.5678"},
      {1e13, 17, "10000000000000.0"},
      {0.001, 17, "0.00100000000000000002"},
      {1e14, 17, "1.0e+14"},
      {0.0001, 17, "1.00000000000000005e-04"},
      {6.02214076e23, 17, "6.02214075999999987e+23"},
      {1e-300, 17, "1.00000000000000003e-300"},
      {Largest, 17, "1.79769313486231571e+308"},
      {-Infinity, 17, "-1.79769313486231571e+308"},
      // Fewer significant digits than integer digits: the integer part stays whole.
      {123456.0, 3, "123456"},
  };

  TEST(TextConversion, DoubleTextsByPrecision) {
    for (const DoubleText &c : doubleTexts) {
      EXPECT_EQ(toString(c.value, c.precision), QString(c.text))
          << "value " << c.value << " precision " << c.precision;
    }
  }

  TEST(TextConversion, DefaultPrecisionIsFourteen) {
    EXPECT_EQ(toString(2.0 / 3.0), "0.66666666666667");
  }

  // Seventeen significant digits identify a double uniquely, which the default fourteen do not:
  // 0.33333333333333 reads back as a neighbour of 1.0 / 3.0. The values cover both plain and
  // exponent notation.
  TEST(TextConversion, SeventeenDigitsReadBackExactly) {
    const double values[] = {0.1, 1.0 / 3.0, 6.02214076e23, 1e-300, -Largest};
    for (double value : values) {
      EXPECT_EQ(toDouble(toString(value, 17)), value) << toString(value, 17).toStdString();
    }
  }

  TEST(TextConversion, IntegerAndOtherTexts) {
    EXPECT_EQ(toString(true), "Yes");
    EXPECT_EQ(toString(false), "No");
    EXPECT_EQ(toString('x'), "x");
    EXPECT_EQ(toString(-42), "-42");
    // Above 2147483647, so the text is right only if the value stays unsigned all the way.
    EXPECT_EQ(toString(4000000000u), "4000000000");
    EXPECT_EQ(toString(BigInt(-9000000000LL)), "-9000000000");
  }

  struct FailingText {
    const char *text;
    const char *message;
  };

  // The conversion has to throw an IException for each case. ADD_FAILURE does not leave the loop,
  // so the remaining cases still run after one that was wrongly accepted.
  template <typename Conversion>
  void expectFailures(Conversion convert, std::initializer_list<FailingText> cases) {
    for (const FailingText &c : cases) {
      try {
        convert(QString(c.text));
        ADD_FAILURE() << "no failure for [" << c.text << "]";
      }
      catch (IException &e) {
        EXPECT_EQ(e.errorType(), IException::UnclassifiedError);
        EXPECT_EQ(e.toString(false), QString(c.message));
      }
    }
  }

  TEST(TextConversion, ToDoubleReadsKnownTextsAndHexPatterns) {
    // This text is rounded up and lies just above the largest double, so an ordinary parse would
    // overflow. It has to be recognised as the text toString writes for Largest.
    EXPECT_EQ(toDouble("1.79769313486232e+308"), Largest);
    EXPECT_EQ(toDouble("-1.79769313486232e+308"), -Largest);
    // The eight hex digits are the bit pattern of a 32-bit IEEE float, not an integer: 3F800000
    // has exponent field 127 and a zero fraction, which is 1.0.
    EXPECT_EQ(toDouble("16#3F800000#"), 1.0);
    EXPECT_EQ(toDouble("16#FF7FFFFB#"), -3.4028226550889045e38);
    EXPECT_EQ(toDouble(" 2.5"), 2.5);
    // An infinity does not survive the round trip, since it was written as the largest finite
    // value.
    EXPECT_EQ(toDouble(toString(Infinity)), Largest);

    // Digits that are not hex, and nine digits where 32 bits hold eight, are refused as HEX
    // strings. Without the closing # the text is treated as an ordinary number and gets the other
    // message.
    expectFailures(toDouble, {
        {"16#XYZ#", "**ERROR** Failed to convert HEX string [16#XYZ#] to a double."},
        {"16#123456789#", "**ERROR** Failed to convert HEX string [16#123456789#] to a double."},
        {"16#ABC", "**ERROR** Failed to convert string [16#ABC] to a double."},
        {"abc", "**ERROR** Failed to convert string [abc] to a double."},
        {"", "**ERROR** Failed to convert string [] to a double."},
    });
  }

  TEST(TextConversion, ToIntAndToBigInt) {
    EXPECT_EQ(toInt("-17"), -17);
    EXPECT_EQ(toBigInt(" 42"), 42);
    EXPECT_EQ(toBigInt("-9000000000"), -9000000000LL);

    // The second text is a proper number, but it exceeds the int maximum of 2147483647 and must
    // not wrap.
    expectFailures(toInt, {
        {"4x", "**ERROR** Failed to convert string [4x] to an integer."},
        {"3000000000", "**ERROR** Failed to convert string [3000000000] to an integer."},
    });
    // A blank is accepted before the number, as in " 42" above, but not after it. Twenty nines
    // exceed the 64-bit range.
    expectFailures(toBigInt, {
        {"42 ", "**ERROR** Failed to convert string [42 ] to a big integer."},
        {"4x", "**ERROR** Failed to convert string [4x] to a big integer."},
        {"99999999999999999999",
         "**ERROR** Failed to convert string [99999999999999999999] to a big integer."},
        {"", "**ERROR** Failed to convert string [] to a big integer."},
    });
  }

  TEST(TextConversion, ToBoolWords) {
    const struct {
      const char *text;
      bool value;
    } words[] = {{"true", true},  {"T", true},   {"YES", true},  {"y", true},
                 {"On", true},    {"1", true},   {"False", false}, {"f", false},
                 {"no", false},   {"N", false},  {"OFF", false}, {"0", false}};
    for (const auto &word : words) {
      EXPECT_EQ(toBool(word.text), word.value) << word.text;
    }

    // Unlike the number conversions, toBool refuses a leading blank. The text %2 looks like a
    // place marker of QString::arg, and it has to appear in the message as it was given.
    expectFailures(toBool, {
        {" yes",
         "**ERROR** Failed to convert string [ yes] to a boolean. Please specify one of "
         "[1, on, t, true, y, yes] for true, or one of [0, f, false, n, no, off] for false."},
        {"%2",
         "**ERROR** Failed to convert string [%2] to a boolean. Please specify one of "
         "[1, on, t, true, y, yes] for true, or one of [0, f, false, n, no, off] for false."},
    });
  }

  TEST(TextConversion, StreamWritesEightBitTextUpToNul) {
    std::ostringstream stream;
    // The explicit length 5 carries the NUL and the "ef" behind it into the QString; without it
    // the string would already end at "cd".
    stream << QString("ab") << QString::fromLatin1("cd\0ef", 5);
    EXPECT_EQ(stream.str(), "abcd");
  }
}

namespace {
  // A locale that writes numbers the way many European locales do.
  struct CommaDecimalPoint : std::numpunct<char> {
    char do_decimal_point() const override {
      return ',';
    }
  };

  TEST(TextConversion, NumberTextsIgnoreTheProgramsLocale) {
    // The locale takes ownership of the facet, so the plain new needs no delete.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
    const QString half = toString(0.5);
    const QString large = toString(6.02214076e23);
    BigInt read = 0;
    double readDouble = 0.0;
    // An exception here must not skip restoring the locale, or later tests would run with the
    // decimal comma. It needs no report of its own: the variables keep their zeros and the
    // expectations below fail.
    try {
      read = toBigInt("12");
      readDouble = IString::ToDouble("2.5");
    }
    catch (IException &) {
    }
    std::locale::global(previous);

    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(large, "6.02214076e+23");
    EXPECT_EQ(read, 12);
    EXPECT_EQ(readDouble, 2.5);
  }
}
