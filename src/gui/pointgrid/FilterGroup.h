#ifndef FilterGroup_h
#define FilterGroup_h

#include <QList>
#include <QString>
#include <QWidget>

#include "AbstractFilter.h"
#include "AbstractFilterSelector.h"

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace Tavi {
  namespace ZeruRir {
    /**
     * A group of filter rows combined by AND (the default) or OR. A row
     * takes part for a kind of object when it has a filter that applies to
     * that kind; the group's verdict is the AND or OR of the rows taking
     * part, stopping at the first row that settles it, and true when none
     * takes part. Closing its last row closes the group.
     *
     * The AND/OR choice is a plain member, so a copy made on the GUI thread
     * is evaluated by worker threads without reading any widget.
     */
    class FilterGroup : public QWidget {
        Q_OBJECT

      public:
        explicit FilterGroup(QString groupType);
        FilterGroup(const FilterGroup &other);
        ~FilterGroup() override;

        //! Replaces nothing unless every copy of the source's rows was made.
        FilterGroup &operator=(FilterGroup other);

        template <typename Object>
        bool evaluate(const Object *object, bool (AbstractFilter::*meth)() const) const {
          bool evaluation = m_filtersAreAndedTogether;
          bool takesPart = false;
          for (int i = 0; evaluation == m_filtersAreAndedTogether && i < m_selectors->size(); i++) {
            const AbstractFilterSelector *selector = m_selectors->at(i);
            if (selector->hasFilter(meth)) {
              takesPart = true;
              evaluation = selector->getFilter()->evaluate(object);
            }
          }
          return evaluation || !takesPart;
        }

        bool filtersAreAndedTogether() const;
        //! With a null query, whether any row has a filter.
        bool hasFilter(bool (AbstractFilter::*meth)() const = nullptr) const;
        //! The descriptions of the rows taking part, joined by the bold "and" or "or".
        QString getDescription(bool (AbstractFilter::*hasFilterMeth)() const,
                               QString (AbstractFilter::*descriptionMeth)() const) const;

      signals:
        void close(FilterGroup *);
        void filterChanged();
        void sizeChanged(FilterGroup *);

      private slots:
        void addSelector();
        void deleteSelector(AbstractFilterSelector *filterSelector);
        void sendClose();
        void sendSizeChanged();
        void changeFilterCombinationLogic(int button);

      private:
        void nullify();
        void init();
        void addSelector(AbstractFilterSelector *newSelector);
        AbstractFilterSelector *copyOf(const AbstractFilterSelector *selector) const;
        void removeSelectors();

        QButtonGroup *m_buttonGroup;
        QPushButton *m_addButton;
        QVBoxLayout *m_selectorsLayout;
        QWidget *m_logicWidget;
        QList<AbstractFilterSelector *> *m_selectors;
        bool m_filtersAreAndedTogether;
        QString *m_groupType;
    };
  }
}

#endif
