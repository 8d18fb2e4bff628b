/*
 * Turns the showing of a top-level dialog into a record and a delayed answer. The filter on the
 * application object stores the record and starts a zero timer, whose call takes the front answer,
 * prepares the dialog and clicks. Answers meet dialogs by order alone, not by title, so they must
 * be queued in the order the dialogs will appear. A dialog shown twice is recorded twice.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "GuiScreenshot.h"

namespace Tavi {
  namespace Testing {
    ModalAnswerer::ModalAnswerer(const QString &screenshotPrefix)
        : m_screenshotPrefix(screenshotPrefix) {
      // The application object must exist before this one is made.
      qApp->installEventFilter(this);
    }


    ModalAnswerer::~ModalAnswerer() {
      qApp->removeEventFilter(this);
    }


    ModalAnswerer &ModalAnswerer::answer(const QString &button, Preparation prepare) {
      m_answers.push_back({button, std::move(prepare)});
      return *this;
    }


    const std::vector<ModalAnswerer::Seen> &ModalAnswerer::seen() const {
      return m_seen;
    }


    const QStringList &ModalAnswerer::unanswered() const {
      return m_unanswered;
    }


    int ModalAnswerer::pending() const {
      return static_cast<int>(m_answers.size());
    }


    QAbstractButton *ModalAnswerer::button(QWidget *widget, const QString &text) {
      for (QAbstractButton *candidate : widget->findChildren<QAbstractButton *>()) {
        // Both texts lose their "&", so "&Save" is found by "Save" or "S&ave"; hidden buttons are
        // passed over.
        if (candidate->isVisible() && QString(candidate->text()).remove('&') == QString(text).remove('&')) {
          return candidate;
        }
      }
      return nullptr;
    }


    ModalAnswerer::Preparation ModalAnswerer::typing(const QString &text) {
      return [text](QDialog *dialog) {
        if (QFileDialog *files = qobject_cast<QFileDialog *>(dialog)) {
          files->selectFile(text);
        }
        else {
          dialog->findChild<QLineEdit *>()->setText(text);
        }
      };
    }


    bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event) {
      if (event->type() != QEvent::Show) {
        return false;
      }
      auto *dialog = qobject_cast<QDialog *>(watched);
      if (!dialog || !dialog->isWindow()) {
        return false;
      }

      Seen seen;
      seen.className = dialog->metaObject()->className();
      seen.title = dialog->windowTitle();
      if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        seen.text = box->text();
        seen.details = box->detailedText();
      }
      for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty()) {
          seen.buttons << button->text();
        }
      }
      seen.modal = dialog->isModal() || dialog->windowModality() != Qt::NonModal;
      m_seen.push_back(seen);

      // The answer runs once the dialog's own event loop has started.
      const size_t index = m_seen.size() - 1;
      // The dialog may be deleted before the timer fires and the vector may grow meanwhile, so the
      // call gets a guarded pointer and an index, not plain references.
      QPointer<QDialog> guarded(dialog);
      QTimer::singleShot(0, this, [this, guarded, index] { answerDialog(guarded, index); });
      return false;
    }


    void ModalAnswerer::answerDialog(QPointer<QDialog> dialog, size_t seenIndex) {
      // A dialog that closed in the meantime uses up no answer.
      if (!dialog || !dialog->isVisible()) {
        return;
      }
      if (!m_screenshotPrefix.isEmpty()) {
        GuiScreenshot::save(dialog, m_screenshotPrefix + "-" + QString::number(seenIndex) + "-" +
                                        m_seen[seenIndex].title);
      }
      if (m_answers.empty()) {
        if (m_seen[seenIndex].modal) {
          m_unanswered << m_seen[seenIndex].title;
          dialog->reject();
        }
        return;
      }
      Answer answer = m_answers.front();
      // Taken off the queue before it runs, because the preparation or the click may show another
      // dialog, which must find the next answer in front.
      m_answers.pop_front();
      if (answer.prepare) {
        answer.prepare(dialog);
      }
      // The preparation may have destroyed the dialog, so the guard is tested again. An empty
      // button text means preparing without a click.
      if (!dialog || answer.button.isEmpty()) {
        return;
      }
      QAbstractButton *target = button(dialog, answer.button);
      if (!target) {
        m_unanswered << m_seen[seenIndex].title + " (no button [" + answer.button + "])";
        dialog->reject();
        return;
      }
      // Recorded before the click, which may not return until a further dialog it opens has
      // closed.
      m_seen[seenIndex].clicked = answer.button;
      target->click();
    }
  }
}
