#include "QTaviApplication.h"

#include <clocale>

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>

#ifdef TAVI_HAVE_WEBKIT
#include <QWebView>
#endif

#include "FileName.h"
#include "FileSizeSignal.h"
#include "IException.h"

namespace Tavi {
  QTaviApplication::QTaviApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // Without that locale installed "C" stays, which parses numbers the same way.
    setlocale(LC_NUMERIC, "en_US");
    // A save past the file size limit fails with its error; the edits stay to be saved elsewhere.
    FileSizeSignal::ignore();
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
    QProcess::startDetached(FileName("$TAVIROOT/bin/GuiHelpBrowser").expanded(),
                            QStringList{url.toString()});
#endif
  }
}
