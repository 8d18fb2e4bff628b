// Registration algorithms that exist only for the tests: a Pearson
// correlation (larger is better, a perfect match 1) and a mean absolute
// difference (smaller is better, a perfect match 0), each over the pixel
// pairs whose two values lie in their chips' valid ranges; and a scripted
// registrar that ends as its template says.

#include "TestAutoReg.h"

#include <cmath>
#include <cstring>

#include "Pvl.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    namespace {
      bool valid(const Chip &chip, double value) {
        return value >= chip.GetValidMinimum() && value <= chip.GetValidMaximum();
      }

      /**
       * The sums of a correlation, each in four lanes: the chips' values
       * taken line after line, value i goes to lane i % 4, and a pair with
       * an invalid value, or a lane past the last value, adds zeros. The
       * squares and products are added by fused multiply-adds. The count of
       * valid pairs is exact however it is taken, and the lanes are added up
       * the same way whichever code computes them, so both give the same fit.
       */
      struct Sums {
        double n = 0.0;
        double p[4] = {}, q[4] = {}, pp[4] = {}, qq[4] = {}, pq[4] = {};
      };

      struct Ranges {
        double pMin, pMax, qMin, qMax;
      };

      Sums sumsOf(const double *p, const double *q, int count, const Ranges &r) {
        Sums sums;
        for (int i = 0; i < count; i += 4) {
          for (int k = 0; k < 4; k++) {
            const bool there = i + k < count;
            const double pk = there ? p[i + k] : 0.0, qk = there ? q[i + k] : 0.0;
            const bool both =
                there && pk >= r.pMin && pk <= r.pMax && qk >= r.qMin && qk <= r.qMax;
            const double pv = both ? pk : 0.0, qv = both ? qk : 0.0;
            sums.n += both ? 1.0 : 0.0;
            sums.p[k] += pv;
            sums.q[k] += qv;
            sums.pp[k] = std::fma(pv, pv, sums.pp[k]);
            sums.qq[k] = std::fma(qv, qv, sums.qq[k]);
            sums.pq[k] = std::fma(pv, qv, sums.pq[k]);
          }
        }
        return sums;
      }

#if defined(__x86_64__) && defined(__GNUC__)
      typedef double Quad __attribute__((vector_size(32)));
      typedef long long Mask __attribute__((vector_size(32)));

      //! The same sums, each sum's four lanes in one AVX register.
      __attribute__((target("avx2,fma,popcnt"))) Sums sumsOfAvx2(const double *p,
                                                                 const double *q, int count,
                                                                 const Ranges &r) {
        const Quad zero = {0.0, 0.0, 0.0, 0.0};
        Quad sp = zero, sq = zero, spp = zero, sqq = zero, spq = zero;
        long long valid = 0;
        auto add = [&](const Quad &pk, const Quad &qk,
                       const Mask &both) __attribute__((target("avx2,fma,popcnt"))) {
          const Quad pv = both ? pk : zero, qv = both ? qk : zero;
          valid += __builtin_popcount(__builtin_ia32_movmskpd256((Quad)both));
          sp += pv;
          sq += qv;
          spp = __builtin_ia32_vfmaddpd256(pv, pv, spp);
          sqq = __builtin_ia32_vfmaddpd256(qv, qv, sqq);
          spq = __builtin_ia32_vfmaddpd256(pv, qv, spq);
        };
        int i = 0;
        for (; i + 4 <= count; i += 4) {
          Quad pk, qk;
          std::memcpy(&pk, p + i, sizeof pk);
          std::memcpy(&qk, q + i, sizeof qk);
          add(pk, qk, (pk >= r.pMin) & (pk <= r.pMax) & (qk >= r.qMin) & (qk <= r.qMax));
        }
        if (i < count) {
          const int left = count - i;
          const Quad pk = {p[i], left > 1 ? p[i + 1] : 0.0, left > 2 ? p[i + 2] : 0.0, 0.0};
          const Quad qk = {q[i], left > 1 ? q[i + 1] : 0.0, left > 2 ? q[i + 2] : 0.0, 0.0};
          const Quad lane = {0.0, 1.0, 2.0, 3.0};
          add(pk, qk, (lane < double(left)) & (pk >= r.pMin) & (pk <= r.pMax) &
                          (qk >= r.qMin) & (qk <= r.qMax));
        }
        Sums sums;
        sums.n = double(valid);
        std::memcpy(sums.p, &sp, sizeof sp);
        std::memcpy(sums.q, &sq, sizeof sq);
        std::memcpy(sums.pp, &spp, sizeof spp);
        std::memcpy(sums.qq, &sqq, sizeof sqq);
        std::memcpy(sums.pq, &spq, sizeof spq);
        return sums;
      }

      const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
               __builtin_cpu_supports("popcnt");
      }();
#else
      const bool hasAvx2 = false;
      Sums sumsOfAvx2(const double *p, const double *q, int count, const Ranges &r) {
        return sumsOf(p, q, count, r);
      }
#endif

      double total(const double lanes[4]) {
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
      }
    }


    double PearsonCorrelation::MatchAlgorithm(Chip &pattern, Chip &subsearch) {
      const Ranges ranges{pattern.GetValidMinimum(), pattern.GetValidMaximum(),
                          subsearch.GetValidMinimum(), subsearch.GetValidMaximum()};
      // Both chips have the same size, so their values pair up line after line.
      const int count = pattern.Samples() * pattern.Lines();
      const Sums sums = hasAvx2
                            ? sumsOfAvx2(pattern.Values(), subsearch.Values(), count, ranges)
                            : sumsOf(pattern.Values(), subsearch.Values(), count, ranges);
      const double n = sums.n;
      if (n < 2.0) return Null;
      const double sumP = total(sums.p), sumQ = total(sums.q);
      const double spreadP = n * total(sums.pp) - sumP * sumP;
      const double spreadQ = n * total(sums.qq) - sumQ * sumQ;
      if (!(spreadP > 0.0) || !(spreadQ > 0.0)) return Null;
      return (n * total(sums.pq) - sumP * sumQ) / std::sqrt(spreadP * spreadQ);
    }


    double MeanAbsoluteDifference::MatchAlgorithm(Chip &pattern, Chip &subsearch) {
      double n = 0.0, sum = 0.0;
      for (int l = 1; l <= pattern.Lines(); l++) {
        for (int s = 1; s <= pattern.Samples(); s++) {
          const double p = pattern.GetValue(s, l);
          const double q = subsearch.GetValue(s, l);
          if (!valid(pattern, p) || !valid(subsearch, q)) continue;
          n++;
          sum += std::fabs(p - q);
        }
      }
      return n > 0.0 ? sum / n : Null;
    }


    double ScriptedAutoReg::MatchAlgorithm(Chip &, Chip &) {
      return Null;
    }


    int ScriptedAutoReg::Registration(Chip &sChip, Chip &, Chip &, int, int, int, int, int,
                                      int) {
      const PvlGroup &script = RegistrationTemplate().findGroup("Algorithm");
      auto value = [&script](const char *name, double otherwise) {
        return script.hasKeyword(name) ? double(script[name]) : otherwise;
      };
      m_chipSample = sChip.TackSample() + value("SampleOffset", 0.0);
      m_chipLine = sChip.TackLine() + value("LineOffset", 0.0);
      m_bestFit = value("Fit", Null);
      m_sampleMovement = value("SampleMovement", 0.0);
      m_lineMovement = value("LineMovement", 0.0);
      return int(value("Status", 1.0));
    }
  }
}

extern "C" Tavi::AutoReg *PearsonCorrelationPlugin(Tavi::Pvl &templatePvl) {
  return new Tavi::Testing::PearsonCorrelation(templatePvl);
}

extern "C" Tavi::AutoReg *MeanAbsoluteDifferencePlugin(Tavi::Pvl &templatePvl) {
  return new Tavi::Testing::MeanAbsoluteDifference(templatePvl);
}

extern "C" Tavi::AutoReg *NothingAutoRegPlugin(Tavi::Pvl &) {
  return nullptr;
}

extern "C" Tavi::AutoReg *ScriptedAutoRegPlugin(Tavi::Pvl &templatePvl) {
  return new Tavi::Testing::ScriptedAutoReg(templatePvl);
}
