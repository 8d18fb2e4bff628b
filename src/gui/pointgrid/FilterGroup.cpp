/*
 * Shows a column of filter rows and keeps them in a list that evaluation, descriptions and copying
 * walk. Each row enters through the private addSelector(), which wires its signals, and leaves
 * through deleteSelector() when the user closes it or removeSelectors() on assignment. The row
 * signals are passed on as the group's own. The AND/OR choice reaches its member through a click
 * on the button group, so the button shown and the member stay in step.
 */
#include "FilterGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "CombinationLogicRow.h"
#include "FileName.h"
#include "IException.h"
#include "IconFiles.h"
#include "ImageImageFilterSelector.h"
#include "ImagePointFilterSelector.h"
#include "PointMeasureFilterSelector.h"

namespace Tavi {
  namespace ZeruRir {
    FilterGroup::FilterGroup(QString groupType) : QWidget(nullptr) {
      // Has to come before m_groupType is set, since it nulls that pointer, and before init(),
      // whose click already runs a slot.
      nullify();
      m_groupType = new QString(groupType);
      init();
      addSelector();
    }


    // A QWidget cannot be copied, so the copy starts as a new parentless widget with its own
    // controls and receives a copy of each row.
    FilterGroup::FilterGroup(const FilterGroup &other) : QWidget(nullptr) {
      nullify();
      m_groupType = new QString(*other.m_groupType);
      init();
      for (const AbstractFilterSelector *selector : *other.m_selectors) {
        addSelector(copyOf(selector));
      }
      // The click runs changeFilterCombinationLogic(), which sets the member: a source combined by
      // OR clicks button 1, and the copy's flag becomes false.
      m_buttonGroup->button(other.m_filtersAreAndedTogether ? 0 : 1)->click();
    }


    // The button group has no parent and must be deleted here. The rows are child widgets, so
    // QWidget deletes them; deleting the list frees only the pointers.
    FilterGroup::~FilterGroup() {
      delete m_buttonGroup;
      m_buttonGroup = nullptr;
      delete m_selectors;
      m_selectors = nullptr;
      delete m_groupType;
      m_groupType = nullptr;
    }


    // The source arrives by value, so its rows are already separate widgets and assigning a group
    // to itself works.
    FilterGroup &FilterGroup::operator=(FilterGroup other) {
      QList<AbstractFilterSelector *> copies;
      try {
        for (const AbstractFilterSelector *selector : *other.m_selectors) {
          copies.append(copyOf(selector));
        }
      }
      catch (...) {
        // The copies have no parent yet, so nothing else would free them.
        qDeleteAll(copies);
        throw IException(IException::ProgrammerError, "Assignment of FilterGroup failed",
                         TAVI_FILEINFO);
      }

      // The old rows go only now that no copy can fail any more.
      removeSelectors();
      for (AbstractFilterSelector *copy : copies) {
        addSelector(copy);
      }
      *m_groupType = *other.m_groupType;
      m_buttonGroup->button(other.m_filtersAreAndedTogether ? 0 : 1)->click();
      return *this;
    }


    bool FilterGroup::filtersAreAndedTogether() const {
      return m_filtersAreAndedTogether;
    }


    bool FilterGroup::hasFilter(bool (AbstractFilter::*meth)() const) const {
      for (const AbstractFilterSelector *selector : *m_selectors) {
        // A null query cannot be passed on to the row, so the overload without one is asked
        // instead.
        if (meth ? selector->hasFilter(meth) : selector->hasFilter()) {
          return true;
        }
      }
      return false;
    }


    QString FilterGroup::getDescription(bool (AbstractFilter::*hasFilterMeth)() const,
                                        QString (AbstractFilter::*descriptionMeth)() const) const {
      QStringList descriptions;
      for (const AbstractFilterSelector *selector : *m_selectors) {
        if (selector->hasFilter(hasFilterMeth)) {
          descriptions.append(selector->getDescription(descriptionMeth));
        }
      }
      const QString logic = m_filtersAreAndedTogether ? "and" : "or";
      // Two rows described as A and B under AND give "A<b> and </b>B"; a single description gets
      // no joining word.
      return descriptions.join("<b> " + logic + " </b>");
    }


    // The group type must match one of these texts exactly. With any other, the null pointer goes
    // on to the overload, which adds no row.
    void FilterGroup::addSelector() {
      AbstractFilterSelector *newSelector = nullptr;
      if (*m_groupType == "Points and Measures") {
        newSelector = new PointMeasureFilterSelector;
      }
      else if (*m_groupType == "Images and Points") {
        newSelector = new ImagePointFilterSelector;
      }
      else if (*m_groupType == "Connections") {
        newSelector = new ImageImageFilterSelector;
      }
      addSelector(newSelector);
    }


    // A closed row leaves the list and the layout at once; the widget goes
    // once the click that closed it is over.
    void FilterGroup::deleteSelector(AbstractFilterSelector *filterSelector) {
      m_selectorsLayout->removeWidget(filterSelector);
      filterSelector->hide();
      m_selectors->removeOne(filterSelector);
      filterSelector->deleteLater();
      // With a single row AND and OR give the same verdict, so the choice is shown only from two
      // rows on.
      m_logicWidget->setVisible(m_selectors->size() > 1);

      if (m_selectors->isEmpty()) {
        // A group without rows announces its closing in place of a filter change.
        emit close(this);
      }
      else {
        emit filterChanged();
      }
    }


    void FilterGroup::sendClose() {
      emit close(this);
    }


    void FilterGroup::sendSizeChanged() {
      emit sizeChanged(this);
    }


    // Receives the button's id from CombinationLogicRow, where 0 stands for AND.
    void FilterGroup::changeFilterCombinationLogic(int button) {
      m_filtersAreAndedTogether = (button == 0);
      emit filterChanged();
    }


    void FilterGroup::nullify() {
      m_buttonGroup = nullptr;
      m_addButton = nullptr;
      m_selectorsLayout = nullptr;
      m_logicWidget = nullptr;
      m_selectors = nullptr;
      m_filtersAreAndedTogether = true;
      m_groupType = nullptr;
    }


    void FilterGroup::init() {
      m_selectors = new QList<AbstractFilterSelector *>;

      m_buttonGroup = new QButtonGroup;
      m_logicWidget = CombinationLogicRow::create("Combine filters using logic type: ", 11,
                                                  "and", "or", m_buttonGroup);
      QMargins margins = m_logicWidget->layout()->contentsMargins();
      margins.setBottom(4);
      m_logicWidget->layout()->setContentsMargins(margins);
      connect(m_buttonGroup, &QButtonGroup::idClicked, this,
              &FilterGroup::changeFilterCombinationLogic);
      // Comes after the connection so that the slot hears it. The filterChanged() it causes
      // reaches nobody, as the group is still being constructed.
      m_buttonGroup->button(0)->click();

      m_addButton = new QPushButton;
      m_addButton->setIcon(IconFiles::icon(FileName("$base/icons/add.png").expanded()));
      m_addButton->setToolTip("Add new filter");
      m_addButton->setStatusTip("Add new filter");
      // The slot is overloaded; this picks the version without arguments, which makes a row of the
      // group's type.
      connect(m_addButton, &QPushButton::clicked, this, qOverload<>(&FilterGroup::addSelector));
      QHBoxLayout *addLayout = new QHBoxLayout;
      addLayout->addWidget(m_addButton);
      addLayout->addStretch();

      m_selectorsLayout = new QVBoxLayout;
      // The logic row stays first and the add button last; the private addSelector() relies on
      // this order when it inserts between them.
      m_selectorsLayout->addWidget(m_logicWidget);
      m_selectorsLayout->addLayout(addLayout);
      QGroupBox *groupBoxWidget = new QGroupBox;
      groupBoxWidget->setLayout(m_selectorsLayout);

      QVBoxLayout *mainLayout = new QVBoxLayout;
      margins = mainLayout->contentsMargins();
      margins.setTop(2);
      margins.setBottom(2);
      mainLayout->setContentsMargins(margins);
      mainLayout->addWidget(groupBoxWidget);
      setLayout(mainLayout);
      m_logicWidget->setVisible(false);
    }


    // A new row has no filter yet, so nothing changes but the size.
    void FilterGroup::addSelector(AbstractFilterSelector *newSelector) {
      if (newSelector) {
        connect(newSelector, &AbstractFilterSelector::close, this, &FilterGroup::deleteSelector);
        connect(newSelector, &AbstractFilterSelector::filterChanged, this,
                &FilterGroup::filterChanged);
        connect(newSelector, &AbstractFilterSelector::sizeChanged, this,
                &FilterGroup::sendSizeChanged);
        // Inserts just above the add button: the first row finds 2 entries and goes to index 1,
        // the next finds 3 and goes to index 2.
        m_selectorsLayout->insertWidget(m_selectorsLayout->count() - 1, newSelector);
        m_selectors->append(newSelector);
        m_logicWidget->setVisible(m_selectors->size() > 1);
      }
      emit sizeChanged(this);
    }


    // Picks the copy constructor by the row's real type. The last cast is not tested, so a new
    // kind of row made in addSelector() needs its own branch here.
    AbstractFilterSelector *FilterGroup::copyOf(const AbstractFilterSelector *selector) const {
      if (auto pointMeasure = dynamic_cast<const PointMeasureFilterSelector *>(selector)) {
        return new PointMeasureFilterSelector(*pointMeasure);
      }
      if (auto imagePoint = dynamic_cast<const ImagePointFilterSelector *>(selector)) {
        return new ImagePointFilterSelector(*imagePoint);
      }
      return new ImageImageFilterSelector(
          *dynamic_cast<const ImageImageFilterSelector *>(selector));
    }


    // Deletes the rows at once and emits nothing, unlike deleteSelector(), which runs while the
    // closing row is still sending its signal.
    void FilterGroup::removeSelectors() {
      for (AbstractFilterSelector *selector : *m_selectors) {
        m_selectorsLayout->removeWidget(selector);
        delete selector;
      }
      m_selectors->clear();
      m_logicWidget->setVisible(false);
    }
  }
}
