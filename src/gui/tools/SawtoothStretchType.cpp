#include "SawtoothStretchType.h"

#include <cmath>

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>

namespace Tavi {
  SawtoothStretchType::SawtoothStretchType(const Histogram &histogram, const Stretch &stretch,
                                           const QString &name, const QColor &color)
      : StretchType(histogram, stretch, name, color), m_offsetSlider(nullptr),
        m_offsetEdit(nullptr), m_widthSlider(nullptr), m_widthEdit(nullptr),
        m_sliderUpdate(false) {
    SliderRows rows;
    QWidget *controls = sliderControls("Offset", "Width", 0, 0, rows);
    m_offsetSlider = rows.first;
    m_offsetEdit = rows.firstEdit;
    m_widthSlider = rows.second;
    m_widthEdit = rows.secondEdit;

    connect(m_offsetSlider, &QSlider::valueChanged, this, &SawtoothStretchType::offsetSliderMoved);
    connect(m_widthSlider, &QSlider::valueChanged, this, &SawtoothStretchType::widthSliderMoved);
    // The offset is written before its slot listens, the width after, so
    // that the width's slot already sets its slider and the first pairs.
    m_offsetEdit->setText(QString::number(m_cubeHist.Maximum() - m_cubeHist.Minimum()));
    connect(m_offsetEdit, &QLineEdit::textChanged, this, &SawtoothStretchType::offsetEditChanged);
    connect(m_widthEdit, &QLineEdit::textChanged, this, &SawtoothStretchType::widthEditChanged);
    m_widthEdit->setText(QString::number(m_cubeHist.Median() - m_cubeHist.Minimum()));

    m_mainLayout->addWidget(controls, 1, 0);
    setStretch(calculateNewStretch());
  }


  SawtoothStretchType::~SawtoothStretchType() {
  }


  /**
   * A sawtooth of more than two pairs gives its offset (its first black
   * point inside) and width, taken only when they differ from the fields by
   * more than a bin; any other stretch gives way to the fields.
   */
  void SawtoothStretchType::setStretch(Stretch stretch) {
    const double bin = m_cubeHist.BinSize();
    bool adopted = false;

    if (stretch.PairCount() > 2) {
      const double offset = (stretch.Output(1) <= 127) ? stretch.Input(1) : stretch.Input(2);
      const double width = (stretch.Input(2) - stretch.Input(0)) / 2.0;
      Stretch candidate = calculateNewStretch(offset, width);
      if (std::fabs(fieldValue(m_offsetEdit) - offset) > bin ||
          std::fabs(fieldValue(m_widthEdit) - width) > bin) {
        m_stretch.CopyPairs(candidate);
        m_offsetEdit->setText(QString::number(offset));
        m_widthEdit->setText(QString::number(width));
        adopted = true;
      }
    }
    else {
      m_stretch.CopyPairs(calculateNewStretch());
      m_offsetEdit->setText(QString::number(fieldValue(m_offsetEdit)));
      m_widthEdit->setText(QString::number(fieldValue(m_widthEdit)));
      adopted = true;
    }

    offsetEditChanged(m_offsetEdit->text());
    widthEditChanged(m_widthEdit->text());
    if (adopted) emit stretchChanged();
  }


  Stretch SawtoothStretchType::calculateNewStretch() {
    return calculateNewStretch(fieldValue(m_offsetEdit), fieldValue(m_widthEdit));
  }


  /**
   * Pairs alternating between 0 and 255 every width, the point offset +
   * k × width being 0 for even k, from the last point below the data's
   * minimum to the first beyond its maximum. The widths between the offset
   * and that first point are counted, not stepped, so an offset far from
   * the data costs no more than a near one; an offset or width that is no
   * finite number gives no pairs.
   */
  Stretch SawtoothStretchType::calculateNewStretch(double offset, double width) {
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    const double bin = m_cubeHist.BinSize();

    Stretch stretch;
    width = std::fabs(width);
    if (width < bin) width = bin;
    if (width == 0.0) return stretch;
    if (!std::isfinite(offset) || !std::isfinite(width)) return stretch;

    // The point offset + k × width in [min - width, min) and the parity
    // of k, from the remainders of offset - min by one and by two widths,
    // which are exact however many widths lie between (n of them, the
    // quotient truncated: odd exactly when the two remainders differ).
    const double distance = offset - min;
    if (!std::isfinite(distance)) return stretch;
    const double remainder = std::fmod(distance, width);
    const bool oddQuotient = std::fmod(distance, 2.0 * width) != remainder;
    double point;
    bool high;
    if (remainder >= 0.0) {
      // k = -n - 1
      point = min + remainder - width;
      high = !oddQuotient;
    }
    else {
      // k = -n
      point = min + remainder;
      high = oddQuotient;
    }

    while (true) {
      // Inputs carry the 6 significant digits the fields show.
      const double input = QString::number(point).toDouble();
      stretch.AddPair(input, high ? 255.0 : 0.0);
      if (point > max) break;
      point += width;
      high = !high;
    }
    return stretch;
  }


  void SawtoothStretchType::offsetSliderMoved(int) {
    if (m_offsetSlider->value() >= m_widthSlider->value()) {
      m_offsetSlider->setValue(m_widthSlider->value() - 1);
    }
    if (m_sliderUpdate) return;
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    m_offsetEdit->setText(
        QString::number(min + (max - min) * 2.0 * m_offsetSlider->value() / 1000.0));
  }


  void SawtoothStretchType::widthSliderMoved(int) {
    if (m_offsetSlider->value() >= m_widthSlider->value()) {
      m_widthSlider->setValue(m_offsetSlider->value() + 1);
    }
    if (m_sliderUpdate) return;
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    const double bin = m_cubeHist.BinSize();
    m_widthEdit->setText(
        QString::number((max - min - bin) * m_widthSlider->value() / 1000.0 + bin));
  }


  void SawtoothStretchType::offsetEditChanged(QString) {
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    m_sliderUpdate = true;
    m_offsetSlider->setValue(
        sliderPosition((fieldValue(m_offsetEdit) - min) / ((max - min) * 2.0) * 1000.0));
    m_sliderUpdate = false;
    replaceFromFields();
  }


  void SawtoothStretchType::widthEditChanged(QString) {
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    const double bin = m_cubeHist.BinSize();
    m_sliderUpdate = true;
    m_widthSlider->setValue(
        sliderPosition((fieldValue(m_widthEdit) - bin) / (max - min - bin) * 1000.0));
    m_sliderUpdate = false;
    replaceFromFields();
  }


  void SawtoothStretchType::replaceFromFields() {
    if (replacePairs(calculateNewStretch())) emit stretchChanged();
  }
}
