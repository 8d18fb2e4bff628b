/*
 * Blocks on the results of a future in index order, moving the dialog on before each wait, and
 * passes a failed task on as the plain error it carries.
 */
#include "SavingProgress.h"

#include <QLabel>
#include <QProgressDialog>

#include "PoolTaskError.h"

namespace Tavi {
  SavingProgress::SavingProgress(int count)
      : m_count(count), m_dialog(std::make_unique<QProgressDialog>()), m_label(new QLabel) {
    m_dialog->setLabel(m_label);
    // A value at the minimum starts the dialog's clock for its delayed showing; with -1 for that,
    // 0 already counts as progress.
    m_dialog->setRange(-1, count);
    m_dialog->setValue(-1);
  }

  SavingProgress::~SavingProgress() = default;

  void SavingProgress::step(const QString &format, const QString &listName, int number) {
    m_label->setText(countText(format, listName, number, m_count));
    m_dialog->setValue(number);
  }

  void SavingProgress::finalize() {
    m_label->setText(QObject::tr("Finalizing..."));
    m_dialog->setRange(0, 0);
    m_dialog->setValue(0);
  }

  void SavingProgress::waitForCopies(QFuture<void *> copies, const QString &format,
                                     const QString &listName, int firstNumber) {
    try {
      for (int i = 0; i < m_count; i++) {
        step(format, listName, firstNumber + i);
        copies.resultAt(i);
      }
    }
    catch (PoolTaskError &e) {
      // Cancelling does not interrupt running copies, hence the wait. An error it raises is
      // dropped so the first failure is reported.
      copies.cancel();
      try {
        copies.waitForFinished();
      }
      catch (QException &) {
      }
      throw e.error();
    }
  }

  QString SavingProgress::countText(const QString &format, const QString &listName, int number,
                                    int count) {
    // A count of 120 gives width 3, so number 7 reads "007".
    const int width = QString::number(count).size();
    return format.arg(listName).arg(number, width, 10, QChar('0')).arg(count);
  }
}
