// The inline calculator evaluating a * 2 + sin(b) 10^6 times with
// one-element variables given by a pool, in ns per evaluation with the heap
// allocations of each, beside muparser evaluating the same expression over
// the same values; each the best of seven rounds taken in turns. Every
// result is compared with muparser's.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <muParser.h>

#include "../BenchmarkMain.h"
#include "AllocationCount.h"
#include "CalculatorVariablePool.h"
#include "InlineCalculator.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;
  const int evaluations = 1000000;
  const int rounds = 7;

  //! The two variables as a program keeps them, changed before every evaluation.
  class TwoVariables : public CalculatorVariablePool {
    public:
      bool exists(const QString &variable) const override {
        return variable.size() == 1 && (variable[0] == 'a' || variable[0] == 'b');
      }

      QVector<double> value(const QString &variable, const int &) const override {
        return variable[0] == 'a' ? a : b;
      }

      QVector<double> a{0.0};
      QVector<double> b{0.0};
  };

  double aAt(int i) { return i * 0.001 - 17.0; }
  double bAt(int i) { return i * 0.0007 + 0.3; }
}

int main() {
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);

  InlineCalculator calculator;
  calculator.compile("a * 2 + sin(b)");
  TwoVariables pool;
  mu::Parser parser;
  double a = 0.0;
  double b = 0.0;
  parser.DefineVar("a", &a);
  parser.DefineVar("b", &b);
  parser.SetExpr("a * 2 + sin(b)");
  std::vector<double> ours(evaluations);
  std::vector<double> theirs(evaluations);

  // The best of several rounds of each, taken in turns, so that a busy
  // machine slows both alike and the figures are their quietest.
  double inlineBest = 0.0;
  double muparserBest = 0.0;
  long long allocations = -1;
  for (int round = 0; round < rounds; round++) {
    // The calculator keeps its working vectors from the evaluation before.
    calculator.evaluate(&pool);
    const long long allocationsBefore = Bench::allocationCount();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < evaluations; i++) {
      pool.a[0] = aAt(i);
      pool.b[0] = bAt(i);
      ours[size_t(i)] = calculator.evaluate(&pool).constFirst();
    }
    Clock::time_point end = Clock::now();
    if (round == 0) {
      allocations = Bench::allocationCount() - allocationsBefore;
    }
    const double ns = std::chrono::duration<double, std::nano>(end - start).count() / evaluations;
    inlineBest = round == 0 ? ns : std::min(inlineBest, ns);

    parser.Eval();
    start = Clock::now();
    for (int i = 0; i < evaluations; i++) {
      a = aAt(i);
      b = bAt(i);
      theirs[size_t(i)] = parser.Eval();
    }
    end = Clock::now();
    const double peer = std::chrono::duration<double, std::nano>(end - start).count() / evaluations;
    muparserBest = round == 0 ? peer : std::min(muparserBest, peer);
  }

  long long differing = 0;
  for (int i = 0; i < evaluations; i++) {
    if (std::memcmp(&ours[size_t(i)], &theirs[size_t(i)], sizeof(double)) != 0) {
      differing++;
    }
  }
  std::printf("a * 2 + sin(b), %d evaluations, best of %d rounds: InlineCalculator %6.1f "
              "ns/evaluation (%.2f allocations each), muparser %6.1f ns/evaluation (%.2f times), "
              "%lld results differing\n",
              evaluations, rounds, inlineBest,
              allocations < 0 ? -1.0 : double(allocations) / evaluations, muparserBest,
              inlineBest / muparserBest, differing);
  return 0;
}
