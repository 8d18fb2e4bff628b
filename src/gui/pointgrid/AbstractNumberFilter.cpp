/*
 * Carries a typed threshold and a comparison from two widgets into plain members, which evaluate
 * and descriptionSuffix then read without touching the widgets. Both constructors run nullify
 * before createWidget, since the widgets' signals write into those members once they are
 * connected. The copy constructor replays the other filter's text and choice through its own new
 * widgets, so that the slots set the members there too.
 */
#include "AbstractNumberFilter.h"

#include <cmath>

#include <QButtonGroup>
#include <QBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "Distance.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AbstractNumberFilter::AbstractNumberFilter(FilterEffectivenessFlag flag,
                                               int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
      nullify();
      createWidget();
    }


    AbstractNumberFilter::AbstractNumberFilter(const AbstractNumberFilter &other)
        : AbstractFilter(other) {
      nullify();
      createWidget();
      // setText emits textChanged, so updateLineEditText fills in the text, the number and its
      // validity. An empty text emits nothing, as the new editor is already empty, and the values
      // from nullify stand.
      m_lineEdit->setText(*other.m_lineEditText);
      // The ids are 0 for "<=" and 1 for ">=". A click is needed because setChecked does not emit
      // idClicked, and m_lessThan would stay true.
      m_lessThanGreaterThan->button(other.m_lessThan ? 0 : 1)->click();
    }


    AbstractNumberFilter::~AbstractNumberFilter() {
      delete m_lineEditText;
      m_lineEditText = nullptr;
      // The group was made without a parent and does not own its buttons, so it is deleted here by
      // itself.
      delete m_lessThanGreaterThan;
      m_lessThanGreaterThan = nullptr;
    }


    // A value equal to the threshold passes both comparisons; Null, below
    // every ordinary number, passes "<=" and fails ">=".
    bool AbstractNumberFilter::evaluate(double value) const {
      if (!m_thresholdValid) {
        return true;
      }
      return m_lessThan ? value <= m_threshold : value >= m_threshold;
    }


    bool AbstractNumberFilter::lessThan() const {
      return m_lessThan;
    }


    QString AbstractNumberFilter::descriptionSuffix() const {
      const QString comparison =
          m_lessThan ? "less than or equal to " : "greater than or equal to ";
      return comparison + "\"" + *m_lineEditText + "\"";
    }


    QString AbstractNumberFilter::describedAs(const QString &text) const {
      return text + descriptionSuffix();
    }


    QString AbstractNumberFilter::describedAsCounted(const QString &singular,
                                                     const QString &plural) const {
      return countedDescription(singular, plural) + descriptionSuffix();
    }


    double AbstractNumberFilter::sigmaMeters(const SurfacePoint &point,
                                             Distance (SurfacePoint::*sigma)() const) {
      try {
        return (point.*sigma)().meters();
      }
      catch (IException &) {
        return Null;
      }
    }


    // The threshold is read as a plain number, whatever the user's locale.
    // The text "nan" reads as a number that no value compares with, which
    // would take every value away: it switches the filter off, as any other
    // text that is no number does.
    void AbstractNumberFilter::updateLineEditText(QString newText) {
      *m_lineEditText = newText;
      // Text such as "abc" gives 0.0 with the flag cleared, so the number means nothing until
      // m_thresholdValid has been tested.
      m_threshold = newText.toDouble(&m_thresholdValid);
      m_thresholdValid = m_thresholdValid && !std::isnan(m_threshold);
    }


    void AbstractNumberFilter::updateComparison(int id) {
      m_lessThan = (id == 0);
    }


    void AbstractNumberFilter::nullify() {
      m_lessThanGreaterThan = nullptr;
      m_lineEdit = nullptr;
      m_lineEditText = nullptr;
      m_lessThan = true;
      m_thresholdValid = false;
      m_threshold = 0.0;
    }


    void AbstractNumberFilter::createWidget() {
      const QFont smallFont("SansSerif", 9);
      QRadioButton *lessThanButton = new QRadioButton("<=");
      lessThanButton->setFont(smallFont);
      QRadioButton *greaterThanButton = new QRadioButton(">=");
      greaterThanButton->setFont(smallFont);

      m_lessThanGreaterThan = new QButtonGroup;
      // Connected before filterChanged: slots run in connection order, so a listener that
      // evaluates at once sees the new comparison. The line edit below follows the same order.
      connect(m_lessThanGreaterThan, &QButtonGroup::idClicked, this,
              &AbstractNumberFilter::updateComparison);
      connect(m_lessThanGreaterThan, &QButtonGroup::idClicked, this,
              &AbstractFilter::filterChanged);
      m_lessThanGreaterThan->addButton(lessThanButton, 0);
      m_lessThanGreaterThan->addButton(greaterThanButton, 1);

      hideInclusiveExclusive();
      getInclusiveExclusiveLayout()->addWidget(lessThanButton);
      getInclusiveExclusiveLayout()->addWidget(greaterThanButton);

      m_lineEditText = new QString;
      m_lineEdit = new QLineEdit;
      m_lineEdit->setMinimumWidth(75);
      connect(m_lineEdit, &QLineEdit::textChanged, this,
              &AbstractNumberFilter::updateLineEditText);
      connect(m_lineEdit, &QLineEdit::textChanged, this, &AbstractFilter::filterChanged);

      addEditorRow(m_lineEdit);

      // Checks the button as well as setting the member; by now the connections are in place.
      lessThanButton->click();
    }
  }
}
