#ifndef AbstractStringFilter_h
#define AbstractStringFilter_h

#include "AbstractFilter.h"

class QLineEdit;

namespace Tavi {
  namespace ZeruRir {
    /**
     * The base of the filters that search a text for a fragment the user
     * types, without regard to letter case: inclusive keeps the texts that
     * contain it, exclusive those that do not, and an empty fragment lets
     * everything pass. The fragment is kept in a plain member for
     * evaluation off the GUI thread (see AbstractFilter).
     */
    class AbstractStringFilter : public AbstractFilter {
        Q_OBJECT

      public:
        AbstractStringFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AbstractStringFilter(const AbstractStringFilter &other);
        ~AbstractStringFilter() override;

      protected:
        bool evaluate(QString str) const;
        //! "containing" or "not containing" and the quoted fragment.
        QString descriptionSuffix() const;

      private slots:
        void updateLineEditText(QString newText);

      private:
        AbstractStringFilter &operator=(const AbstractStringFilter &) = delete;

        void nullify();
        void createWidget();

        QLineEdit *m_lineEdit;
        QString *m_lineEditText;
    };
  }
}

#endif
