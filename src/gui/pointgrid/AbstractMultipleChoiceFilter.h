#ifndef AbstractMultipleChoiceFilter_h
#define AbstractMultipleChoiceFilter_h

#include <QStringList>

#include "AbstractFilter.h"

class QComboBox;

namespace Tavi {
  namespace ZeruRir {
    /**
     * The base of the filters that compare a text with one entry chosen from
     * a fixed list; a new filter starts on the first entry. The chosen text
     * is kept in a plain member for evaluation off the GUI thread (see
     * AbstractFilter).
     */
    class AbstractMultipleChoiceFilter : public AbstractFilter {
        Q_OBJECT

      public:
        AbstractMultipleChoiceFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AbstractMultipleChoiceFilter(const AbstractMultipleChoiceFilter &other);
        ~AbstractMultipleChoiceFilter() override;

      protected:
        //! Builds the list; each concrete constructor calls it once.
        void createWidget(QStringList options);
        QString const &getCurrentChoice() const;
        //! "are", "not" when exclusive, "of type" and the choice.
        QString typeDescription() const;
        /**
         * The base words of image descriptions, the noun counted, and the
         * type words. Two blanks meet before "of type"; the descriptions are
         * rich text, where they show as one.
         */
        QString countedTypeDescription(const QString &noun) const;

      private slots:
        void updateCurChoice(QString newChoice);

      private:
        AbstractMultipleChoiceFilter &operator=(const AbstractMultipleChoiceFilter &) = delete;

        void nullify();

        QComboBox *m_combo;
        QString *m_curChoice;
    };
  }
}

#endif
