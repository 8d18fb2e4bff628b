#ifndef StretchType_h
#define StretchType_h

#include <QColor>
#include <QString>
#include <QWidget>

#include "Histogram.h"
#include "Stretch.h"

class QGridLayout;
class QLineEdit;
class QSlider;
class QTableWidget;

namespace Tavi {
  class HistogramWidget;

  /**
   * The common part of the stretch editors of the advanced stretch dialog.
   * One editor edits one band's stretch against that band's histogram: the
   * graph shows the histogram with the stretch drawn over it, the table
   * lists the stretch's pairs, and a button saves them to a text file. Each
   * kind adds its controls in the grid's second row and decides how they
   * become pairs; the editor's stretch starts without pairs, and only its
   * pairs ever change, so the targets the band's stretch had are kept by
   * whoever copies the pairs back.
   */
  class StretchType : public QWidget {
      Q_OBJECT

    public:
      StretchType(const Histogram &histogram, const Stretch &stretch, const QString &name,
                  const QColor &color);
      ~StretchType() override;

      virtual Stretch getStretch();
      virtual void setStretch(Stretch stretch) = 0;
      virtual void setHistogram(const Histogram &histogram);

    signals:
      //! The editor's stretch got new pairs.
      void stretchChanged();

    protected slots:
      void updateGraph();
      void updateTable();

    private slots:
      void savePairs();

    protected:
      //! The two slider rows of the linear, sawtooth and binary editors.
      struct SliderRows {
        QSlider *first;
        QLineEdit *firstEdit;
        QSlider *second;
        QLineEdit *secondEdit;
      };

      /**
       * The row of controls of the slider kinds: two rows of a label, a
       * slider from 0 to 1000 and a field, the sliders at the given values.
       */
      QWidget *sliderControls(const QString &firstLabel, const QString &secondLabel,
                              int firstValue, int secondValue, SliderRows &rows);

      /**
       * A slider position from a position computed on the 0 to 1000 scale:
       * clamped to the slider's range, and 0 where the computation gave no
       * number (a band whose minimum equals its maximum divides by 0).
       */
      static int sliderPosition(double position);

      //! A field's text as a number; text that is no number counts as 0.
      static double fieldValue(const QLineEdit *field);

      //! The current stretch takes the candidate's pairs when their text differs; true when it did.
      bool replacePairs(const Stretch &candidate);

      QGridLayout *m_mainLayout;
      Histogram m_cubeHist;
      QTableWidget *m_table;
      HistogramWidget *m_graph;
      Stretch m_stretch;
  };
}

#endif
