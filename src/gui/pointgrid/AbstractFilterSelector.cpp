/*
 * Fills one filter row and keeps its filter in step with the chosen list entry. The constructor
 * only nulls the members, so createSelector() has to run before anything that touches the list or
 * the layout, and appendEntries() after it. A choice in the list reaches the subclass through
 * changeFilter(); changeFilterTo() then drops the old filter, makes the new one from the entry
 * table and hands it to setFilter(), which owns, connects and places it.
 */
#include "AbstractFilterSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "FileName.h"
#include "IconFiles.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      //! Entries before the kinds: "---- select ----" and a separator.
      const int LeadingEntries = 2;
    }


    AbstractFilterSelector::AbstractFilterSelector() : QWidget(nullptr) {
      nullify();
    }


    AbstractFilterSelector::~AbstractFilterSelector() {
      deleteFilter();
    }


    // Selecting the entry comes first because it can itself replace this row's filter; the clone
    // then takes the place of that default one. The clone is taken only when both rows hold a
    // filter after the selection.
    AbstractFilterSelector &AbstractFilterSelector::operator=(const AbstractFilterSelector &other) {
      if (this != &other) {
        m_selector->setCurrentIndex(other.m_selector->currentIndex());
        if (hasFilter() && other.hasFilter()) {
          setFilter(other.m_filter->clone());
        }
      }
      return *this;
    }


    bool AbstractFilterSelector::hasFilter() const {
      return m_filter != nullptr;
    }


    // The null test comes first, so a row without a filter answers false whatever getter is
    // passed.
    bool AbstractFilterSelector::hasFilter(bool (AbstractFilter::*meth)() const) const {
      return m_filter && (m_filter->*meth)();
    }


    QString AbstractFilterSelector::getDescription(QString (AbstractFilter::*meth)() const) const {
      return m_filter ? (m_filter->*meth)() : QString();
    }


    AbstractFilter *AbstractFilterSelector::getFilter() const {
      return m_filter;
    }


    QComboBox *AbstractFilterSelector::getSelector() const {
      return m_selector;
    }


    QHBoxLayout *AbstractFilterSelector::getMainLayout() const {
      return m_mainLayout;
    }


    void AbstractFilterSelector::sendClose() {
      emit close(this);
    }


    // The list signals only once it is filled, so filling it makes no filter.
    void AbstractFilterSelector::createSelector() {
      m_closeButton = new QPushButton;
      m_closeButton->setIcon(IconFiles::icon(FileName("$base/icons/editdelete.png").expanded()));
      connect(m_closeButton, &QPushButton::clicked, this, &AbstractFilterSelector::sendClose);

      m_selector = new QComboBox;
      m_selector->addItem("---- select ----");
      m_selector->insertSeparator(m_selector->count());
      connect(m_selector, qOverload<int>(&QComboBox::currentIndexChanged), this,
              &AbstractFilterSelector::changeFilter);

      m_mainLayout = new QHBoxLayout;
      m_mainLayout->setContentsMargins(0, 0, 0, 0);
      m_mainLayout->addWidget(m_closeButton, 0, Qt::AlignTop);
      m_mainLayout->addWidget(m_selector, 0, Qt::AlignTop);
      m_mainLayout->addStretch();
      setLayout(m_mainLayout);
    }


    // Appending leaves the first entry chosen, so it makes no filter.
    void AbstractFilterSelector::appendEntries(const Entry *entries, int count) {
      // A separator takes up a list position just as a text entry does, so entry i stays at
      // position i + 2 and changeFilterTo() can find it by subtraction.
      for (int i = 0; i < count; i++) {
        if (entries[i].text) {
          m_selector->addItem(entries[i].text);
        }
        else {
          m_selector->insertSeparator(m_selector->count());
        }
      }
    }


    void AbstractFilterSelector::changeFilterTo(const Entry *entries, int count, int index) {
      deleteFilter();
      // Position 2 gives entry 0 and position 5 gives entry 3. Position 0, "---- select ----",
      // gives -2, which fails the range test and leaves the row without a filter.
      const int entry = index - LeadingEntries;
      if (entry >= 0 && entry < count && entries[entry].text) {
        setFilter(entries[entry].make(entries[entry].flags, entries[entry].minimum));
      }
      // Both signals are sent even when no filter was made, since removing the old one also
      // changes the row's size and the result.
      emit sizeChanged();
      emit filterChanged();
    }


    void AbstractFilterSelector::setFilter(AbstractFilter *filter) {
      // The row holds one filter at a time. A caller must not pass the filter already held, as it
      // is deleted here before the new pointer is stored.
      delete m_filter;
      m_filter = filter;
      connect(m_filter, &AbstractFilter::filterChanged, this,
              &AbstractFilterSelector::filterChanged);
      // Position 2 lies after the close button and the list and before the stretch, which keeps
      // the filter next to the list.
      m_mainLayout->insertWidget(2, m_filter);
    }


    void AbstractFilterSelector::copyFrom(const AbstractFilterSelector &other) {
      m_selector->setCurrentIndex(other.m_selector->currentIndex());
      if (other.m_filter) {
        setFilter(other.m_filter->clone());
      }
    }


    void AbstractFilterSelector::deleteFilter() {
      delete m_filter;
      // The pointer is cleared so that hasFilter() answers false and a later delete in setFilter()
      // does nothing.
      m_filter = nullptr;
    }


    void AbstractFilterSelector::nullify() {
      m_selector = nullptr;
      m_mainLayout = nullptr;
      m_closeButton = nullptr;
      m_filter = nullptr;
    }
  }
}
