/*
 * Keeps the text of a drop-down's chosen entry in a plain string and builds description phrases
 * from it. A subclass constructor passes its options to createWidget(); from then on each change
 * of the list goes through updateCurChoice(), which stores the text and signals the change.
 */
#include "AbstractMultipleChoiceFilter.h"

#include <QComboBox>

namespace Tavi {
  namespace ZeruRir {
    AbstractMultipleChoiceFilter::AbstractMultipleChoiceFilter(FilterEffectivenessFlag flag,
                                                               int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
      nullify();
      // Allocated before createWidget() can run, since that writes the first option through this
      // pointer.
      m_curChoice = new QString;
    }


    AbstractMultipleChoiceFilter::AbstractMultipleChoiceFilter(
        const AbstractMultipleChoiceFilter &other)
        : AbstractFilter(other) {
      nullify();
      m_curChoice = new QString;
      QStringList options;
      for (int i = 0; i < other.m_combo->count(); i++) {
        options << other.m_combo->itemText(i);
      }
      createWidget(options);
      // With source index 2 the list signals and updateCurChoice() stores the third text. With
      // index 0 nothing is signalled, but createWidget() has already stored the first text, so the
      // copy agrees either way.
      m_combo->setCurrentIndex(other.m_combo->currentIndex());
    }


    AbstractMultipleChoiceFilter::~AbstractMultipleChoiceFilter() {
      delete m_curChoice;
      m_curChoice = nullptr;
    }


    // The choice is stored before the list signals, so a new filter starts
    // on its first entry without a change.
    void AbstractMultipleChoiceFilter::createWidget(QStringList options) {
      m_combo = new QComboBox;
      for (const QString &option : options) {
        m_combo->addItem(option);
      }
      m_combo->setCurrentIndex(0);
      *m_curChoice = m_combo->currentText();
      connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
              [this](int index) { updateCurChoice(m_combo->itemText(index)); });
      addEditorRow(m_combo);
    }


    // The reference points into the filter's own string: it changes with the next choice and must
    // not outlive the filter.
    QString const &AbstractMultipleChoiceFilter::getCurrentChoice() const {
      return *m_curChoice;
    }


    QString AbstractMultipleChoiceFilter::typeDescription() const {
      return "are " + flagWords("of type " + *m_curChoice);
    }


    QString AbstractMultipleChoiceFilter::countedTypeDescription(const QString &noun) const {
      const bool single = getMinForSuccess() == 1;
      // The base class is named explicitly so that a subclass may call this from its own
      // getImageDescription() without recursing. For the noun "point", a minimum of 1 gives "point
      // that is" and 2 gives "points that are".
      return AbstractFilter::getImageDescription() + noun + (single ? " " : "s ") + "that " +
             (single ? "is " : "are ") + (inclusive() ? "" : "not ") + " of type " + *m_curChoice;
    }


    void AbstractMultipleChoiceFilter::updateCurChoice(QString newChoice) {
      *m_curChoice = newChoice;
      // Sent after the text is stored, so a listener that evaluates or describes the filter at
      // once sees the new choice.
      emit filterChanged();
    }


    void AbstractMultipleChoiceFilter::nullify() {
      m_combo = nullptr;
      m_curChoice = nullptr;
    }
  }
}
