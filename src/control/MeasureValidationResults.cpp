/*
 * Collects the failed checks of one validation and renders them as text. Each addFailure overload
 * appends to the option list and to the failure text together, so the validity tests, which read
 * the list, and toString, which reads the text, agree. The longer toString overloads only put an
 * identifying phrase before the short one.
 */
#include "MeasureValidationResults.h"

namespace Tavi {
  namespace {
    // Six significant digits, as the failure texts have always been written.
    QString number(double value) {
      // 1234567 is written as 1.23457e+06, and 0.5 stays 0.5.
      return QString::number(value, 'g', 6);
    }
  }

  MeasureValidationResults::MeasureValidationResults() {
  }

  bool MeasureValidationResults::isValid() const {
    return m_failedOptions.isEmpty();
  }

  bool MeasureValidationResults::getValidStatus(Option option) const {
    return !m_failedOptions.contains(option);
  }

  void MeasureValidationResults::addFailure(Option option, double computedValue, double min,
                                            double max) {
    m_failedOptions.append(option);
    // The prefix depends on the text gathered so far, so it is built before this failure is
    // appended. A first failure of DNValue with 5 against 10 to 20 gives "failed: ", a line break,
    // then "  DN Value 5 is outside range [10, 20]".
    m_failureText += getFailurePrefix(option) + number(computedValue) + " is outside range [" +
                     number(min) + ", " + number(max) + "]";
  }

  void MeasureValidationResults::addFailure(Option option, double tolerance,
                                            const char *compare) {
    m_failedOptions.append(option);
    // The word passed in lands between "is" and "than", so it must be a comparative such as "less"
    // or "greater".
    m_failureText += getFailurePrefix(option) + "is " + QString(compare) + " than tolerance " +
                     number(tolerance);
  }

  QString MeasureValidationResults::getFailurePrefix(Option option) const {
    QString prefix = m_failureText.isEmpty() ? QString("failed: ") : QString();
    return prefix + "\n  " + optionName(option) + " ";
  }

  QString MeasureValidationResults::toString() const {
    return m_failureText.isEmpty() ? QString("succeeded") : m_failureText;
  }

  QString MeasureValidationResults::toString(QString serialNumber, QString pointId) const {
    return "Control Measure with Serial Number " + serialNumber + " in Control Point " +
           pointId + " " + toString();
  }

  QString MeasureValidationResults::toString(QString sample, QString line,
                                             QString serialNumber, QString pointId) const {
    return "Control Measure with position (" + sample + ", " + line + ") of Serial Number " +
           serialNumber + " in Control Point " + pointId + " " + toString();
  }

  QString MeasureValidationResults::optionName(Option option) {
    switch (option) {
      case EmissionAngle: return "Emission Angle";
      case IncidenceAngle: return "Incidence Angle";
      case DNValue: return "DN Value";
      case Resolution: return "Resolution";
      case PixelsFromEdge: return "Pixels From Edge";
      case MetersFromEdge: return "Meters From Edge";
      case SampleResidual: return "Sample Residual";
      case LineResidual: return "Line Residual";
      case ResidualMagnitude: return "Residual Magnitude";
      case SampleShift: return "Sample Shift";
      case LineShift: return "Line Shift";
      case PixelShift: return "Pixel Shift";
    }
    // Reached only by a value that is no enumerator; the switch has no default case.
    return QString();
  }
}
