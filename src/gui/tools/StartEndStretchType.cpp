/*
 * Links two sliders with their text fields in both directions and rebuilds the stretch from the
 * fields. A slider move only writes text; the field's slot then asks the derived class for a
 * candidate and replaces the pairs, so both kinds of input end on one path. adoptStretch runs the
 * other way: pairs first, then fields and sliders.
 */
#include "StartEndStretchType.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>

namespace Tavi {
  StartEndStretchType::StartEndStretchType(const Histogram &histogram, const Stretch &stretch,
                                           const QString &name, const QColor &color,
                                           const QString &startLabel, const QString &endLabel,
                                           const QString &startText, const QString &endText)
      : StretchType(histogram, stretch, name, color), m_startSlider(nullptr),
        m_startEdit(nullptr), m_endSlider(nullptr), m_endEdit(nullptr), m_sliderUpdate(false),
        m_settingStretch(false) {
    SliderRows rows;
    QWidget *controls = sliderControls(startLabel, endLabel, 0, 1000, rows);
    m_startSlider = rows.first;
    m_startEdit = rows.firstEdit;
    m_endSlider = rows.second;
    m_endEdit = rows.secondEdit;
    // Set before the connections, because a connected slot could call the pure virtual candidates
    // while the derived class is not yet built.
    m_startEdit->setText(startText);
    m_endEdit->setText(endText);

    connect(m_startSlider, &QSlider::valueChanged, this, &StartEndStretchType::startSliderMoved);
    connect(m_startEdit, &QLineEdit::textChanged, this, &StartEndStretchType::startEditChanged);
    connect(m_endSlider, &QSlider::valueChanged, this, &StartEndStretchType::endSliderMoved);
    connect(m_endEdit, &QLineEdit::textChanged, this, &StartEndStretchType::endEditChanged);

    m_mainLayout->addWidget(controls, 1, 0);
  }


  StartEndStretchType::~StartEndStretchType() {
  }


  void StartEndStretchType::adoptStretch(const Stretch &candidate, double start, double end) {
    // Without the flag, writing the start field would rebuild the pairs from the new start and the
    // old end.
    m_settingStretch = true;
    bool changed = replacePairs(candidate);
    if (changed) {
      m_startEdit->setText(QString::number(start));
      m_endEdit->setText(QString::number(end));
    }
    // Called directly because setText emits nothing when the text stays the same, and the sliders
    // must still follow.
    startEditChanged(m_startEdit->text());
    endEditChanged(m_endEdit->text());
    m_settingStretch = false;
    if (changed) emit stretchChanged();
  }


  void StartEndStretchType::startSliderMoved(int) {
    sliderMoved(m_startSlider, m_startEdit, m_endSlider->value() - 1);
  }


  void StartEndStretchType::endSliderMoved(int) {
    sliderMoved(m_endSlider, m_endEdit, m_startSlider->value() + 1);
  }


  void StartEndStretchType::sliderMoved(QSlider *slider, QLineEdit *field, int fallback) {
    if (m_sliderUpdate) return;
    if (m_startSlider->value() < m_endSlider->value()) {
      const double min = m_cubeHist.Minimum();
      const double max = m_cubeHist.Maximum();
      field->setText(QString::number(min + (max - min) * slider->value() / 1000.0));
    }
    else {
      // This runs the slot again, now in order, and so writes the field: with the end at 600, a
      // start dragged to 700 lands on 599.
      slider->setValue(fallback);
    }
  }


  void StartEndStretchType::startEditChanged(QString) {
    const double start = fieldValue(m_startEdit);
    if (!(start < fieldValue(m_endEdit))) return;

    // The flag also holds off the push-back, so fields closer than one slider step may share a
    // position.
    m_sliderUpdate = true;
    m_startSlider->setValue(rangePosition(start));
    m_sliderUpdate = false;

    if (!m_settingStretch && replacePairs(startCandidate())) emit stretchChanged();
  }


  void StartEndStretchType::endEditChanged(QString) {
    const double end = fieldValue(m_endEdit);
    if (!(fieldValue(m_startEdit) < end)) return;

    m_sliderUpdate = true;
    m_endSlider->setValue(rangePosition(end));
    m_sliderUpdate = false;

    if (!m_settingStretch && replacePairs(endCandidate())) emit stretchChanged();
  }


  int StartEndStretchType::rangePosition(double value) const {
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    // Reverses sliderMoved's formula: over 50 to 250, the value 100 gives position 250.
    return sliderPosition((value - min) / (max - min) * 1000.0);
  }
}
