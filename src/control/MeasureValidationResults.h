#ifndef MeasureValidationResults_h
#define MeasureValidationResults_h

#include <QList>
#include <QString>

namespace Tavi {
  /**
   * The outcome of validating one control measure or image position against
   * the standard options: the options that failed, in the order they failed
   * (an option failing twice is listed twice), and a readable text with one
   * line per failure. A plain value that refers to nothing outside itself.
   */
  class MeasureValidationResults {
    public:
      //! One value per standard check; the numbers are stable.
      enum Option {
        EmissionAngle = 0,
        IncidenceAngle,
        DNValue,
        Resolution,
        PixelsFromEdge,
        MetersFromEdge,
        SampleResidual,
        LineResidual,
        ResidualMagnitude,
        SampleShift,
        LineShift,
        PixelShift
      };

      MeasureValidationResults();

      bool isValid() const;
      //! False when the option failed at least once.
      bool getValidStatus(Option option) const;

      //! A value outside [min, max].
      void addFailure(Option option, double computedValue, double min, double max);
      //! A value on the wrong side of a tolerance; the tolerance, not the value, is written.
      void addFailure(Option option, double tolerance, const char *compare);

      //! Opens the next line of the failure text; "failed: " starts the first.
      QString getFailurePrefix(Option option) const;

      QString toString() const;
      QString toString(QString serialNumber, QString pointId) const;
      QString toString(QString sample, QString line, QString serialNumber,
                       QString pointId) const;

      //! The display name of an option in failure texts.
      static QString optionName(Option option);

    private:
      QList<Option> m_failedOptions;
      QString m_failureText;
  };
}

#endif
