#ifndef NaifStatus_h
#define NaifStatus_h

#include <atomic>

#include <QString>

namespace Tavi {
  /**
   * Turns a pending failure of the navigation toolkit, which reports errors
   * through a process-wide error state rather than exceptions, into an
   * IException explained in words through the table
   * "$base/translations/NaifErrors.trn", with the toolkit's own messages
   * appended. Every component calls CheckErrors() right after its toolkit
   * calls; the first call puts the toolkit into its quiet, returning mode.
   */
  class NaifStatus {
    public:
      //! Raises the pending toolkit failure, if any; resetNaif clears the toolkit's error state first.
      static void CheckErrors(bool resetNaif = true);

    private:
      static void initialize();
      static QString explanation(const QString &shortMessage, const QString &longMessage);
      static QString toolkitMessages(const QString &shortMessage, const QString &longMessage);

      static std::atomic<bool> initialized;
  };
}

#endif
