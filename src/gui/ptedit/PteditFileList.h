#ifndef PteditFileList_h
#define PteditFileList_h

#include <QStringList>

class QBoxLayout;
class QDialog;
class QListWidget;
class QPushButton;

namespace Tavi {
  class ControlPoint;
  class SerialNumberList;

  /**
   * What the point editor's point and measure dialogs share: the list of
   * the cube list's files with the files asked for first and selected, and
   * the row of OK and Cancel under it.
   */
  class PteditFileList {
    public:
      /**
       * Adds a row per file of the cube list, in list order: the files named
       * in chosen (exact names) are inserted in front of the rest, selected.
       * Images in which the point (when given) has a measure are left out.
       */
      static void fill(QListWidget *list, SerialNumberList &cubes, const QStringList &chosen,
                       const ControlPoint *point = nullptr);
      //! The texts of the selected rows, in the list widget's selection order.
      static QStringList selected(const QListWidget *list);
      //! A file list that allows extended selection.
      static QListWidget *create(QDialog *dialog);
      //! Adds the row of OK (accepting) and Cancel (rejecting); returns OK.
      static QPushButton *addButtons(QDialog *dialog, QBoxLayout *layout);
  };
}

#endif
