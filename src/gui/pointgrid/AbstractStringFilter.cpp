/*
 * Keeps a text fragment in step with a line edit and tests strings against it. Typing updates the
 * fragment first and then announces the changed filter, and evaluate() reads only the stored copy,
 * never the widget.
 */
#include "AbstractStringFilter.h"

#include <QLineEdit>

namespace Tavi {
  namespace ZeruRir {
    AbstractStringFilter::AbstractStringFilter(FilterEffectivenessFlag flag,
                                               int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
      nullify();
      createWidget();
    }


    AbstractStringFilter::AbstractStringFilter(const AbstractStringFilter &other)
        : AbstractFilter(other) {
      nullify();
      createWidget();
      // Must follow createWidget(): the text reaches the new m_lineEditText only through the
      // textChanged connection made there. An empty source text emits nothing, which fits the
      // fresh empty string.
      m_lineEdit->setText(*other.m_lineEditText);
    }


    AbstractStringFilter::~AbstractStringFilter() {
      delete m_lineEditText;
      m_lineEditText = nullptr;
    }


    // The fragment is plain text, no pattern.
    bool AbstractStringFilter::evaluate(QString str) const {
      if (m_lineEditText->isEmpty()) {
        return true;
      }
      // Comparing with inclusive() flips the result for exclusive filters: "abc" with fragment "B"
      // is a match, so it passes if inclusive, not if exclusive.
      return str.contains(*m_lineEditText, Qt::CaseInsensitive) == inclusive();
    }


    QString AbstractStringFilter::descriptionSuffix() const {
      return QString(inclusive() ? "containing " : "not containing ") + "\"" + *m_lineEditText +
             "\"";
    }


    void AbstractStringFilter::updateLineEditText(QString newText) {
      *m_lineEditText = newText;
    }


    void AbstractStringFilter::nullify() {
      m_lineEdit = nullptr;
      m_lineEditText = nullptr;
    }


    void AbstractStringFilter::createWidget() {
      m_lineEditText = new QString;
      m_lineEdit = new QLineEdit;
      m_lineEdit->setMinimumWidth(250);
      // Connected before filterChanged because slots run in connection order: whoever reacts to
      // filterChanged already finds the new fragment.
      connect(m_lineEdit, &QLineEdit::textChanged, this,
              &AbstractStringFilter::updateLineEditText);
      connect(m_lineEdit, &QLineEdit::textChanged, this, &AbstractFilter::filterChanged);
      addEditorRow(m_lineEdit);
    }
  }
}
