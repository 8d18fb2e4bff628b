#ifndef PlotPrinting_h
#define PlotPrinting_h

class QHBoxLayout;
class QImage;
class QPrinter;
class QPushButton;
class QString;

namespace Tavi {
  /**
   * What the plot widgets and their dialogs share: a plot's picture printed
   * as large as the page takes it without changing its shape, and the
   * buttons at the foot of their dialogs.
   */
  class PlotPrinting {
    public:
      //! Prints the picture at the page's top left, scaled to fit, keeping its aspect.
      static void printFitted(QPrinter *printer, const QImage &image);
      //! Appends a button with a theme icon to a dialog's button row.
      static QPushButton *addButton(QHBoxLayout *row, const QString &themeIcon,
                                    const QString &text);
  };
}

#endif
