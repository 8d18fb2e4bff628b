#ifndef MessageBoxCloser_h
#define MessageBoxCloser_h

#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace Tavi {
  namespace Fuzzing {
    /**
     * Answers every message box "Ok" as soon as it shows, as a user would,
     * so that a warning a damaged input raises (a modal box with its own
     * event loop) never stops a target. Installed on the application.
     */
    class MessageBoxCloser : public QObject {
      protected:
        bool eventFilter(QObject *watched, QEvent *event) override {
          if (event->type() == QEvent::Show) {
            if (QMessageBox *box = qobject_cast<QMessageBox *>(watched)) {
              QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
          }
          return false;
        }
    };
  }
}

#endif
