#ifndef AbstractNumberFilter_h
#define AbstractNumberFilter_h

#include "AbstractFilter.h"

class QButtonGroup;
class QLineEdit;

namespace Tavi {
  class Distance;
  class SurfacePoint;

  namespace ZeruRir {
    /**
     * The base of the filters that compare one number with a threshold the
     * user types, "<=" or ">=". A threshold that is empty or no number lets
     * everything pass (the description still shows it as typed). The
     * inclusive choice is hidden and stays inclusive. The typed text, its
     * value and the comparison are kept in plain members for evaluation off
     * the GUI thread (see AbstractFilter).
     */
    class AbstractNumberFilter : public AbstractFilter {
        Q_OBJECT

      public:
        AbstractNumberFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AbstractNumberFilter(const AbstractNumberFilter &other);
        ~AbstractNumberFilter() override;

      protected:
        bool evaluate(double value) const;
        bool lessThan() const;
        //! The comparison words and the quoted threshold as typed.
        QString descriptionSuffix() const;
        //! The point or measure text, then the tail.
        QString describedAs(const QString &text) const;
        //! The base words of image descriptions, the counted text, then the tail.
        QString describedAsCounted(const QString &singular, const QString &plural) const;
        /**
         * A latitude or longitude sigma in meters, Null without one. A point
         * whose network gives no target radius cannot express its sigma in
         * meters: its sigma is Null too, so that the surface point's error
         * never leaves the worker that evaluates a snapshot.
         */
        static double sigmaMeters(const SurfacePoint &point,
                                  Distance (SurfacePoint::*sigma)() const);

      private slots:
        void updateLineEditText(QString newText);
        void updateComparison(int id);

      private:
        AbstractNumberFilter &operator=(const AbstractNumberFilter &) = delete;

        void nullify();
        void createWidget();

        QButtonGroup *m_lessThanGreaterThan;
        QLineEdit *m_lineEdit;
        QString *m_lineEditText;
        bool m_lessThan;
        bool m_thresholdValid;
        double m_threshold;
    };
  }
}

#endif
