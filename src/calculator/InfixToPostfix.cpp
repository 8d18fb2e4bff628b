/*
 * Converts infix text to postfix in two stages. tokenizeEquation spaces the symbols apart,
 * lower-cases the text and has formatFunctionCalls wrap the calls in parentheses; convert then
 * runs the tokens through an operator stack, with addOperator and closeParenthesis moving entries
 * from the stack to the output. Both stages look symbols up through the virtual isKnownSymbol and
 * findOperator, so a symbol added by a subclass is seen by both. For 2*-3 the stages give 2 * ( --
 * ( 3 ) ) and then 2 3 -- *.
 */
#include "InfixToPostfix.h"

#include <QStringList>

#include "IException.h"
#include "IString.h"
#include "InfixFunction.h"

namespace Tavi {
  namespace {
    //! The pieces of the text between white space, without empty ones.
    QStringList blankSeparated(const QString &text) {
      QStringList pieces;
      const QChar *characters = text.constData();
      const int n = text.size();
      int i = 0;
      while (i < n) {
        while (i < n && characters[i].isSpace()) {
          i++;
        }
        const int start = i;
        while (i < n && !characters[i].isSpace()) {
          i++;
        }
        if (i > start) {
          pieces.append(text.mid(start, i - start));
        }
      }
      return pieces;
    }

    //! Whether the token is the one character, tested without converting the character.
    bool isSymbol(const QString &token, char symbol) {
      return token.size() == 1 && token[0] == QLatin1Char(symbol);
    }

    //! Appends the token with a blank before it, without a temporary text.
    void appendToken(QString &text, const QString &token) {
      text += QLatin1Char(' ');
      text += token;
    }

    //! Appends the token with a blank on each side.
    void appendSpaced(QString &text, const QString &token) {
      appendToken(text, token);
      text += QLatin1Char(' ');
    }

    QString joined(const QStringList &tokens, int begin, int end) {
      QString text;
      for (int i = begin; i < end; i++) {
        appendToken(text, tokens[i]);
      }
      return text;
    }

    IException userError(const QString &message, const char *file, int line) {
      return IException(IException::UserError, message, file, line);
    }

    // The cast needs the table's own object: the copies on convert's stack are plain InfixOperator
    // values and have lost argumentCount. An entry that is no function counts as 0.
    int argumentCountOf(const InfixOperator &entry) {
      const InfixFunction *function = dynamic_cast<const InfixFunction *>(&entry);
      return function ? function->argumentCount : 0;
    }

    bool isLetterOrDigit(QChar c) {
      return c.isLetter() || c.isDigit();
    }
  }

  InfixToPostfix::InfixToPostfix() {
    initialize();
  }

  InfixToPostfix::~InfixToPostfix() {
    uninitialize();
  }

  // A higher precedence binds tighter, so 1+2<<3 becomes 1 2 3 << +, with the shift before the
  // sum. Names must be in lower case, since tokenizeEquation lower-cases the equation before they
  // are looked up.
  void InfixToPostfix::initialize() {
    appendEntry(new InfixOperator(7, "^"));
    appendEntry(new InfixOperator(5, "/"));
    appendEntry(new InfixOperator(5, "*"));
    appendEntry(new InfixOperator(3, "<<"));
    appendEntry(new InfixOperator(3, ">>"));
    appendEntry(new InfixOperator(2, "+"));
    appendEntry(new InfixOperator(2, "-"));
    for (const char *comparison : {">", "<", ">=", "<=", "==", "!="}) {
      appendEntry(new InfixOperator(1, comparison));
    }
    appendEntry(new InfixOperator(-1, "("));
    appendEntry(new InfixOperator(-1, ","));
    for (const char *name : {"--", "neg", "sqrt", "abs", "sin", "cos", "tan", "csc", "sec", "cot",
                             "asin", "acos", "atan"}) {
      appendEntry(new InfixFunction(name, 1));
    }
    appendEntry(new InfixFunction("atan2", 2));
    for (const char *name : {"sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "log", "log10",
                             "ln", "degs", "rads", "linemin", "linemax"}) {
      appendEntry(new InfixFunction(name, 1));
    }
    appendEntry(new InfixFunction("min", 2));
    appendEntry(new InfixFunction("max", 2));
    for (const char *name : {"line", "sample", "band", "pi", "e"}) {
      appendEntry(new InfixFunction(name, 0));
    }
  }

  // The hash holds the same pointers without owning them, so it is emptied before the entries are
  // deleted through m_operators, subclass additions included.
  void InfixToPostfix::uninitialize() {
    m_firstEntries.clear();
    for (InfixOperator *entry : m_operators) {
      delete entry;
    }
    m_operators.clear();
  }

  // The first entry for a token wins. A later one with the same inputString is kept for deletion
  // but not found by entryOf, so a subclass cannot replace a base symbol this way.
  void InfixToPostfix::appendEntry(InfixOperator *entry) {
    m_operators.append(entry);
    if (!m_firstEntries.contains(entry->inputString)) {
      m_firstEntries.insert(entry->inputString, entry);
    }
  }

  InfixOperator *InfixToPostfix::entryOf(const QString &representation) const {
    return m_firstEntries.value(representation, nullptr);
  }

  QString InfixToPostfix::convert(const QString &infix) {
    const QStringList tokens = blankSeparated(tokenizeEquation(infix));
    QString postfix;
    QStack<InfixOperator> theStack;
    // The counters catch two operators or two operands in a row. Parentheses leave them unchanged,
    // so 2 (3) fails at the 3 with two operands.
    int consecutiveOperators = 0;
    int consecutiveOperands = 0;

    for (const QString &token : tokens) {
      if (isSymbol(token, '(')) {
        theStack.push(*findOperator(token));
      }
      else if (isSymbol(token, ')')) {
        closeParenthesis(postfix, theStack);
      }
      else if (isKnownSymbol(token)) {
        InfixOperator *op = findOperator(token);
        addOperator(postfix, *op, theStack);
        if (!op->isFunction) {
          consecutiveOperators++;
          consecutiveOperands = 0;
        }
        else if (argumentCountOf(*op) > 0) {
          // Set to 1 rather than raised, because a function may follow an operator, as in 2 *
          // sin(3). An operator at the start of the argument then makes it 2 and fails.
          consecutiveOperators = 1;
          consecutiveOperands = 0;
        }
        else {
          // A function without arguments, such as pi, stands for a value and counts as an operand.
          consecutiveOperands++;
          consecutiveOperators = 0;
        }
      }
      else {
        if (!isNumber(token)) {
          throw userError("The operator '" + token + "' is not recognized.", TAVI_FILEINFO);
        }
        appendSpaced(postfix, token);
        consecutiveOperands++;
        consecutiveOperators = 0;
      }

      if (consecutiveOperators > 1) {
        throw userError("Missing an operand near the operator '" + token + "'.", TAVI_FILEINFO);
      }
      if (consecutiveOperands > 1) {
        throw userError("Missing an operator before " + token + ".", TAVI_FILEINFO);
      }
    }

    while (!theStack.isEmpty()) {
      const InfixOperator top = theStack.pop();
      if (isSymbol(top.outputString, '(')) {
        throw userError("There are too many opening parentheses ('(') in the equation.",
                        TAVI_FILEINFO);
      }
      appendSpaced(postfix, top.outputString);
    }
    // Commas pass through the stack like operators and reach the output: max(1+2,3) gives 1 2 + 3
    // , max here and 1 2 + 3 max once they are removed.
    postfix.remove(',');
    return cleanSpaces(postfix);
  }

  QString InfixToPostfix::tokenizeEquation(const QString &equation) {
    static const char *const twoCharacterOperators[] = {"--", "<<", ">>", ">=", "<=", "==", "!="};
    QString output;
    const int n = equation.size();
    output.reserve(3 * n);
    for (int i = 0; i < n; i++) {
      const QChar c = equation[i];
      if (isLetterOrDigit(c) || c.isSpace() || c == '.') {
        output += c;
        continue;
      }
      if (c == '[' || c == '{') {
        output += " ( ";
        continue;
      }
      if (c == ']' || c == '}') {
        output += " ) ";
        continue;
      }
      // The pairs are tried before the single characters, or >= would be split into > and =. The
      // bound keeps i + 1 inside the text.
      if (i < n - 1) {
        bool matched = false;
        for (const char *pair : twoCharacterOperators) {
          if (c == pair[0] && equation[i + 1] == pair[1]) {
            appendSpaced(output, QLatin1String(pair));
            matched = true;
            break;
          }
        }
        if (matched) {
          i++;
          continue;
        }
      }
      // The test i > 1 keeps equation[i - 2] in range, and the character there tells an exponent
      // from the constant e: in 1e-5 it is the digit 1, in 2*e-1 it is the *, so that minus is a
      // subtraction. Both cases of e are tested because lower-casing comes last.
      if (c == '-' && i > 1 && (equation[i - 1] == 'e' || equation[i - 1] == 'E') &&
          isLetterOrDigit(equation[i - 2])) {
        // The minus of a number's exponent, as in 1e-5.
        output += "-";
        continue;
      }
      if (c == '-') {
        int before = i - 1;
        while (before >= 0 && equation[before].isSpace()) {
          before--;
        }
        // With nothing or one of these symbols before it, the minus has no left operand: 2*-3 gets
        // --, while 5-3 and (2)-3 get a plain -.
        const bool negation = before < 0 || equation[before] == '(' ||
                              equation[before] == '/' || equation[before] == '*' ||
                              equation[before] == '+';
        output += negation ? " -- " : " - ";
        continue;
      }
      output += QLatin1Char(' ');
      output += c;
      output += QLatin1Char(' ');
    }
    return cleanSpaces(formatFunctionCalls(output.toLower()));
  }

  /**
   * The tokens of one text being rewritten, with what lets every nesting
   * level step over the calls inside its arguments instead of reading them
   * again: the closing parenthesis of each opening one, and how many tokens
   * before each position hold more than parentheses.
   */
  struct InfixToPostfix::CallText {
    // Both tables are filled in one pass. For the tokens ( ) 2, closing is 1, -1, -1 and
    // filledBefore is 0, 0, 0, 1.
    explicit CallText(const QString &equation) : tokens(blankSeparated(equation)) {
      const int n = tokens.size();
      closing.fill(-1, n);
      filledBefore.resize(n + 1);
      filledBefore[0] = 0;
      QVector<int> open;
      for (int i = 0; i < n; i++) {
        const QString &token = tokens[i];
        if (isSymbol(token, '(')) {
          open.append(i);
        }
        else if (isSymbol(token, ')') && !open.isEmpty()) {
          // takeLast gives the innermost parenthesis still open. An opening one that is not closed
          // keeps -1, and a surplus closing one is passed over here and left for closeParenthesis
          // to report.
          closing[open.takeLast()] = i;
        }
        bool onlyParentheses = true;
        for (QChar c : token) {
          if (c != '(' && c != ')') {
            onlyParentheses = false;
            break;
          }
        }
        filledBefore[i + 1] = filledBefore[i] + (onlyParentheses ? 0 : 1);
      }
    }

    //! The argument text as the call's reading gathered it: its tokens after blanks.
    QString text(int begin, int end) const {
      return joined(tokens, begin, end);
    }

    // The range includes begin but not end. Subtracting prefix counts answers without reading the
    // tokens between.
    bool holdsMoreThanParentheses(int begin, int end) const {
      return filledBefore[end] > filledBefore[begin];
    }

    QStringList tokens;
    QVector<int> closing;
    QVector<int> filledBefore;
  };

  QString InfixToPostfix::formatFunctionCalls(QString equation) {
    const CallText text(equation);
    QString result;
    formatCalls(text, 0, text.tokens.size(), 0, result);
    return result;
  }

  // The text is joined just for an argument that checkArgument will reject, because joining at
  // each nesting level would read the inner tokens again and again. In atan2( ,2) the range is
  // empty and the error names argument 1.
  void InfixToPostfix::checkRange(const CallText &text, const QString &name, int argumentIndex,
                                  int begin, int end) {
    if (!text.holdsMoreThanParentheses(begin, end)) {
      checkArgument(name, argumentIndex, text.text(begin, end));
    }
  }

  // Each argument is rewritten by a call on its own range of tokens, as the
  // rewriting of its text alone would; tokens between an argument's own
  // parentheses are only stepped over at this level, as they would be only
  // counted.
  void InfixToPostfix::formatCalls(const CallText &text, int begin, int end, int nesting,
                                   QString &result) {
    if (nesting > MaximumCallNesting) {
      throw userError("Function calls are nested more than " + toString(MaximumCallNesting) +
                          " deep in the equation.",
                      TAVI_FILEINFO);
    }
    const QStringList &tokens = text.tokens;
    int next = begin;
    while (next < end) {
      const QString token = tokens[next++];
      if (!isFunction(token)) {
        appendToken(result, token);
        continue;
      }
      const InfixOperator *function = findOperator(token);
      const QString name = function->inputString;
      const int count = argumentCountOf(*function);
      // The outer parenthesis shields what is already on the stack. A function has precedence -1,
      // so addOperator would otherwise write out the * of 2*sin(3) ahead of the argument; with the
      // parenthesis popping stops there, and the result is 2 3 sin *.
      result += QLatin1String(" ( ");
      result += name;
      result += QLatin1String(" (");

      if (count == 0) {
        // Both pi and pi() become ( pi ( ) ), while pi(2) is refused.
        if (next < end && isSymbol(tokens[next], '(')) {
          next++;
          if (next >= end || !isSymbol(tokens[next], ')')) {
            throw userError("The function " + name + " should not have any arguments.",
                            TAVI_FILEINFO);
          }
          next++;
        }
        result += " ) ) ";
        continue;
      }

      if (count >= 2) {
        if (next >= end || !isSymbol(tokens[next], '(')) {
          throw userError("Missing parenthesis after " + name, TAVI_FILEINFO);
        }
        next++;
      }
      else {
        const bool parenthesis = next < end && isSymbol(tokens[next], '(');
        if (!parenthesis) {
          if (name != "--") {
            throw userError("Missing parenthesis after " + name, TAVI_FILEINFO);
          }
          // A negated operand without parentheses.
          const int operand = next;
          const QString operandText = operand < end ? tokens[operand] : QString();
          if (operand < end) {
            next++;
          }
          // A plain token is negated alone: -2^2 becomes ( -- ( 2 ) ) ^ 2, so the power applies to
          // the negated 2.
          if (!isFunction(operandText)) {
            appendToken(result, operandText);
            result += QLatin1String(" ) ) ");
            continue;
          }
          // A name without parentheses, such as pi in -pi, forms a range of its own. For -sin 2
          // that range holds sin alone, so the nested call finds no parenthesis and throws.
          if (next >= end || !isSymbol(tokens[next], '(')) {
            result += " ";
            formatCalls(text, operand, operand + 1, nesting + 1, result);
            result += " ) ) ";
            continue;
          }
          // The operand is the whole call, from its name to its closing parenthesis. The table
          // covers the full text, so a match beyond this range counts as missing too.
          const int close = text.closing[next];
          if (close < 0 || close >= end) {
            throw userError("Missing closing parentheses after '" + operandText + "'.",
                            TAVI_FILEINFO);
          }
          next = close + 1;
          result += " ";
          formatCalls(text, operand, next, nesting + 1, result);
          result += " ) ) ";
          continue;
        }
        next++;
      }

      // The arguments, up to the parenthesis that closes the call.
      int argumentIndex = 0;
      int argumentBegin = next;
      while (true) {
        if (next >= end) {
          throw userError("The definition of '" + name + "' is not complete.", TAVI_FILEINFO);
        }
        const QString &part = tokens[next];
        if (isSymbol(part, '(')) {
          // Jumping past nested parentheses keeps their commas out of the count: in
          // atan2(max(1,2),3) just the comma before the 3 separates arguments. An unclosed
          // parenthesis moves next to end, and the test above then throws.
          const int close = text.closing[next];
          next = close < 0 || close >= end ? end : close + 1;
          continue;
        }
        if (isSymbol(part, ')')) {
          const int argumentEnd = next++;
          // For min(1) argumentIndex is 0, below 1, so the call is refused.
          if (argumentIndex < count - 1) {
            throw userError("There were not enough arguments supplied to the function '" +
                                name + "'.",
                            TAVI_FILEINFO);
          }
          checkRange(text, name, argumentIndex, argumentBegin, argumentEnd);
          result += " ";
          formatCalls(text, argumentBegin, argumentEnd, nesting + 1, result);
          result += " ) ) ";
          break;
        }
        if (isSymbol(part, ',')) {
          const int argumentEnd = next++;
          checkRange(text, name, argumentIndex, argumentBegin, argumentEnd);
          // An argument before the last gets parentheses of its own, so its operators are written
          // out before the comma goes on the stack: max(1+2,3) becomes ( max ( ( 1 + 2 ) , 3 ) ).
          result += " ( ";
          formatCalls(text, argumentBegin, argumentEnd, nesting + 1, result);
          result += " ) , ";
          argumentIndex++;
          argumentBegin = next;
          // Reached by a comma after the last permitted argument, as in sin(1,2), where the index
          // becomes 1.
          if (argumentIndex == count) {
            throw userError("There were too many arguments supplied to the function '" + name +
                                "'.",
                            TAVI_FILEINFO);
          }
          continue;
        }
        next++;
      }
    }
  }

  QString InfixToPostfix::cleanSpaces(QString equation) {
    return blankSeparated(equation).join(' ');
  }

  // Parentheses count as nothing, so sin(()) is refused like sin(). argNum starts at 0, the
  // message at 1.
  void InfixToPostfix::checkArgument(QString funcName, int argNum, QString argument) {
    argument.remove(' ').remove('(').remove(')');
    if (argument.isEmpty()) {
      throw userError("Argument " + toString(argNum + 1) + " in function " + funcName +
                          " must not be empty.",
                      TAVI_FILEINFO);
    }
  }

  bool InfixToPostfix::isNumber(const QString &text) {
    try {
      toDouble(text);
      return true;
    }
    catch (IException &) {
      return false;
    }
  }

  bool InfixToPostfix::isKnownSymbol(QString representation) {
    return entryOf(representation) != nullptr;
  }

  // Throws instead of returning null, because convert and formatCalls dereference the result
  // directly. Overrides of isKnownSymbol and findOperator have to accept the same tokens, since
  // isFunction and convert ask the first and then rely on the second.
  InfixOperator *InfixToPostfix::findOperator(QString representation) {
    InfixOperator *entry = entryOf(representation);
    if (!entry) {
      throw userError("The operator '" + representation + "' is not recognized.", TAVI_FILEINFO);
    }
    return entry;
  }

  bool InfixToPostfix::isFunction(QString representation) {
    if (!isKnownSymbol(representation)) {
      return false;
    }
    return findOperator(representation)->isFunction;
  }

  // An entry of equal precedence is written out first, so operators group from the left: 8-3-2
  // gives 8 3 - 2 -. The opening parenthesis is tested by name because its -1 is not below the -1
  // of a function or comma. An entry that stays has to be pushed back, as it was popped for the
  // test.
  void InfixToPostfix::addOperator(QString &postfix, const InfixOperator &op,
                                   QStack<InfixOperator> &theStack) {
    while (!theStack.isEmpty()) {
      const InfixOperator top = theStack.pop();
      if (isSymbol(top.inputString, '(') || top.precedence < op.precedence) {
        theStack.push(top);
        break;
      }
      appendSpaced(postfix, top.outputString);
    }
    theStack.push(op);
  }

  // Neither parenthesis reaches the output. In ( sin ( 2 ) ) the inner closing one just drops its
  // partner, and the outer one writes sin, after its argument.
  void InfixToPostfix::closeParenthesis(QString &postfix, QStack<InfixOperator> &theStack) {
    while (true) {
      if (theStack.isEmpty()) {
        throw userError("There are too many closing parentheses (')') in the equation.",
                        TAVI_FILEINFO);
      }
      const InfixOperator top = theStack.pop();
      if (isSymbol(top.inputString, '(')) {
        return;
      }
      appendSpaced(postfix, top.outputString);
    }
  }
}
