/*
 * Checks and stores the atmospheric parameters of a definition, builds the tables that concrete
 * models interpolate, and evaluates exponential integrals. The constructor passes the numeric
 * keywords through the public setters, so a definition and a caller meet the same limits. The
 * table builders step the incidence from 0 to 90 degrees; where they integrate, they hand this
 * object itself to NumericalAtmosApprox, so the switch and the incidence must be set before each
 * integration. A build therefore leaves its own last incidence in the members, not the one a
 * setter stored. En, Ei and G11Prime are independent of this state.
 */
#include "AtmosModel.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "IException.h"
#include "IString.h"
#include "NumericalAtmosApprox.h"
#include "PhotoModel.h"
#include "PhotometricAlgorithm.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    const double Pi = 3.141592653589793;
    //! 2 pi / 180: the incidence step of one degree times the full azimuth, in radians.
    const double TableScale = 0.03490658503988659;
    // Five times TableScale, because the coarse sum steps by 5 degrees instead of 1.
    const double ShadowTableScale = 0.17453292519943295;
    // Whole degrees from 0 to 90 with both ends, so a table index is also its incidence in
    // degrees.
    const int IncidenceSteps = 91;

    double radiansOf(double degrees) {
      return degrees * Pi / 180.0;
    }

    QString text(double value) {
      return toString(value, 14);
    }

    // The prefix brings the opening bracket and the closing one is added here. File and line are
    // passed in so that the exception points at the setter that refused the value, not at this
    // helper.
    IException invalid(const QString &prefix, const QString &value, const char *file,
                       int line) {
      return IException(IException::UserError, prefix + value + "]", file, line);
    }

    //! The upper-cased switch text, which must be "NO" or "YES".
    bool yesOrNo(const std::string &value, const char *prefix, const char *file, int line) {
      // Case is ignored, so "yes" and "Yes" both count as yes; empty text is refused like any
      // other word.
      const QString upper = QString::fromStdString(value).toUpper();
      if (upper != "NO" && upper != "YES") {
        throw invalid(prefix, upper, file, line);
      }
      return upper == "YES";
    }

    //! The trapezoid weight of an incidence step: half at both ends of the table.
    double weightOf(int step, int lastStep) {
      return (step == 0 || step == lastStep) ? 0.5 : 1.0;
    }

    //! Resets a spline to a clamped cubic through the table with natural ends.
    void clampedSpline(NumericalApproximation &spline, const std::vector<double> &x,
                       const std::vector<double> &y) {
      // The reset comes first so that a rebuilt table replaces the points of the previous one. The
      // end slopes of 1.0e30 are markers that leave the ends natural, not real derivatives.
      spline.Reset();
      spline.SetInterpType(NumericalApproximation::CubicClamped);
      spline.AddData(x, y);
      spline.SetCubicClampedEndptDeriv(1.0e30, 1.0e30);
    }
  }


  // Defaults are set first and each keyword present then replaces its own. The Tau and Wha of the
  // last tables start at -1 and 1.0e30, which the setters would refuse, so TauOrWhaChanged reports
  // true until a model records the values it built with.
  AtmosModel::AtmosModel(Pvl &pvl, PhotoModel &pmodel)
      : p_atmosAtmSwitch(0), p_atmosNinc(IncidenceSteps), p_atmosBha(0.85),
        p_atmosBharef(0.0), p_atmosHgaref(0.0), p_atmosTauref(0.0), p_atmosTauold(0.0),
        p_atmosWharef(0.0), p_atmosResults{0.0, 0.0, 0.0, 0.0, 0.0}, p_atmosHga(0.68),
        p_atmosTau(0.28), p_atmosWha(0.95), p_atmosAb(0.0), p_atmosHnorm(0.003),
        p_atmosAddOffset(false), p_atmosEstTau(false), p_atmosIncTable(IncidenceSteps, 0.0),
        p_atmosAhTable(IncidenceSteps, 0.0), p_atmosHahgsb(0.0),
        p_atmosHahgtTable(IncidenceSteps, 0.0), p_atmosHahgt0Table(IncidenceSteps, 0.0),
        p_atmosInc(0.0), p_atmosPhi(0.0), p_atmosCosinc(0.0), p_atmosSininc(0.0),
        p_atmosCosphi(0.0), p_atmosEulgam(0.5772156),
        p_atmosAhSpline(NumericalApproximation::CubicNatural),
        p_atmosHahgtSpline(NumericalApproximation::CubicNatural),
        p_atmosHahgt0Spline(NumericalApproximation::CubicNatural), p_standardConditions(false),
        p_atmosAlgName("Unknown"), p_atmosPM(&pmodel), p_atmosNulneg(false),
        p_atmosTauTables(-1.0), p_atmosWhaTables(1.0e30) {
    PvlGroup &algorithm = PhotometricAlgorithm::group(pvl, "AtmosphericModel");

    auto number = [&algorithm](const char *keyword) {
      return toDouble(algorithm[keyword][0]);
    };
    // The switches of a definition are compared as written: only "YES" is yes.
    auto isYes = [&algorithm](const char *keyword) {
      return algorithm[keyword][0] == "YES";
    };

    if (algorithm.hasKeyword("Nulneg")) {
      p_atmosNulneg = isYes("Nulneg");
    }
    if (algorithm.hasKeyword("Tau")) {
      SetAtmosTau(number("Tau"));
    }
    // Taken after Tau is read, so that it holds the definition's Tau, or the default 0.28 without
    // one. SetStandardConditions(false) then has a valid value to put back even if standard
    // conditions were never switched on.
    p_atmosTauold = p_atmosTau;
    if (algorithm.hasKeyword("Tauref")) {
      SetAtmosTauref(number("Tauref"));
    }
    if (algorithm.hasKeyword("Wha")) {
      SetAtmosWha(number("Wha"));
    }
    // The reference values of Wha, Hga and Bha have no keywords here: each copies its parameter
    // once that is final, whether read or defaulted, and later calls to the setters leave it
    // alone.
    p_atmosWharef = p_atmosWha;
    if (algorithm.hasKeyword("Hga")) {
      SetAtmosHga(number("Hga"));
    }
    p_atmosHgaref = p_atmosHga;
    if (algorithm.hasKeyword("Bha")) {
      SetAtmosBha(number("Bha"));
    }
    p_atmosBharef = p_atmosBha;
    if (algorithm.hasKeyword("Inc")) {
      SetAtmosInc(number("Inc"));
    }
    if (algorithm.hasKeyword("Phi")) {
      SetAtmosPhi(number("Phi"));
    }
    if (algorithm.hasKeyword("Hnorm")) {
      SetAtmosHnorm(number("Hnorm"));
    }
    if (algorithm.hasKeyword("Iord")) {
      p_atmosAddOffset = isYes("Iord");
    }
    if (algorithm.hasKeyword("EstTau")) {
      p_atmosEstTau = isYes("EstTau");
    }
  }


  AtmosModel::~AtmosModel() {
  }


  void AtmosModel::SetStandardConditions(bool standard) {
    p_standardConditions = standard;
    if (standard) {
      // Tau must be saved before the next line overwrites it. The swap bypasses SetAtmosTau, but
      // TauOrWhaChanged still notices it because it compares values.
      p_atmosTauold = p_atmosTau;
      p_atmosTau = p_atmosTauref;
    }
    else {
      p_atmosTau = p_atmosTauold;
    }
  }


  // The model runs first because it fills the results copied below. The five pointers are written
  // without a check, so each must point to a double.
  void AtmosModel::CalcAtmEffect(double phase, double incidence, double emission, double *out1,
                                 double *out2, double *out3, double *out4, double *out5) {
    AtmosphereFunction(phase, incidence, emission);
    *out1 = p_atmosResults[0];
    *out2 = p_atmosResults[1];
    *out3 = p_atmosResults[2];
    *out4 = p_atmosResults[4];
    *out5 = p_atmosResults[3];
  }


  double AtmosModel::AtmosResult(int which) const {
    if (which < 1 || which > 5) {
      throw IException(IException::ProgrammerError,
                       "An atmospheric model has results 1 to 5, not [" + toString(which) + "]",
                       TAVI_FILEINFO);
    }
    // Results count from 1 and the array from 0, so AtmosResult(5) reads element 4, the value
    // CalcAtmEffect hands to out4.
    return p_atmosResults[which - 1];
  }


  // Each check is written as the failing condition, so that a NaN passes
  // as the callers expect.

  void AtmosModel::SetAtmosTau(double tau) {
    if (tau < 0.0) {
      throw invalid("Invalid value of Atmospheric tau [", text(tau), TAVI_FILEINFO);
    }
    p_atmosTau = tau;
  }


  void AtmosModel::SetAtmosTauref(double tauref) {
    if (tauref < 0.0) {
      throw invalid("Invalid value of Atmospheric tauref [", text(tauref), TAVI_FILEINFO);
    }
    p_atmosTauref = tauref;
  }


  void AtmosModel::SetAtmosWha(double wha) {
    if (wha <= 0.0 || wha > 1.0) {
      throw invalid("Invalid value of Atmospheric wha [", text(wha), TAVI_FILEINFO);
    }
    p_atmosWha = wha;
  }


  void AtmosModel::SetAtmosHga(double hga) {
    if (hga <= -1.0 || hga >= 1.0) {
      throw invalid("Invalid value of Hapke atmospheric hga [", text(hga), TAVI_FILEINFO);
    }
    p_atmosHga = hga;
  }


  void AtmosModel::SetAtmosBha(double bha) {
    if (bha < -1.0 || bha > 1.0) {
      throw invalid("Invalid value of Anisotropic atmospheric bha [", text(bha), TAVI_FILEINFO);
    }
    p_atmosBha = bha;
  }


  void AtmosModel::SetAtmosInc(double inc) {
    if (inc < 0.0 || inc > 90.0) {
      throw invalid("Invalid value of atmospheric inc [", text(inc), TAVI_FILEINFO);
    }
    setIncidence(inc);
  }


  void AtmosModel::SetAtmosPhi(double phi) {
    if (phi < 0.0 || phi > 360.0) {
      throw invalid("Invalid value of atmospheric phi [", text(phi), TAVI_FILEINFO);
    }
    p_atmosPhi = phi;
    // The cosine is kept with the angle, so the two must change together.
    p_atmosCosphi = std::cos(radiansOf(phi));
  }


  void AtmosModel::SetAtmosHnorm(double hnorm) {
    if (hnorm < 0.0) {
      throw invalid("Invalid value of Atmospheric hnorm [", text(hnorm), TAVI_FILEINFO);
    }
    p_atmosHnorm = hnorm;
  }


  void AtmosModel::SetAtmosAtmSwitch(int atmswitch) {
    if (atmswitch < 0 || atmswitch > 3) {
      throw invalid("Invalid value of atmospheric atmswitch [", toString(atmswitch),
                    TAVI_FILEINFO);
    }
    p_atmosAtmSwitch = atmswitch;
  }


  void AtmosModel::SetAtmosIord(std::string offset) {
    p_atmosAddOffset =
        yesOrNo(offset, "Invalid value of Atmospheric additive offset[", TAVI_FILEINFO);
  }


  void AtmosModel::SetAtmosNulneg(std::string nulneg) {
    p_atmosNulneg = yesOrNo(nulneg, "Invalid value of Atmospheric nulneg [", TAVI_FILEINFO);
  }


  void AtmosModel::SetAtmosEstTau(std::string estTau) {
    p_atmosEstTau =
        yesOrNo(estTau, "Invalid value of Atmospheric optical depth estimation[", TAVI_FILEINFO);
  }


  // The comparison is exact, so the smallest change counts. A NaN, which the setters let through,
  // differs even from itself and so reports a change on every call.
  bool AtmosModel::TauOrWhaChanged() const {
    return p_atmosTau != p_atmosTauTables || p_atmosWha != p_atmosWhaTables;
  }


  // Keeps the angle, its cosine and its sine in step. There is no range check here; SetAtmosInc
  // makes its own, and the table builders pass only 0 to 90.
  void AtmosModel::setIncidence(double inc) {
    p_atmosInc = inc;
    p_atmosCosinc = std::cos(radiansOf(inc));
    p_atmosSininc = std::sin(radiansOf(inc));
  }


  /**
   * The surface models whose hemispheric albedo has a closed form take it;
   * any other is integrated over the sky.
   */
  void AtmosModel::GenerateAhTable() {
    // The albedo is summed up in the loop, so it must start from zero on each build.
    p_atmosAb = 0.0;
    const QString model = p_atmosPM->GetAlgorithmName().toUpper();
    const int last = IncidenceSteps - 1;

    for (int i = 0; i <= last; i++) {
      setIncidence(i);
      p_atmosIncTable[i] = i;

      double ah;
      // The cosine vanishes at the horizon, and forms below divide by it or take a logarithm of
      // its inverse. The test can be exact because the incidence comes from a whole number.
      if (p_atmosInc == 90.0) {
        ah = 0.0;
      }
      else if (model == "LAMBERT") {
        ah = 1.0;
      }
      else if (model == "LOMMELSEELIGER") {
        ah = 2.0 * std::log(1.0 / (p_atmosCosinc * p_atmosCosinc));
      }
      else if (model == "MINNAERT") {
        const double k = p_atmosPM->GetPhotoK();
        ah = std::pow(p_atmosCosinc, k) / k;
      }
      else if (model == "LUNARLAMBERT") {
        const double l = p_atmosPM->GetPhotoL();
        // With l at 0 this gives 1, the same as the Lambert case.
        ah = 2.0 * l * std::log((1.0 + p_atmosCosinc) / p_atmosCosinc) + 1.0 - l;
      }
      else {
        // GenerateHahgTables leaves the switch at 3, so it has to be put back before this
        // integration.
        p_atmosAtmSwitch = 0;
        NumericalAtmosApprox qromb;
        ah = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0) /
             (90.0 * p_atmosCosinc);
      }
      p_atmosAhTable[i] = ah;
      // Trapezoid sum of ah times cosine times sine, scaled after the loop. For Lambert, where ah
      // is 1 below 90 degrees, the sum is about 28.645, and times TableScale that gives an albedo
      // of about 0.9999.
      p_atmosAb += weightOf(i, last) * ah * p_atmosCosinc * p_atmosSininc;
    }

    p_atmosAb *= TableScale;
    clampedSpline(p_atmosAhSpline, p_atmosIncTable, p_atmosAhTable);
  }


  // Makes up to three integrations per incidence that differ only in the switch, so each must
  // follow its own assignment. The factor Wha goes into every value, which is why a change of Wha
  // makes the tables stale. Afterwards the switch stays at 3 and the incidence at 90.
  void AtmosModel::GenerateHahgTables() {
    p_atmosHahgsb = 0.0;
    const int last = IncidenceSteps - 1;

    for (int i = 0; i <= last; i++) {
      setIncidence(i);
      p_atmosIncTable[i] = i;

      NumericalAtmosApprox qromb;
      p_atmosAtmSwitch = 1;
      p_atmosHahgtTable[i] =
          qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0) *
          p_atmosWha / 360.0;

      p_atmosAtmSwitch = 2;
      const double sum =
          qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
      // Only the running sum is kept for this integral; it gets no table of its own. Incidence 0
      // adds nothing because its sine is 0.
      p_atmosHahgsb += weightOf(i, last) * p_atmosSininc * (sum * p_atmosWha / 360.0);

      p_atmosAtmSwitch = 3;
      // The formula divides by the sine of the incidence, which is 0 at the first step, so that
      // entry is set directly.
      if (p_atmosInc != 0.0) {
        p_atmosHahgt0Table[i] =
            qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0) *
            p_atmosWha * p_atmosCosinc / (360.0 * p_atmosSininc);
      }
      else {
        p_atmosHahgt0Table[i] = 0.0;
      }
    }

    p_atmosHahgsb *= TableScale;
    clampedSpline(p_atmosHahgtSpline, p_atmosIncTable, p_atmosHahgtTable);
    clampedSpline(p_atmosHahgt0Spline, p_atmosIncTable, p_atmosHahgt0Table);
  }


  // Takes 19 incidences, 0 to 90 in steps of 5, and needs 18 integrations where GenerateHahgTables
  // makes 272. Only the sum is replaced; the tables and splines keep their earlier contents.
  void AtmosModel::GenerateHahgTablesShadow() {
    p_atmosHahgsb = 0.0;
    const int last = 18;

    for (int i = 0; i <= last; i++) {
      setIncidence(5.0 * i);
      p_atmosAtmSwitch = 2;

      double value = 0.0;
      // The last step is not integrated and adds nothing to the sum.
      if (p_atmosInc < 90.0) {
        NumericalAtmosApprox qromb;
        value = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
      }
      p_atmosHahgsb += value * weightOf(i, last) * p_atmosSininc * p_atmosWha / 360.0;
    }

    p_atmosHahgsb *= ShadowTableScale;
  }


  /**
   * E_n by the continued fraction above x = 1 and by its series at or
   * below it.
   */
  double AtmosModel::En(unsigned int n, double x) {
    const int maxIterations = 100;
    const double tolerance = 1.0e-7;
    const double eulerGamma = 0.5772156649;
    const double tiny = 1.0e-30;

    // E_0 and E_1 grow without bound as x nears 0, so zero is accepted only from n = 2 on, where
    // the value is 1 / (n - 1).
    if (x < 0.0 || (x == 0.0 && n <= 1)) {
      throw IException(IException::ProgrammerError,
                       "AtmosModel::En() - Invalid arguments. Definition requires (x > 0.0 and "
                       "n >=0 ) or (x >= 0.0 and n > 1). Entered x = " +
                           text(x) + " and n = " + QString::number(n),
                       TAVI_FILEINFO);
    }
    if (n == 0) {
      return std::exp(-x) / x;
    }
    if (x == 0.0) {
      return 1.0 / (n - 1.0);
    }

    // Signed, because i - nm1 below can be negative and would wrap around in unsigned arithmetic.
    // Here n is at least 1, so nm1 is never below 0.
    const int nm1 = static_cast<int>(n) - 1;
    if (x > 1.0) {
      double b = x + n;
      // The continued fraction is evaluated forwards by Lentz's method, with a huge first cc
      // standing for infinity. For n = 1 and x = 2, hh starts at 1/3; the first pass has an = -1
      // and b = 5, so del is about 1.0714 and hh about 0.3571. Times exp(-2) that is already
      // 0.0483, near the limit of 0.0489.
      double cc = 1.0 / tiny;
      double d = 1.0 / b;
      double hh = d;
      for (int i = 1; i <= maxIterations; i++) {
        const double an = -1.0 * i * (nm1 + i);
        b += 2.0;
        d = 1.0 / (an * d + b);
        cc = b + an / cc;
        const double del = cc * d;
        hh *= del;
        if (std::fabs(del - 1.0) < tolerance) {
          return hh * std::exp(-x);
        }
      }
      throw IException(IException::UnclassifiedError,
                       "AtmosModel::En() - Continued fraction failed to converge in 100 "
                       "iterations. Unable to calculate exponential integral.",
                       TAVI_FILEINFO);
    }

    // The constant term of the series. For n = 1 the logarithm belongs here, since i starts at 1
    // and never equals nm1 = 0 in the loop.
    double ans = (nm1 != 0) ? 1.0 / nm1 : -std::log(x) - eulerGamma;
    double fact = 1.0;
    for (int i = 1; i <= maxIterations; i++) {
      fact *= -x / i;
      double del;
      if (i != nm1) {
        del = -fact / (i - nm1);
      }
      else {
        // At i = nm1 the ordinary term would divide by zero, and a logarithmic term takes its
        // place. For n = 3 that is i = 2, with psi = -0.5772 + 1 + 1/2 = 0.9228.
        double psi = -eulerGamma;
        for (int ii = 1; ii <= nm1; ii++) {
          psi += 1.0 / ii;
        }
        del = fact * (-std::log(x) + psi);
      }
      ans += del;
      if (std::fabs(del) < std::fabs(ans) * tolerance) {
        return ans;
      }
    }
    throw IException(IException::UnclassifiedError,
                     "AtmosModel::En() - Series representation failed to converge in 100 "
                     "iterations. Unable to calculate exponential integral.",
                     TAVI_FILEINFO);
  }


  /**
   * Ei by its power series up to -ln of the tolerance and by the
   * asymptotic series beyond, where the power series would need too many
   * terms.
   */
  double AtmosModel::Ei(double x) {
    const int maxIterations = 100;
    const double tolerance = 6.0e-8;
    const double eulerGamma = 0.57721566;
    const double tiny = 1.0e-30;
    // This is -ln(6.0e-8), so it must change together with the tolerance.
    const double seriesLimit = 16.62892127472431;

    if (x <= 0.0) {
      throw IException(IException::ProgrammerError,
                       "AtmosModel::Ei() - Invalid argument. Definition requires x > 0.0. "
                       "Entered x = " + text(x),
                       TAVI_FILEINFO);
    }
    // For such a small x the series would add only about x itself, far below the precision of the
    // logarithm.
    if (x < tiny) {
      return std::log(x) + eulerGamma;
    }
    if (x <= seriesLimit) {
      double fact = 1.0;
      double sum = 0.0;
      for (int k = 1; k <= maxIterations; k++) {
        fact *= x / k;
        const double term = fact / k;
        sum += term;
        // With x above 0 all terms are positive, so no absolute values are needed. The first term
        // equals the sum and can never end the loop.
        if (term < tolerance * sum) {
          return sum + std::log(x) + eulerGamma;
        }
      }
      throw IException(IException::UnclassifiedError,
                       "AtmosModel::Ei() - Power series failed to converge in 100 iterations. "
                       "Unable to calculate exponential integral.",
                       TAVI_FILEINFO);
    }

    double sum = 0.0;
    double term = 1.0;
    for (int k = 1; k <= maxIterations; k++) {
      const double previous = term;
      term *= k / x;
      if (term < tolerance) {
        break;
      }
      // The terms k! / x^k shrink until k reaches about x and then grow without limit. At the
      // first one that fails to shrink, the previous term is taken back out and the sum ends
      // there.
      if (term < previous) {
        sum += term;
      }
      else {
        sum -= previous;
        break;
      }
    }
    // From x of about 709.8 the exponential overflows a double and the result is infinity.
    return std::exp(x) * (1.0 + sum) / x;
  }


  // Needs tau above 0, because En(1, tau) throws at zero. The loop sums (-tau)^k / (k! k^2); for
  // tau = 0.28 the first terms are -0.28, 0.0098 and -0.0004.
  double AtmosModel::G11Prime(double tau) {
    double sum = 0.0;
    double power = 1.0;
    for (int k = 1;; k++) {
      power *= -tau / k;
      const double term = power / (static_cast<double>(k) * k);
      // Written as a negated comparison so that a NaN ends the loop, which has no other limit.
      if (!(std::fabs(term) > 1.0e-6 * std::fabs(sum))) {
        break;
      }
      sum += term;
    }

    const double e = std::log(std::max(tau, 1.0e-30)) + 0.5772156;
    return 2.0 * (En(2, tau) * e + En(1, tau) -
                  tau * (e * e / 2.0 + sum + 0.8224670334241132));
  }
}
