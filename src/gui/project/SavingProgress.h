#ifndef SavingProgress_h
#define SavingProgress_h

#include <memory>

#include <QFuture>
#include <QString>

class QLabel;
class QProgressDialog;

namespace Tavi {
  /**
   * The progress dialog of a list being saved into a project folder: a
   * label counting the members whose files are being copied, then
   * "Finalizing..." with a busy indicator while the list file is written.
   * The dialog has no parent and shows itself once the work lasts.
   */
  class SavingProgress {
    public:
      explicit SavingProgress(int count);
      ~SavingProgress();

      /**
       * Waits for the copies in list order, counting the label up from
       * firstNumber while copy i is awaited. A failed copy (its IException
       * carried by a PoolTaskError) stops the wait: the copies not started
       * are cancelled, the running ones finish, and the error is raised.
       */
      void waitForCopies(QFuture<void *> copies, const QString &format, const QString &listName,
                         int firstNumber);
      void finalize();

      /**
       * The format with %1 the list's name, %L2 the number right-aligned with
       * zeros to the width of the count, and %L3 the count.
       */
      static QString countText(const QString &format, const QString &listName, int number,
                               int count);

    private:
      void step(const QString &format, const QString &listName, int number);

      int m_count;
      std::unique_ptr<QProgressDialog> m_dialog;
      QLabel *m_label;
  };
}

#endif
