#ifndef SawtoothStretchType_h
#define SawtoothStretchType_h

#include "StretchType.h"

class QLineEdit;
class QSlider;

namespace Tavi {
  /**
   * The "Sawtooth" stretch editor: a zigzag of ramps, black to white and
   * back, each one width wide, anchored so that the offset is black, set by
   * the "Offset" and "Width" sliders and fields. The offset slider spans
   * twice the data range, and the width is at least one bin.
   */
  class SawtoothStretchType : public StretchType {
      Q_OBJECT

    public:
      SawtoothStretchType(const Histogram &histogram, const Stretch &stretch,
                          const QString &name, const QColor &color);
      ~SawtoothStretchType() override;

      void setStretch(Stretch stretch) override;

      //! The stretch of the offset and width fields.
      Stretch calculateNewStretch();
      Stretch calculateNewStretch(double offset, double width);

    private slots:
      void offsetSliderMoved(int);
      void offsetEditChanged(QString);
      void widthSliderMoved(int);
      void widthEditChanged(QString);

    private:
      void replaceFromFields();

      QSlider *m_offsetSlider;
      QLineEdit *m_offsetEdit;
      QSlider *m_widthSlider;
      QLineEdit *m_widthEdit;
      bool m_sliderUpdate;
  };
}

#endif
