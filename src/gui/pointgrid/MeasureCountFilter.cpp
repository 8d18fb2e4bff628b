/*
 * Decides whether a point has enough, or few enough, measures, and builds the radio buttons and
 * spin box that set this limit. The widgets' signals run the two update slots, which store the
 * choice in plain members and announce the change; evaluation and descriptions read those members,
 * not the widgets. Both constructors run init before createWidget, which reads the count that init
 * sets.
 */
#include "MeasureCountFilter.h"

#include <climits>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSpinBox>

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    MeasureCountFilter::MeasureCountFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
      init();
      createWidget();
    }


    MeasureCountFilter::MeasureCountFilter(const MeasureCountFilter &other)
        : AbstractFilter(other) {
      init();
      createWidget();
      // createWidget leaves the defaults, 0 and Minimum, so the members are copied after it and
      // the widgets are then brought in line.
      m_count = other.m_count;
      m_minimum = other.m_minimum;
      m_countSpinBox->setValue(other.m_countSpinBox->value());
      // The button ids are 0 for Minimum and 1 for Maximum; the click also runs updateMinMax,
      // which stores the same choice again.
      m_minMaxGroup->button(other.m_minimum ? 0 : 1)->click();
    }


    MeasureCountFilter::~MeasureCountFilter() {
      // The group was created without a parent, and deleting it leaves its buttons alone.
      delete m_minMaxGroup;
      m_minMaxGroup = nullptr;
    }


    bool MeasureCountFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool MeasureCountFilter::evaluate(const ControlPoint *point) const {
      const int measures = point->getMeasures(false).size();
      // Both limits include the number itself: with a count of 3, a point with 3 measures passes
      // either way, one with 2 only as Maximum.
      return m_minimum ? measures >= m_count : measures <= m_count;
    }


    bool MeasureCountFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *MeasureCountFilter::clone() const {
      return new MeasureCountFilter(*this);
    }


    QString MeasureCountFilter::getImageDescription() const {
      return countedDescription("point that has ", "points that have ") + countWords();
    }


    QString MeasureCountFilter::getPointDescription() const {
      return "have " + countWords();
    }


    void MeasureCountFilter::updateMinMax(int minMaxIndex) {
      m_minimum = (minMaxIndex == 0);
      emit filterChanged();
    }


    void MeasureCountFilter::updateMeasureCount(int count) {
      m_count = count;
      emit filterChanged();
    }


    void MeasureCountFilter::init() {
      m_minMaxGroup = nullptr;
      m_countSpinBox = nullptr;
      m_count = 0;
      m_minimum = true;
    }


    // The filter counts instead of including or excluding: it stays inclusive.
    void MeasureCountFilter::createWidget() {
      const QFont minMaxFont("SansSerif", 9);
      QRadioButton *minimumButton = new QRadioButton("Minimum");
      minimumButton->setFont(minMaxFont);
      QRadioButton *maximumButton = new QRadioButton("Maximum");
      maximumButton->setFont(minMaxFont);

      m_minMaxGroup = new QButtonGroup;
      connect(m_minMaxGroup, &QButtonGroup::idClicked, this, &MeasureCountFilter::updateMinMax);
      m_minMaxGroup->addButton(minimumButton, 0);
      m_minMaxGroup->addButton(maximumButton, 1);
      // Clicking after the connect selects Minimum and runs updateMinMax(0), so button and member
      // agree from the start.
      minimumButton->click();

      m_countSpinBox = new QSpinBox;
      m_countSpinBox->setRange(0, INT_MAX);
      // Set before the connect, so this first value does not run updateMeasureCount.
      m_countSpinBox->setValue(m_count);
      connect(m_countSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
              &MeasureCountFilter::updateMeasureCount);

      hideInclusiveExclusive();
      QBoxLayout *layout = getInclusiveExclusiveLayout();
      layout->addWidget(minimumButton);
      layout->addWidget(maximumButton);
      layout->addSpacing(8);
      layout->addWidget(m_countSpinBox);
    }


    QString MeasureCountFilter::countWords() const {
      return QString("at ") + (m_minimum ? "least " : "most ") + QString::number(m_count) +
             " measures";
    }
  }
}
