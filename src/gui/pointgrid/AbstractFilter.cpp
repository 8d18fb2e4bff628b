/*
 * Builds the controls that filters share (inclusive or exclusive, the kinds filtered, the minimum
 * count) and turns them into pass or fail answers. The controls write to m_inclusive,
 * m_effectivenessFlags and m_minForSuccess, and the tests read those members, not the widgets.
 * Images and points are judged by walking their measures, calling the subclass's evaluate and
 * comparing the number passed with the minimum. New state is stored before filterChanged() goes
 * out, so a listener that evaluates at once sees it. Both constructors must set the font, flags
 * and minimum before createWidget(), which reads all three.
 */
#include "AbstractFilter.h"

#include <climits>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      //! The style's left and right margins, none above and below.
      void flattenMargins(QBoxLayout *layout) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(0);
        margins.setBottom(0);
        layout->setContentsMargins(margins);
      }
    }


    AbstractFilter::AbstractFilter(FilterEffectivenessFlag effectiveness, int minimumForSuccess)
        : QWidget(nullptr) {
      // This has to run first: after the allocations it would overwrite their pointers. It leaves
      // m_minForSuccess alone, so each constructor sets that itself.
      nullify();
      m_minForSuccess = minimumForSuccess;
      m_effectivenessFlags = new FilterEffectivenessFlag(effectiveness);
      m_smallFont = new QFont("SansSerif", 9);
      createWidget();
    }


    AbstractFilter::AbstractFilter(const AbstractFilter &other) : QWidget(nullptr) {
      nullify();
      m_minForSuccess = other.m_minForSuccess;
      // Each filter deletes its own flags and font, so the copy needs separate objects; shared
      // pointers would be deleted twice.
      m_effectivenessFlags = new FilterEffectivenessFlag(*other.m_effectivenessFlags);
      m_smallFont = new QFont(*other.m_smallFont);
      createWidget();
      // createWidget() ends with Inclusive chosen. Clicking, instead of only setting m_inclusive,
      // brings the button and the member to the other filter's choice together.
      m_inclusiveExclusiveGroup->button(other.m_inclusive ? 0 : 1)->click();
    }


    AbstractFilter::~AbstractFilter() {
      delete m_effectivenessFlags;
      m_effectivenessFlags = nullptr;
      // The button groups are created without a parent, so Qt would not delete them. The buttons
      // belong to the widget, not to their group.
      delete m_inclusiveExclusiveGroup;
      m_inclusiveExclusiveGroup = nullptr;
      delete m_effectivenessGroup;
      m_effectivenessGroup = nullptr;
      delete m_smallFont;
      m_smallFont = nullptr;
    }


    bool AbstractFilter::canFilterImages() const {
      return m_effectivenessFlags->testFlag(Images);
    }


    bool AbstractFilter::canFilterPoints() const {
      return m_effectivenessFlags->testFlag(Points);
    }


    bool AbstractFilter::canFilterMeasures() const {
      return m_effectivenessFlags->testFlag(Measures);
    }


    QString AbstractFilter::getImageDescription() const {
      return "have at least " + QString::number(m_minForSuccess) + " ";
    }


    QString AbstractFilter::getPointDescription() const {
      return QString();
    }


    QString AbstractFilter::getMeasureDescription() const {
      return QString();
    }


    bool AbstractFilter::evaluate(const ControlPoint *point,
                                  bool (ControlPoint::*meth)() const) const {
      // Exclusive turns the answer round: a point whose getter returns true passes when inclusive
      // and fails when exclusive.
      return (point->*meth)() == inclusive();
    }


    bool AbstractFilter::evaluate(const ControlMeasure *measure,
                                  bool (ControlMeasure::*meth)() const) const {
      return (measure->*meth)() == inclusive();
    }


    bool AbstractFilter::inclusive() const {
      return m_inclusive;
    }


    QBoxLayout *AbstractFilter::getMainLayout() const {
      return m_mainLayout;
    }


    QBoxLayout *AbstractFilter::getInclusiveExclusiveLayout() const {
      return m_inclusiveExclusiveLayout;
    }


    AbstractFilter::FilterEffectivenessFlag AbstractFilter::getEffectivenessFlags() const {
      return *m_effectivenessFlags;
    }


    int AbstractFilter::getMinForSuccess() const {
      return m_minForSuccess;
    }


    bool AbstractFilter::evaluateImageFromPointFilter(const ControlCubeGraphNode *node) const {
      // An unchecked kind is not filtered, so the image passes whatever its measures are, even
      // with none.
      if (!canFilterImages()) {
        return true;
      }
      return evaluateFromCount(node->getMeasures(), true);
    }


    bool AbstractFilter::evaluateImageFromMeasureFilter(const ControlCubeGraphNode *node) const {
      if (!canFilterImages()) {
        return true;
      }
      return evaluateFromCount(node->getMeasures(), false);
    }


    bool AbstractFilter::evaluatePointFromMeasureFilter(const ControlPoint *point) const {
      if (!canFilterPoints()) {
        return true;
      }
      return evaluateFromCount(point->getMeasures(false), false);
    }


    // A minimum of -1 always passes; the list is still walked.
    bool AbstractFilter::evaluateFromCount(QList<ControlMeasure *> measures,
                                           bool usePoints) const {
      int passed = 0;
      for (const ControlMeasure *measure : measures) {
        if (usePoints) {
          // A missing measure or parent point is skipped and simply does not count as passed.
          const ControlPoint *point = measure ? measure->Parent() : nullptr;
          if (point && evaluate(point)) {
            passed++;
          }
        }
        else if (measure && evaluate(measure)) {
          passed++;
        }
      }
      // With a minimum of 2 and three measures of which one passes, 1 >= 2 is false. An empty list
      // fails any minimum from 1 up.
      return passed >= m_minForSuccess;
    }


    QString AbstractFilter::countedDescription(const QString &singular,
                                               const QString &plural) const {
      // The qualified call avoids virtual dispatch: an override of getImageDescription() that
      // builds on this method would otherwise call itself without end.
      return AbstractFilter::getImageDescription() + (m_minForSuccess == 1 ? singular : plural);
    }


    // The flags are updated before filterChanged() goes out: Qt calls the
    // slots in the order of connection.
    QCheckBox *AbstractFilter::createEffectivenessCheckBox(QString text) {
      QCheckBox *checkBox = new QCheckBox(text, this);
      // Checked before the signals are connected: a toggle now would run updateEffectiveness()
      // while this box is not yet in the group, and clear flags that createWidget() is still
      // reading.
      checkBox->setChecked(true);
      checkBox->setFont(*m_smallFont);
      connect(checkBox, &QCheckBox::toggled, this, &AbstractFilter::updateEffectiveness);
      connect(checkBox, &QCheckBox::toggled, this, &AbstractFilter::filterChanged);
      return checkBox;
    }


    void AbstractFilter::addEditorRow(QWidget *editor) {
      QHBoxLayout *editorRow = new QHBoxLayout;
      flattenMargins(editorRow);
      editorRow->addWidget(editor);
      editorRow->addStretch();
      m_mainLayout->addLayout(editorRow);
    }


    void AbstractFilter::hideInclusiveExclusive() {
      // Relies on createWidget() adding the two radio buttons first. They are only hidden, so the
      // copy constructor can still click them.
      m_inclusiveExclusiveLayout->itemAt(0)->widget()->setVisible(false);
      m_inclusiveExclusiveLayout->itemAt(1)->widget()->setVisible(false);
    }


    QString AbstractFilter::flagWords(const QString &flag) const {
      return inclusive() ? flag : "not " + flag;
    }


    // The minimum shows only while the first kind, the one its label names,
    // is checked.
    void AbstractFilter::updateEffectiveness() {
      // Without a group there are no check boxes, and the flags stay as constructed.
      if (!m_effectivenessGroup) {
        return;
      }
      if (m_minWidget) {
        m_minWidget->hide();
      }
      FilterEffectivenessFlag newFlags;
      const QList<QAbstractButton *> buttons = m_effectivenessGroup->buttons();
      for (int i = 0; i < buttons.size(); i++) {
        if (!buttons[i]->isChecked()) {
          continue;
        }
        const QString text = buttons[i]->text();
        // The kinds are recognised by their label, so these texts must match the table in
        // createWidget(); a renamed label would drop its flag.
        if (text == "&Images") {
          newFlags |= Images;
        }
        else if (text == "&Points") {
          newFlags |= Points;
        }
        else if (text == "&Measures") {
          newFlags |= Measures;
        }
        // The index is the position in the list, not the button id: with Points and Measures only,
        // Points has id 1 but index 0.
        if (i == 0 && m_minWidget) {
          m_minWidget->show();
        }
      }
      *m_effectivenessFlags = newFlags;
    }


    void AbstractFilter::updateMinForSuccess(int newMin) {
      m_minForSuccess = newMin;
      emit filterChanged();
    }


    void AbstractFilter::updateInclusive(int id) {
      m_inclusive = (id == 0);
    }


    void AbstractFilter::nullify() {
      m_mainLayout = nullptr;
      m_inclusiveExclusiveLayout = nullptr;
      m_inclusiveExclusiveGroup = nullptr;
      m_effectivenessGroup = nullptr;
      m_minWidget = nullptr;
      m_effectivenessFlags = nullptr;
      m_smallFont = nullptr;
      m_inclusive = true;
    }


    void AbstractFilter::createWidget() {
      QRadioButton *inclusiveButton = new QRadioButton("Inclusive");
      inclusiveButton->setFont(*m_smallFont);
      QRadioButton *exclusiveButton = new QRadioButton("Exclusive");
      exclusiveButton->setFont(*m_smallFont);

      m_inclusiveExclusiveGroup = new QButtonGroup;
      connect(m_inclusiveExclusiveGroup, &QButtonGroup::idClicked, this,
              &AbstractFilter::updateInclusive);
      connect(m_inclusiveExclusiveGroup, &QButtonGroup::idClicked, this,
              &AbstractFilter::filterChanged);
      m_inclusiveExclusiveGroup->addButton(inclusiveButton, 0);
      m_inclusiveExclusiveGroup->addButton(exclusiveButton, 1);

      m_inclusiveExclusiveLayout = new QHBoxLayout;
      flattenMargins(m_inclusiveExclusiveLayout);
      m_inclusiveExclusiveLayout->addWidget(inclusiveButton);
      m_inclusiveExclusiveLayout->addWidget(exclusiveButton);

      QHBoxLayout *filterRow = new QHBoxLayout;
      flattenMargins(filterRow);
      filterRow->addLayout(m_inclusiveExclusiveLayout);

      m_effectivenessGroup = new QButtonGroup;
      m_effectivenessGroup->setExclusive(false);
      const struct {
        FilterEffectiveness kind;
        const char *text;
      } kinds[] = {{Images, "&Images"}, {Points, "&Points"}, {Measures, "&Measures"}};
      // The table's order decides which kind comes first, and with it which one the minimum count
      // is tied to.
      for (int id = 0; id < 3; id++) {
        if (m_effectivenessFlags->testFlag(kinds[id].kind)) {
          m_effectivenessGroup->addButton(createEffectivenessCheckBox(kinds[id].text), id);
        }
      }

      QString kindWord;
      const QList<QAbstractButton *> checkBoxes = m_effectivenessGroup->buttons();
      if (!checkBoxes.isEmpty()) {
        // Drops the leading ampersand, Qt's shortcut mark: "&Points" becomes "Points". The word is
        // taken here because the boxes may be deleted below.
        kindWord = checkBoxes.first()->text().mid(1);
      }
      if (checkBoxes.size() >= 2) {
        QHBoxLayout *effectivenessLayout = new QHBoxLayout;
        flattenMargins(effectivenessLayout);
        for (QAbstractButton *checkBox : checkBoxes) {
          effectivenessLayout->addWidget(checkBox);
        }
        filterRow->addLayout(effectivenessLayout);
      }
      else {
        // With fewer than two kinds there is nothing to choose. The list is a copy, so boxes
        // leaving the group as they are deleted do not disturb the loop.
        qDeleteAll(checkBoxes);
        delete m_effectivenessGroup;
        m_effectivenessGroup = nullptr;
      }

      if (m_minForSuccess != -1) {
        QLabel *label = new QLabel;
        label->setText("<span>Min Count<br/>for " + kindWord + "</span>");
        label->setFont(QFont("SansSerif", 7));
        QSpinBox *spinBox = new QSpinBox;
        // Starting at 1 keeps the box from ever producing -1, the value that stands for no
        // minimum.
        spinBox->setRange(1, INT_MAX);
        spinBox->setValue(1);
        connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
                &AbstractFilter::updateMinForSuccess);
        QHBoxLayout *minLayout = new QHBoxLayout;
        flattenMargins(minLayout);
        minLayout->addWidget(label);
        minLayout->addWidget(spinBox);
        // One widget holds label and spin box, so updateEffectiveness() can hide or show both at
        // once.
        m_minWidget = new QWidget(this);
        m_minWidget->setLayout(minLayout);
        filterRow->addWidget(m_minWidget, 0, Qt::AlignTop);
        m_minWidget->show();
      }

      filterRow->addStretch();
      m_mainLayout = new QVBoxLayout;
      flattenMargins(m_mainLayout);
      m_mainLayout->addLayout(filterRow);
      setLayout(m_mainLayout);

      // The click comes after the connections, so it checks the button and also runs
      // updateInclusive(0).
      inclusiveButton->click();
    }
  }
}
