#ifndef BrowseDialog_h
#define BrowseDialog_h

#include "FileDialog.h"

namespace Tavi {
  /**
   * A file dialog that shows cubes instead of returning them: "View" (and
   * Return, a double click, even Escape) sends the chosen file while the
   * dialog stays open; only "Close" or closing the window ends it.
   */
  class BrowseDialog : public FileDialog {
      Q_OBJECT

    public:
      BrowseDialog(QString title, QStringList &filterList, QDir &dir, QWidget *parent);

    public slots:
      void displayCube();
      void done(int r) override;
  };
}

#endif
