#ifndef DialogGrid_h
#define DialogGrid_h

#include <QList>

class QGridLayout;
class QLabel;
class QString;
class QWidget;

namespace Tavi {
  /**
   * The three-column form of the scatter plot dialogs: word-wrapped texts
   * across all columns, labels in column 1 and their controls in column 2.
   * The grid belongs to the dialog it is set on; this only fills it.
   */
  class DialogGrid {
    public:
      explicit DialogGrid(QGridLayout *grid);

      //! A word-wrapped text across the three columns.
      QLabel *text(const QString &text, int row);
      void row(const QString &label, QWidget *control, int row);
      /**
       * A grid does not ask an item spanning columns for its height at the
       * width it gets, so the wrapped texts would be cut: each is given the
       * height it needs at the width of the dialog's natural size.
       */
      void fitTexts(const QWidget *dialog);

    private:
      QGridLayout *m_grid;
      QList<QLabel *> m_texts;
  };
}

#endif
