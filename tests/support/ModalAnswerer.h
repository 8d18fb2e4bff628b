#ifndef ModalAnswerer_h
#define ModalAnswerer_h

#include <deque>
#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QDialog;
class QEvent;
class QWidget;

namespace Tavi {
  namespace Testing {
    /**
     * Answers the dialogs and message boxes that code under test shows, as
     * a user would, so that a test can drive modal boxes without a person.
     * Every dialog that appears is recorded (its title, its text, its
     * buttons) and screenshot; the next queued answer then runs on the
     * dialog's own event loop: an optional preparation of the dialog (set a
     * choice, type a band list) and a click on the button of the given
     * text ("&" marks ignored).
     *
     * A modal dialog without a queued answer is recorded as unanswered and
     * rejected, so a test never hangs on it; a non-modal one is left open.
     * Uses no test framework, so that a driver program can use it too.
     * Lives on the GUI thread; it watches the application object's events
     * from construction to destruction.
     */
    class ModalAnswerer : public QObject {
        Q_OBJECT

      public:
        struct Seen {
          QString className;
          QString title;
          //! A message box's text; empty for other dialogs.
          QString text;
          //! A message box's detailed text; empty for other dialogs.
          QString details;
          QStringList buttons;
          bool modal;
          //! The button the answer clicked; empty when none was.
          QString clicked;
        };

        using Preparation = std::function<void(QDialog *dialog)>;

        //! screenshotPrefix names the screenshots of the dialogs; empty for none.
        explicit ModalAnswerer(const QString &screenshotPrefix = QString());
        ~ModalAnswerer() override;

        //! Queues an answer: prepare the dialog, then click the button of that text.
        ModalAnswerer &answer(const QString &button, Preparation prepare = Preparation());

        const std::vector<Seen> &seen() const;
        //! The titles of dialogs that were modal and had no answer left for them.
        const QStringList &unanswered() const;
        //! The answers still queued.
        int pending() const;

        bool eventFilter(QObject *watched, QEvent *event) override;

        //! The push button or tool button of the widget whose text is text without "&".
        static QAbstractButton *button(QWidget *widget, const QString &text);
        //! A preparation that chooses that file in a file dialog, or types the text into a dialog's line edit.
        static Preparation typing(const QString &text);

      private:
        struct Answer {
          QString button;
          Preparation prepare;
        };

        void answerDialog(QPointer<QDialog> dialog, size_t seenIndex);

        QString m_screenshotPrefix;
        std::deque<Answer> m_answers;
        std::vector<Seen> m_seen;
        QStringList m_unanswered;
    };
  }
}

#endif
