#ifndef AbstractFilterSelector_h
#define AbstractFilterSelector_h

#include <QWidget>

#include "AbstractFilter.h"

class QComboBox;
class QHBoxLayout;
class QPushButton;

namespace Tavi {
  namespace ZeruRir {
    /**
     * One row of a filter group: a close button, a list of the kinds of
     * filter that make sense for the group's tree, and the filter of the
     * chosen kind, which the row owns. Choosing an entry replaces the filter
     * at once. A copy selects the same entry and then takes a clone of the
     * source's filter, so a snapshot carries every value the user set.
     */
    class AbstractFilterSelector : public QWidget {
        Q_OBJECT

      public:
        //! A kind of the list; a null text stands for a separator.
        struct Entry {
          const char *text;
          AbstractFilter *(*make)(AbstractFilter::FilterEffectivenessFlag flags, int minimum);
          AbstractFilter::FilterEffectivenessFlag flags;
          int minimum;
        };

        AbstractFilterSelector();
        ~AbstractFilterSelector() override;

        AbstractFilterSelector &operator=(const AbstractFilterSelector &other);

        bool hasFilter() const;
        bool hasFilter(bool (AbstractFilter::*meth)() const) const;
        //! The filter's description of that kind; empty without a filter.
        QString getDescription(QString (AbstractFilter::*meth)() const) const;

        AbstractFilter *getFilter() const;
        QComboBox *getSelector() const;
        QHBoxLayout *getMainLayout() const;

      signals:
        void close(AbstractFilterSelector *);
        void filterChanged();
        void sizeChanged();

      public slots:
        void sendClose();

      protected:
        //! The close button, "---- select ----", a separator and the layout.
        virtual void createSelector();
        //! Appends the entries after the first two, in order.
        void appendEntries(const Entry *entries, int count);
        //! The filter of the entry at that list position, or none.
        void changeFilterTo(const Entry *entries, int count, int index);
        void setFilter(AbstractFilter *filter);
        //! The copy's half of copying: the same entry, then the source's filter cloned.
        void copyFrom(const AbstractFilterSelector &other);

      protected slots:
        virtual void changeFilter(int index) = 0;
        virtual void deleteFilter();

      private:
        AbstractFilterSelector(const AbstractFilterSelector &) = delete;

        void nullify();

        QComboBox *m_selector;
        QHBoxLayout *m_mainLayout;
        QPushButton *m_closeButton;
        AbstractFilter *m_filter;
    };
  }
}

#endif
