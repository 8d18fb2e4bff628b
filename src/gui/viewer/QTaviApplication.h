#ifndef QTaviApplication_h
#define QTaviApplication_h

#include <QApplication>
#include <QUrl>

namespace Tavi {
  class IException;

  /**
   * The application object of the interactive programs. An IException that
   * escapes an event handler (a slot, a paint, a queued call) becomes one
   * "Error" box and the program goes on; http links open in a web view, or,
   * in a build without one, in the browser the preferences name
   * (HelpBrowser). A write past the file size limit fails with its error
   * instead of ending the program (FileSizeSignal), and a program ended by
   * a signal that ends programs (INT, TERM, HUP, PIPE, QUIT, XCPU, ...)
   * first removes the files it was saving (InterruptSignals).
   */
  class QTaviApplication : public QApplication {
      Q_OBJECT

    public:
      QTaviApplication(int &argc, char **argv);
      ~QTaviApplication() override;

      bool notify(QObject *receiver, QEvent *event) override;

    public slots:
      void openUrl(QUrl url);

    protected:
      //! Shows the error; the test application records it instead.
      virtual void reportError(const IException &error);
  };
}

#endif
