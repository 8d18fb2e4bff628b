#include "QTaviApplication.h"

#include <clocale>

#include <QDesktopServices>
#include <QMessageBox>

#ifdef TAVI_HAVE_WEBKIT
#include <QWebView>
#endif

#include "FileSizeSignal.h"
#include "HelpBrowser.h"
#include "InterruptSignals.h"
#include "IException.h"

namespace Tavi {
  QTaviApplication::QTaviApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // Without that locale installed "C" stays, which parses numbers the same way.
    setlocale(LC_NUMERIC, "en_US");
    // A save past the file size limit fails with its error; the edits stay to be saved elsewhere.
    FileSizeSignal::ignore();
    // A program ended by a signal leaves none of the files it was saving.
    InterruptSignals::install();
    QDesktopServices::setUrlHandler("http", this, "openUrl");
  }


  QTaviApplication::~QTaviApplication() {
    QDesktopServices::unsetUrlHandler("http");
  }


  bool QTaviApplication::notify(QObject *receiver, QEvent *event) {
    try {
      return QApplication::notify(receiver, event);
    }
    catch (IException &e) {
      reportError(e);
      return false;
    }
  }


  void QTaviApplication::reportError(const IException &error) {
    QMessageBox::critical(nullptr, "Error", error.what(), QMessageBox::Ok);
  }


  void QTaviApplication::openUrl(QUrl url) {
#ifdef TAVI_HAVE_WEBKIT
    QWebView *view = new QWebView;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->load(url);
    view->show();
#else
    // A slot that QDesktopServices calls: an error must not leave through Qt's frames.
    try {
      const QString address = url.toString(QUrl::FullyEncoded);
      HelpBrowser::show(address, "Open Link", "The page of the link is " + address, this);
    }
    catch (IException &e) {
      reportError(e);
    }
#endif
  }
}
