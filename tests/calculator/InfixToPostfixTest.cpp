/*
 * Pins down how three converters turn infix equations into postfix: the general one, the one for
 * cube equations, which adds file operands and cube functions, and the inline one, which takes
 * unknown names as variables. Most checks are tables of equations sent through two helpers, one
 * comparing the postfix and the other the error message. A few tests call the steps inside a
 * conversion directly, or keep one converter to see what it remembers. Long and deeply nested
 * equations mark the limits.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QString>

#include "CubeInfixToPostfix.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "InfixToPostfix.h"
#include "InlineInfixToPostfix.h"
#include "QtPrinting.h"

using namespace Tavi;
using Tavi::Testing::expectError;
using Tavi::Testing::expectFailure;

namespace {
  struct Conversion {
    const char *infix;
    const char *postfix;
  };

  struct Refusal {
    const char *infix;
    const char *message;
  };

  // The converter type is a template parameter, so one helper serves all three classes. Each row
  // gets a new converter, so names learned from one equation cannot help the next.
  template <class Converter>
  void expectConversions(const std::vector<Conversion> &conversions) {
    for (const Conversion &c : conversions) {
      Converter converter;
      // An unexpected exception is recorded as a failure of its own row, and the remaining rows
      // still run.
      try {
        EXPECT_EQ(QString(c.postfix), converter.convert(c.infix)) << c.infix;
      }
      catch (IException &e) {
        ADD_FAILURE() << c.infix << ": " << e.what();
      }
    }
  }

  // Each equation must throw a UserError with the given message. As with conversions, each row has
  // its own converter.
  template <class Converter> void expectRefusals(const std::vector<Refusal> &refusals) {
    for (const Refusal &r : refusals) {
      SCOPED_TRACE(r.infix);
      Converter converter;
      expectError([&] { converter.convert(r.infix); }, IException::UserError, r.message);
    }
  }

  // The text joined to itself count times, and nothing at all for a count of 0.
  QString repeated(const QString &text, int count) {
    QString result;
    for (int i = 0; i < count; i++) {
      result += text;
    }
    return result;
  }
}

// The postfix token -- is negation and takes one operand, while - is subtraction and takes two.
// Names come out in lower case, and square and curly brackets work like parentheses.
TEST(InfixToPostfix, ConvertsByPrecedenceWithFunctionsNegationAndParentheses) {
  // Some orders differ from common habit. Powers group from the left, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2
  // = 64 and not 512. Negation comes before a power, so -2 ^ 2 is 4. Shifts come before addition:
  // 1 << 2 + 3 >> 1 adds two shifted values. Comparisons come after addition.
  expectConversions<InfixToPostfix>({
      {"1 + 2 * 3", "1 2 3 * +"},
      {"(1 + 2) * 3", "1 2 + 3 *"},
      {"[1 + 2] * 3", "1 2 + 3 *"},
      {"{1+2}*3", "1 2 + 3 *"},
      {"6 / 2 * 3", "6 2 / 3 *"},
      {"2 ^ 3 ^ 2", "2 3 ^ 2 ^"},
      {"-2 ^ 2", "2 -- 2 ^"},
      {"3 * -2", "3 2 -- *"},
      {"-(1 + 2)", "1 2 + --"},
      {"max(1, (-2))", "1 2 -- max"},
      {"1--1", "1 1 --"},
      {"1e-5 + 1", "1e-5 1 +"},
      {"2E-3*4", "2e-3 4 *"},
      {"SIN(PI)", "pi sin"},
      {"pi()", "pi"},
      {"-pi", "pi --"},
      {"-sin(1)", "1 sin --"},
      {"neg(2)", "2 neg"},
      {"atan2(1, 2)", "1 2 atan2"},
      {"min(1, max(2, 3 + 4))", "1 2 3 4 + max min"},
      {"sqrt(abs(-4))", "4 -- abs sqrt"},
      {"sin(1) cos(1)", "1 sin 1 cos"},
      {"1 >= 2 == 0", "1 2 >= 0 =="},
      {"1 < 2 + 3", "1 2 3 + <"},
      {"1 << 2 + 3 >> 1", "1 2 << 3 1 >> +"},
      {"1 + 2 << 3", "1 2 3 << +"},
      {"1 != 2", "1 2 !="},
      {"1, 2", "1 2"},
      {"line - 1", "line 1 -"},
      {"band-1", "band 1 -"},
      {"sample * 2", "sample 2 *"},
      {"linemax(2) + e", "2 linemax e +"},
      {"degs(rads(180))", "180 rads degs"},
      {"1\t+\n2", "1 2 +"},
  });
}

TEST(InfixToPostfix, NormalisesTokensAndRewritesEveryCall) {
  InfixToPostfix converter;
  EXPECT_EQ("1 ( -- ( 1 ) )", converter.tokenizeEquation("1--1"));
  // A call is wrapped in parentheses as a whole, and so is the argument before a comma, so that x
  // + y in the next check is finished before the comma is met.
  EXPECT_EQ("( atan2 ( ( y ) , x ) )", converter.tokenizeEquation("ATAN2(y, x)"));
  EXPECT_EQ("( max ( ( x + y ) , z ) )", converter.tokenizeEquation("max(x + y, z)"));
  // Negation is rewritten as a call of --, so later steps can treat it like a function with one
  // argument.
  EXPECT_EQ("( -- ( x ) )", converter.tokenizeEquation("-x"));
  EXPECT_EQ("( -- ( ( sin ( x ) ) ) )", converter.tokenizeEquation("-sin(x)"));
  // A minus after an operand stays a plain operator, and the two characters of <= stay together as
  // one token.
  EXPECT_EQ("1 - 2 <= 3", converter.tokenizeEquation("1-2<=3"));
  // A constant is a function without arguments. It is given empty parentheses when it has none,
  // and the next check shows that existing ones are not doubled.
  EXPECT_EQ("( pi ( ) )", converter.cleanSpaces(converter.formatFunctionCalls("pi")));
  EXPECT_EQ("( pi ( ) )", converter.cleanSpaces(converter.formatFunctionCalls("pi ( )")));
  EXPECT_EQ("a b c", converter.cleanSpaces("  a   b c  "));
  EXPECT_TRUE(converter.isKnownSymbol("atan2"));
  // The lookup itself minds the case. ATAN2 works in an equation because tokenizing turns it to
  // lower case first.
  EXPECT_FALSE(converter.isKnownSymbol("ATAN2"));
  EXPECT_TRUE(converter.isFunction("e"));
  EXPECT_FALSE(converter.isFunction("+"));
  EXPECT_FALSE(converter.isFunction("x"));
  EXPECT_EQ(7, converter.findOperator("^")->precedence);
  // An unknown name makes the lookup throw, so a caller does not get an empty result to test for.
  expectError([&] { converter.findOperator("x"); }, IException::UserError,
              "The operator 'x' is not recognized.");
}

// The tables hold near misses of equations that convert, so a change to the tokenizer is likely to
// show up here first.
TEST(InfixToPostfix, RefusesEveryMalformedEquationWithItsMessage) {
  // A minus directly after ^, another minus or a comma is not taken as a negation, while 3 * -2
  // and max(1, (-2)) convert above. Without blanks line-1 and sample-1 stay single tokens and are
  // unknown, although band-1 is split. A missing parenthesis gets a different message depending on
  // whether the call is negated.
  expectRefusals<InfixToPostfix>({
      {"2 ^ -2", "Missing an operand near the operator '-'."},
      {"1 - -1", "Missing an operand near the operator '-'."},
      {"max(1, -2)", "Missing an operand near the operator '-'."},
      {"1 + * 2", "Missing an operand near the operator '*'."},
      {"line-1", "The operator 'line-1' is not recognized."},
      {"sample-1", "The operator 'sample-1' is not recognized."},
      {"foo + 1", "The operator 'foo' is not recognized."},
      {"1 $ 2", "The operator '$' is not recognized."},
      {"pi(2)", "The function pi should not have any arguments."},
      {"atan2(1, 2, 3)", "There were too many arguments supplied to the function 'atan2'."},
      {"sin(1, 2)", "There were too many arguments supplied to the function 'sin'."},
      {"atan2(1)", "There were not enough arguments supplied to the function 'atan2'."},
      {"min(1,)", "Argument 2 in function min must not be empty."},
      {"min((),1)", "Argument 1 in function min must not be empty."},
      {"sin()", "Argument 1 in function sin must not be empty."},
      {"sin 2", "Missing parenthesis after sin"},
      {"max 1", "Missing parenthesis after max"},
      {"sin", "Missing parenthesis after sin"},
      {"-sin", "Missing parenthesis after sin"},
      {"sin(1", "The definition of 'sin' is not complete."},
      {"-sin(1", "Missing closing parentheses after 'sin'."},
      {"(1 + 2", "There are too many opening parentheses ('(') in the equation."},
      {"1 + 2)", "There are too many closing parentheses (')') in the equation."},
      {"1 2", "Missing an operator before 2."},
      {"pi 2", "Missing an operator before 2."},
  });
}

TEST(InfixToPostfix, NestingIsBoundedAndLongEquationsConvert) {
  // Taken from the class so that the accepted and refused depths follow it. The messages below
  // spell out 256, so they have to change together with the constant.
  const int limit = InfixToPostfix::MaximumCallNesting;
  InfixToPostfix converter;
  const QString deepest = repeated("sin(", limit) + "1" + repeated(")", limit);
  // Exactly the limit is still accepted: each sin closes after the one inside it, so they line up
  // behind the single operand.
  EXPECT_EQ("1" + repeated(" sin", limit), converter.convert(deepest));
  expectError(
      [&] { converter.convert(repeated("sin(", limit + 1) + "1" + repeated(")", limit + 1)); },
      IException::UserError, "Function calls are nested more than 256 deep in the equation.");
  // Each negation counts as a call, so this nesting must end in the same error, far beyond the
  // limit, and not exhaust the program's stack.
  expectError([&] { converter.convert(repeated("-(", 100000) + "1" + repeated(")", 100000)); },
              IException::UserError,
              "Function calls are nested more than 256 deep in the equation.");
  // Parentheses alone are no calls: their depth is the stack's.
  EXPECT_EQ("1", converter.convert(repeated("(", 50000) + "1" + repeated(")", 50000)));

  const int terms = 100000;
  const QString sum = "1" + repeated(" + 1", terms - 1);
  // 100000 terms need 99999 additions. The first two terms share the opening 1 1 +, which leaves
  // 99998 repeats.
  EXPECT_EQ("1 1 +" + repeated(" 1 +", terms - 2), converter.convert(sum));
}

// A file operand is the letter f followed by digits, and it behaves like a constant, which is why
// f1() is accepted as well.
TEST(CubeInfixToPostfix, FileOperandsAndCubeFunctionsConvert) {
  // The digits are passed on as written, so f007 keeps its zeros. The number is not checked here:
  // f0 converts, and it is the calculator that refuses it when the equation is prepared.
  expectConversions<CubeInfixToPostfix>({
      {"f1 + f2", "f1 f2 +"},
      {"F1 * 2", "f1 2 *"},
      {"f1() - f2", "f1 f2 -"},
      {"cubeavg(f1)", "f1 cubeavg"},
      {"(f1 - cubemin(f1)) / (cubemax(f1) - cubemin(f1))",
       "f1 f1 cubemin - f1 cubemax f1 cubemin - /"},
      {"cubestd(f3)", "f3 cubestd"},
      {"ina(f1)", "f1 ina"},
      {"lat(f2)", "f2 lat"},
      {"pha(f2) * 2", "f2 pha 2 *"},
      {"phal(f1) + emal(f1) + inal(f1)", "f1 phal f1 emal + f1 inal +"},
      {"phac(f1) - emac(f1) + inac(f1)", "f1 phac f1 emac - f1 inac +"},
      {"lon(f1) + res(f1) + radius(f1) + ema(f1)", "f1 lon f1 res + f1 radius + f1 ema +"},
      {"f0", "f0"},
      {"f007", "f007"},
      {"-f1", "f1 --"},
      {"f1 + f1", "f1 f1 +"},
  });
  // The f alone and f1a do not fit the pattern of a file operand, and unknown names are refused as
  // in the general converter.
  expectRefusals<CubeInfixToPostfix>({
      {"pha f1", "Missing parenthesis after pha"},
      {"f", "The operator 'f' is not recognized."},
      {"f1a", "The operator 'f1a' is not recognized."},
      {"f1 f2", "Missing an operator before f2."},
      {"x + f1", "The operator 'x' is not recognized."},
  });
  CubeInfixToPostfix converter;
  EXPECT_TRUE(converter.isKnownSymbol("f12"));
  EXPECT_FALSE(converter.isKnownSymbol("f"));
  // The operator found for a file operand carries the operand's own name as its output, so the
  // number reaches the postfix.
  EXPECT_EQ("f12", converter.findOperator("f12")->outputString);
  expectError([&] { converter.findOperator("g1"); }, IException::UserError,
              "The operator 'g1' is not recognized.");
}

TEST(InlineInfixToPostfix, EveryOtherTokenIsAVariable) {
  // The remainder binds more loosely than addition: x + y % z is (x + y) % z. The word and ranks
  // level with >, taken from the left, so x > 0 and y > 0 means ((x > 0) and y) > 0. Comparisons
  // joined by and need parentheses to be grouped otherwise.
  expectConversions<InlineInfixToPostfix>({
      {"x + 1", "x 1 +"},
      {"X * Y", "x y *"},
      {"x - y - z", "x y - z -"},
      {"x + y % z", "x y + z %"},
      {"x % y * z", "x y z * %"},
      {"mod(7, 2)", "7 2 mod"},
      {"fmod(x, 0.5)", "x 0.5 fmod"},
      {"x > 0 and y > 0", "x 0 > y and 0 >"},
      {"a & b | c or d", "a b & c | d or"},
      {"sin(x)", "x sin"},
      {"-alpha ^ 2", "alpha -- 2 ^"},
      {"max(a1, b2)", "a1 b2 max"},
  });
  expectRefusals<InlineInfixToPostfix>({
      {"my_var", "Missing an operator before _."},
      {"1 2", "Missing an operator before 2."},
      {"x y", "Missing an operator before y."},
      {"(x)(y)", "The function ) should not have any arguments."},
      {"mod(x)", "There were not enough arguments supplied to the function 'mod'."},
  });

  // One converter is kept for the checks below, because converting an equation adds its variables
  // to the converter's table.
  InlineInfixToPostfix converter;
  EXPECT_EQ("x y *", converter.convert("X * Y"));
  EXPECT_TRUE(converter.exists("x"));
  // Unlike the operator lookup of the general converter, this one finds a name in either case.
  EXPECT_TRUE(converter.exists("X"));
  EXPECT_TRUE(converter.exists("y"));
  EXPECT_FALSE(converter.exists("z"));
  EXPECT_TRUE(converter.isScalar("1e3"));
  EXPECT_FALSE(converter.isScalar("x"));
  EXPECT_FALSE(converter.isVariable(""));
  EXPECT_FALSE(converter.isKnownSymbol(""));
  EXPECT_FALSE(converter.isKnownSymbol("2.5"));
  // Asking about an unseen name is not a pure query: it enters the name as a variable, which is
  // why w exists afterwards although no equation used it.
  EXPECT_TRUE(converter.isKnownSymbol("w"));
  EXPECT_TRUE(converter.exists("w"));
  // The inline converter puts its own message on top and keeps the plain lookup's message as the
  // cause.
  expectFailure([&] { converter.findOperator(""); }, IException::UserError,
                "**USER ERROR** The token '' is not recognized as an operator, function or "
                "variable.\n**USER ERROR** The operator '' is not recognized.");

  // Every variable joins the table once; many of them still convert at once.
  const int count = 20000;
  QString sum = "v0";
  QString postfix = "v0";
  for (int i = 1; i < count; i++) {
    sum += " + v" + QString::number(i);
    // The sum groups from the left, so each further variable is followed at once by its plus: v0
    // v1 + v2 +.
    postfix += " v" + QString::number(i) + " +";
  }
  EXPECT_EQ(postfix, InlineInfixToPostfix().convert(sum));
}
