#include "NaifStatus.h"

#include <mutex>
#include <string>

#include "IException.h"
#include "IString.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"

namespace Tavi {
  std::atomic<bool> NaifStatus::initialized(false);

  namespace {
    const char *const explanationTable = "$base/translations/NaifErrors.trn";
    const char *const unknownError = "An unknown NAIF error has been encountered.";

    // The toolkit's buffer sizes for its short and long messages, terminator included.
    const int shortMessageLength = 26;
    const int longMessageLength = 1841;

    QString toolkitMessage(const char *option, int length) {
      std::string buffer(length, '\0');
      getmsg_c(option, length, &buffer[0]);
      return fromEightBit(buffer.c_str());
    }
  }


  void NaifStatus::CheckErrors(bool resetNaif) {
    initialize();

    if (!failed_c()) {
      return;
    }

    const QString shortMessage = toolkitMessage("SHORT", shortMessageLength);
    const QString longMessage = toolkitMessage("LONG", longMessageLength);

    QString message;
    try {
      message = explanation(shortMessage, longMessage);
    }
    catch (IException &unreadableTable) {
      // Without its explanations the toolkit's failure is still the one to
      // report, and its error state must still be cleared, or every later
      // toolkit call would return at once with this stale failure.
      if (resetNaif) {
        reset_c();
      }
      throw IException(unreadableTable, IException::UnclassifiedError,
                       QString(unknownError) + toolkitMessages(shortMessage, longMessage),
                       TAVI_FILEINFO);
    }

    if (resetNaif) {
      reset_c();
    }
    throw IException(IException::UnclassifiedError,
                     message + toolkitMessages(shortMessage, longMessage), TAVI_FILEINFO);
  }


  // The toolkit's default action on an error ends the process and prints
  // to the terminal; the library wants the error kept pending, quietly,
  // until it is checked here.
  // Checks run around every toolkit call, millions of times in a camera
  // pass, so the set-up's flag is read first and the once-guard only taken
  // before it is set.
  void NaifStatus::initialize() {
    if (initialized.load(std::memory_order_acquire)) {
      return;
    }
    static std::once_flag quietReturningMode;
    std::call_once(quietReturningMode, [] {
      char action[] = "RETURN";
      erract_c("SET", 32, action);
      char list[] = "NONE";
      errprt_c("SET", 32, list);
      initialized.store(true, std::memory_order_release);
    });
  }


  QString NaifStatus::explanation(const QString &shortMessage, const QString &longMessage) {
    PvlGroup description("ErrorDescription");
    description += PvlKeyword("ShortMessage", shortMessage);
    description += PvlKeyword("LongMessage", longMessage);
    Pvl label;
    label.addGroup(description);

    PvlTranslationManager table(label, explanationTable);

    QString text;
    try {
      text = table.Translate("ShortMessage");
    }
    catch (IException &) {
      text = unknownError;
    }

    try {
      text += " " + table.Translate("LongMessage");
    }
    catch (IException &) {
      // Most long messages have no explanation of their own.
    }
    return text;
  }


  QString NaifStatus::toolkitMessages(const QString &shortMessage, const QString &longMessage) {
    return " The short explanation provided by NAIF is [" + shortMessage + "]. "
           "The Naif error is [" + longMessage + "]";
  }
}
