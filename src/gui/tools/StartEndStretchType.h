#ifndef StartEndStretchType_h
#define StartEndStretchType_h

#include "StretchType.h"

class QLineEdit;
class QSlider;

namespace Tavi {
  /**
   * The slider scheme the linear and the binary editor share: a start and
   * an end slider over the histogram's range (0 to 1000), each kept in step
   * with its field. A moved slider writes its field, and a changed field
   * moves its slider and rebuilds the stretch; the slider-update flag keeps
   * a field's own slider move from writing the field again, and the setting
   * flag keeps setStretch's field writes from rebuilding the stretch. The
   * start stays below the end: a field change with start not below end is
   * ignored, and a slider pushed onto the other is put back one step.
   */
  class StartEndStretchType : public StretchType {
      Q_OBJECT

    public:
      ~StartEndStretchType() override;

    protected:
      //! Builds the controls; the fields hold the given texts before their slots are connected.
      StartEndStretchType(const Histogram &histogram, const Stretch &stretch, const QString &name,
                          const QColor &color, const QString &startLabel,
                          const QString &endLabel, const QString &startText,
                          const QString &endText);

      //! The stretch a changed start field makes.
      virtual Stretch startCandidate() = 0;
      //! The stretch a changed end field makes.
      virtual Stretch endCandidate() = 0;

      /**
       * The end of setStretch: the candidate replaces the pairs when it
       * differs, and then the fields show start and end; the field slots
       * run to move the sliders, and stretchChanged is emitted when the
       * pairs were replaced.
       */
      void adoptStretch(const Stretch &candidate, double start, double end);

      QSlider *m_startSlider;
      QLineEdit *m_startEdit;
      QSlider *m_endSlider;
      QLineEdit *m_endEdit;
      bool m_sliderUpdate;
      bool m_settingStretch;

    private slots:
      void startSliderMoved(int);
      void startEditChanged(QString);
      void endSliderMoved(int);
      void endEditChanged(QString);

    private:
      /**
       * A moved slider writes its field while start stays below end;
       * otherwise it goes to the fallback, one step off the other slider.
       */
      void sliderMoved(QSlider *slider, QLineEdit *field, int fallback);
      //! A field's slider position over the histogram's range.
      int rangePosition(double value) const;
  };
}

#endif
