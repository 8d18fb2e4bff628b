/*
 * Holds a list of filter groups, decides from them whether an image, a point or a measure passes,
 * and keeps the on-screen sentences in step. Adding, closing or changing a group and clicking AND
 * or OR end in filterChanged, which is connected to updateDescription, so the labels are rewritten
 * from m_groups and m_groupsAreAndedTogether. The evaluate overloads read the same two members and
 * change nothing. A constructor has to run nullify, set m_filterType and run init before it adds a
 * group, because addGroup needs the list, the layout and the logic row that init makes.
 */
#include "FilterWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CombinationLogicRow.h"
#include "FileName.h"
#include "IException.h"
#include "IconFiles.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      const QString HelpText =
          "<html>Filters are organized into groups (bounded by a box).  Filters within a group "
          "will be combined using either AND or OR logic.  Furthermore, multiple groups are "
          "supported, and the logic used to combine the various groups is also configurable."
          "<br/><br/>For example, let A, B, and C be filters.  By creating two groups, one with "
          "A and B and the other with C, it is possible to build the expression \"(A and B) or "
          "C\".<br/><br/>Each group has a green plus (+) button, which adds a new filter to the "
          "group.  There is also a green plus (+) button outside any group for adding a new "
          "group.</html>";
    }


    FilterWidget::FilterWidget(QString type) : QWidget(nullptr) {
      nullify();
      // init puts this text into the title, so it has to be set first.
      m_filterType = new QString(type);
      init();
      addGroup();
      updateDescription();
    }


    // QWidget itself cannot be copied, so the copy is rebuilt: it has no parent, gets its own
    // controls from init and holds a new FilterGroup for each group of the other widget.
    FilterWidget::FilterWidget(const FilterWidget &other) : QWidget(nullptr) {
      nullify();
      m_filterType = new QString(*other.m_filterType);
      init();
      for (const FilterGroup *group : *other.m_groups) {
        addGroup(new FilterGroup(*group));
      }
      // A click, unlike setting the flag, keeps the checked button and m_groupsAreAndedTogether
      // equal, because it runs changeGroupCombinationLogic. Id 0 is AND and id 1 is OR.
      m_buttonGroup->button(other.m_groupsAreAndedTogether ? 0 : 1)->click();
      updateDescription();
    }


    FilterWidget::~FilterWidget() {
      // The button group was made without a parent, so it is deleted by hand.
      delete m_buttonGroup;
      m_buttonGroup = nullptr;
      // This frees the list but not the groups. They became children of this widget when the
      // layout took them in, and QWidget's destructor deletes them.
      delete m_groups;
      m_groups = nullptr;
      delete m_filterType;
      m_filterType = nullptr;
    }


    // The argument arrives by value, so assigning a widget to itself reads from a separate copy
    // that removeGroups cannot touch. The new groups are built aside, and the present ones go only
    // after the last copy has worked.
    FilterWidget &FilterWidget::operator=(FilterWidget other) {
      QList<FilterGroup *> newGroups;
      try {
        for (const FilterGroup *group : *other.m_groups) {
          newGroups.append(new FilterGroup(*other.m_filterType));
          *newGroups.last() = *group;
        }
      }
      catch (...) {
        // The groups made so far have no owner yet, so they are freed here, while m_groups still
        // holds the old ones.
        qDeleteAll(newGroups);
        throw IException(IException::ProgrammerError, "Assignment of FilterWidget failed",
                         TAVI_FILEINFO);
      }

      removeGroups();
      for (FilterGroup *group : newGroups) {
        addGroup(group);
      }
      *m_filterType = *other.m_filterType;
      m_buttonGroup->button(other.m_groupsAreAndedTogether ? 0 : 1)->click();
      updateDescription();
      return *this;
    }


    bool FilterWidget::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateObject(node, &AbstractFilter::canFilterImages);
    }


    bool FilterWidget::evaluate(const ControlPoint *point) const {
      return evaluateObject(point, &AbstractFilter::canFilterPoints);
    }


    bool FilterWidget::evaluate(const ControlMeasure *measure) const {
      return evaluateObject(measure, &AbstractFilter::canFilterMeasures);
    }


    // An empty list gives false. The method pointer goes to the groups unchanged, the default null
    // included.
    bool FilterWidget::hasFilter(bool (AbstractFilter::*meth)() const) const {
      for (const FilterGroup *group : *m_groups) {
        if (group->hasFilter(meth)) {
          return true;
        }
      }
      return false;
    }


    // An AND stops at the first failing group, an OR at the first passing
    // one; groups that do not apply to the kind are skipped.
    template <typename Object>
    bool FilterWidget::evaluateObject(const Object *object,
                                      bool (AbstractFilter::*meth)() const) const {
      // Starts at the value that leaves the result open: true for AND, false for OR. Under OR with
      // group results false, true, false, the second group turns it to true and the third is never
      // asked.
      bool evaluation = m_groupsAreAndedTogether;
      bool takesPart = false;
      for (int i = 0; evaluation == m_groupsAreAndedTogether && i < m_groups->size(); i++) {
        const FilterGroup *group = m_groups->at(i);
        if (group->hasFilter(meth)) {
          takesPart = true;
          evaluation = group->evaluate(object, meth);
        }
      }
      // An object that no group applies to passes. The second test is needed for OR, where
      // evaluation would still be false; under AND it is true already.
      return evaluation || !takesPart;
    }


    void FilterWidget::addGroup() {
      addGroup(new FilterGroup(*m_filterType));
    }


    // A closed group leaves the list and the layout at once; the widget goes
    // once the click that closed it is over.
    void FilterWidget::deleteGroup(FilterGroup *filterGroup) {
      m_mainLayout->removeWidget(filterGroup);
      filterGroup->hide();
      m_groups->removeOne(filterGroup);
      filterGroup->deleteLater();
      // A single group has nothing to be combined with, so the AND/OR row shows from two groups
      // up.
      m_logicWidget->setVisible(m_groups->size() > 1);
      // Emitted after the list has lost the group, because updateDescription reads m_groups during
      // this call.
      emit filterChanged();
    }


    void FilterWidget::changeGroupCombinationLogic(int button) {
      m_groupsAreAndedTogether = (button == 0);
      emit filterChanged();
    }


    void FilterWidget::updateDescription() {
      updateDescription(m_imageDescription, &AbstractFilter::canFilterImages,
                        &AbstractFilter::getImageDescription, "images");
      updateDescription(m_pointDescription, &AbstractFilter::canFilterPoints,
                        &AbstractFilter::getPointDescription, "points");
      updateDescription(m_measureDescription, &AbstractFilter::canFilterMeasures,
                        &AbstractFilter::getMeasureDescription, "measures");
    }


    void FilterWidget::maybeScroll(FilterGroup *group) {
      // Growth of the last group scrolls down to keep its end in view; a change higher up leaves
      // the position alone. last() needs a non-empty list, hence the order of the tests.
      if (!m_groups->isEmpty() && m_groups->last() == group) {
        emit scrollToBottom();
      }
    }


    void FilterWidget::nullify() {
      m_addGroupButton = nullptr;
      m_buttonGroup = nullptr;
      m_imageDescription = nullptr;
      m_pointDescription = nullptr;
      m_measureDescription = nullptr;
      m_mainLayout = nullptr;
      m_logicWidget = nullptr;
      m_groupsAreAndedTogether = false;
      m_groups = nullptr;
      m_filterType = nullptr;
    }


    void FilterWidget::init() {
      m_groups = new QList<FilterGroup *>;

      QHBoxLayout *titleLayout = new QHBoxLayout;
      QLabel *titleLabel = new QLabel("Filter " + *m_filterType);
      titleLabel->setFont(QFont("SansSerif", 15, QFont::DemiBold));
      titleLayout->addStretch();
      titleLayout->addWidget(titleLabel);
      titleLayout->addStretch();

      m_buttonGroup = new QButtonGroup;
      m_logicWidget = CombinationLogicRow::create("Combine groups using logic type: ", 12,
                                                  "AND", "OR", m_buttonGroup);
      connect(m_buttonGroup, &QButtonGroup::idClicked, this,
              &FilterWidget::changeGroupCombinationLogic);
      // Makes OR the starting choice. The click emits filterChanged at once, when the description
      // labels do not exist yet, so updateDescription is connected further down, after they are
      // made.
      m_buttonGroup->button(1)->click();

      m_addGroupButton = new QPushButton;
      m_addGroupButton->setIcon(IconFiles::icon(FileName("$base/icons/add.png").expanded()));
      m_addGroupButton->setToolTip("Add new filter group");
      m_addGroupButton->setStatusTip("Add new filter group");
      m_addGroupButton->setWhatsThis(HelpText);
      // addGroup is overloaded, and qOverload<> picks the slot without arguments; the checked flag
      // of clicked is dropped.
      connect(m_addGroupButton, &QPushButton::clicked, this, qOverload<>(&FilterWidget::addGroup));
      QHBoxLayout *addGroupLayout = new QHBoxLayout;
      addGroupLayout->addWidget(m_addGroupButton);
      addGroupLayout->addStretch();

      QLabel *spacer = new QLabel;
      spacer->setFont(QFont("SansSerif", 6));
      const QFont descriptionFont("SansSerif", 10);
      m_imageDescription = new QLabel;
      m_pointDescription = new QLabel;
      m_measureDescription = new QLabel;
      QVBoxLayout *descriptionLayout = new QVBoxLayout;
      descriptionLayout->addWidget(spacer);
      for (QLabel *description : {m_imageDescription, m_pointDescription, m_measureDescription}) {
        description->setWordWrap(true);
        description->setFont(descriptionFont);
        descriptionLayout->addWidget(description);
      }

      connect(this, &FilterWidget::filterChanged, this,
              qOverload<>(&FilterWidget::updateDescription));

      m_mainLayout = new QVBoxLayout;
      m_mainLayout->addLayout(titleLayout);
      m_mainLayout->addLayout(descriptionLayout);
      m_mainLayout->addWidget(m_logicWidget);
      m_mainLayout->addLayout(addGroupLayout);
      m_mainLayout->addStretch();
      setLayout(m_mainLayout);
      setWhatsThis(HelpText);
      m_logicWidget->setVisible(false);
    }


    void FilterWidget::addGroup(FilterGroup *newGroup) {
      connect(newGroup, &FilterGroup::close, this, &FilterWidget::deleteGroup);
      // Signal to signal: a change inside a group goes out as a change of the whole widget, which
      // also refreshes the sentences.
      connect(newGroup, &FilterGroup::filterChanged, this, &FilterWidget::filterChanged);
      connect(newGroup, &FilterGroup::sizeChanged, this, &FilterWidget::maybeScroll);
      // The last two layout items are the add button's row and the stretch, and a group goes just
      // above them, below the earlier groups. After init there are 5 items, so the first group
      // gets index 3 and the second index 4.
      m_mainLayout->insertWidget(m_mainLayout->count() - 2, newGroup);
      m_groups->append(newGroup);
      m_logicWidget->setVisible(m_groups->size() > 1);
      emit scrollToBottom();
      emit filterChanged();
    }


    // Deletes the groups at once, where deleteGroup waits, so it must not run from a signal of one
    // of them. It emits nothing; in operator= the click that follows announces the change.
    void FilterWidget::removeGroups() {
      for (FilterGroup *group : *m_groups) {
        m_mainLayout->removeWidget(group);
        delete group;
      }
      m_groups->clear();
      m_logicWidget->setVisible(false);
    }


    // Builds one sentence from the groups that have a filter of this kind. Two such groups under
    // OR read "Showing points which (first) OR (second)."; with none the label stays empty.
    void FilterWidget::updateDescription(QLabel *label,
                                         bool (AbstractFilter::*hasFilterMeth)() const,
                                         QString (AbstractFilter::*descriptionMeth)() const,
                                         QString title) {
      label->clear();
      // Picked out beforehand so that brackets and joining words count just these groups: if one
      // of three applies, its text stands alone without either.
      QList<FilterGroup *> groups;
      for (FilterGroup *group : *m_groups) {
        if (group->hasFilter(hasFilterMeth)) {
          groups.append(group);
        }
      }
      if (groups.isEmpty()) {
        return;
      }

      const QString black = "<font color=black>";
      const QString blue = "<font color=darkBlue>";
      const QString red = "<font color=darkRed>";
      const QString close = "</font>";
      const QString groupWord = m_groupsAreAndedTogether ? " AND " : " OR ";
      const bool several = groups.size() > 1;

      QString description = "Showing " + red + title + close + black + " which " + close;
      for (int i = 0; i < groups.size(); i++) {
        if (several) {
          description += black + "<b>(</b>" + close;
        }
        description += blue + groups[i]->getDescription(hasFilterMeth, descriptionMeth) + close;
        if (several) {
          description += black + "<b>)</b>" + close;
        }
        if (i < groups.size() - 1) {
          description += black + "<b>" + groupWord + "</b>" + close;
        }
      }
      description += black + "." + close;
      label->setText(description);
    }
  }
}
