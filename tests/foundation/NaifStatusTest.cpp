/*
 * Raises failures in the CSPICE toolkit and checks what NaifStatus::CheckErrors makes of them: the
 * text of the exception, whether the failure is cleared and how the toolkit is set up by a check.
 * The failure flag and the error settings belong to the toolkit and are shared by the whole
 * process. A failure left standing would make later toolkit calls return at once, so the cases
 * that raise one also clear it before they end.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QFile>

#include <string>
#include <thread>
#include <vector>

#include "IException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::TestEnvironment;

namespace {
  void signalToolkitFailure(const char *shortMessage, const char *longMessage) {
    // Until the first check the toolkit would end the process on a failure.
    NaifStatus::CheckErrors();
    // The long message has to be set first, because sigerr_c raises the failure with whatever long
    // message is in place.
    setmsg_c(longMessage);
    sigerr_c(shortMessage);
    // In a helper this only leaves the helper; the calling test goes on and is marked as failed.
    ASSERT_TRUE(failed_c());
  }

  QString failureText(bool resetNaif) {
    try {
      NaifStatus::CheckErrors(resetNaif);
    }
    catch (IException &e) {
      return e.toString(false);
    }
    // A text that no error has, so a missing exception shows up as a plain mismatch in the
    // comparison.
    return "no exception";
  }

  QString toolkitSetting(void (*routine)(ConstSpiceChar *, SpiceInt, SpiceChar *)) {
    // The toolkit's error settings share one signature, so the same call reads any routine passed
    // in. The length given must equal the size of the buffer, including the closing null.
    char value[32] = "";
    routine("GET", 32, value);
    return QString::fromLatin1(value);
  }
}

TEST(NaifStatus, FirstCheckMakesTheToolkitQuietAndReturning) {
  NaifStatus::CheckErrors();
  // RETURN makes a failing routine hand control back with the flag raised, which CheckErrors needs
  // in order to report it. NONE stops the toolkit from printing a report of its own.
  EXPECT_EQ("RETURN", toolkitSetting(erract_c));
  EXPECT_EQ("NONE", toolkitSetting(errprt_c));
}

TEST(NaifStatus, KnownFailureIsExplainedAndCleared) {
  // The opening explanation is chosen by the short message; the short and long messages are then
  // quoted unchanged in brackets.
  signalToolkitFailure("SPICE(NOSUCHFILE)", "The file x.bsp could not be located.");
  EXPECT_EQ("**ERROR** A kernel file that was asked for does not exist. Check the file name, "
            "and that the data area holding it is installed and named in the DataDirectory "
            "preferences. The short explanation provided by NAIF is [SPICE(NOSUCHFILE)]. "
            "The Naif error is [The file x.bsp could not be located.].", failureText(true));
  EXPECT_FALSE(failed_c());
}

// Callers check without an argument; that must clear the failure too, or
// every later toolkit call would return at once with the stale failure.
// A text kernel saved by an editor that ends lines in CR alone is refused
// as it is loaded, and the error says why in the library's words.
TEST(NaifStatus, AKernelWhoseLinesEndInCarriageReturnsAloneIsExplained) {
  // Sets the toolkit to return on failure before the load, since the refused kernel would
  // otherwise end the process.
  NaifStatus::CheckErrors();
  TemporaryFolder folder;
  const QString kernel = folder.writeFile("mac.tpc", "KPL/PCK\r\\begindata\rBODY499_RADII = ( 3396 3396 3376 )\r");
  furnsh_c(QFile::encodeName(kernel).constData());
  const QString text = failureText(true);
  EXPECT_TRUE(text.startsWith("**ERROR** A text kernel's lines end in a carriage return alone, which "
                              "is not read as a line end. Convert its line ends to LF (or CR LF). The "
                              "short explanation provided by NAIF is [SPICE(BADLINEENDS)]. The Naif "
                              "error is [Kernel file [" + kernel + "], line 1:"))
      << text.toStdString();
  // Starts at -1 so that a call which returns without writing is noticed. Zero shows both that the
  // failure was cleared and that the refused kernel did not stay loaded.
  SpiceInt loaded = -1;
  ktotal_c("ALL", &loaded);
  EXPECT_EQ(loaded, 0);
}

TEST(NaifStatus, CheckWithoutAnArgumentClearsTheFailure) {
  signalToolkitFailure("SPICE(NOSUCHFILE)", "Gone.");
  EXPECT_THROW(NaifStatus::CheckErrors(), IException);
  EXPECT_FALSE(failed_c());
}

TEST(NaifStatus, UnknownFailureAndNoReset) {
  // Without a reset the failure stays raised and its messages remain readable, so the second check
  // reports the same text again and only then clears it.
  signalToolkitFailure("SPICE(MADEUPFAILURE)", "Something odd.");
  EXPECT_EQ("**ERROR** An unknown NAIF error has been encountered. The short explanation "
            "provided by NAIF is [SPICE(MADEUPFAILURE)]. The Naif error is [Something odd.].",
            failureText(false));
  EXPECT_TRUE(failed_c());
  EXPECT_EQ("**ERROR** An unknown NAIF error has been encountered. The short explanation "
            "provided by NAIF is [SPICE(MADEUPFAILURE)]. The Naif error is [Something odd.].",
            failureText(true));
  EXPECT_FALSE(failed_c());
}

TEST(NaifStatus, MissingTableStillReportsAndClearsTheToolkitFailure) {
  TemporaryFolder emptyBase;
  // This is a reference into the live preference store, so the change applies to the whole process
  // until Base is set back.
  PvlGroup &dataDirectory = Preference::Preferences().findGroup("DataDirectory");
  dataDirectory.addKeyword(PvlKeyword("Base", emptyBase.path()), PvlContainer::Replace);

  signalToolkitFailure("SPICE(NOSUCHFILE)", "Gone.");
  QString text = failureText(true);
  // Base is put back before anything is checked, because later cases need the real explanation
  // table.
  dataDirectory.addKeyword(PvlKeyword("Base", TestEnvironment::instance().baseDataDirectory()),
                           PvlContainer::Replace);

  // The toolkit's own failure leads the text even though the explanation could not be looked up;
  // the trouble with the table follows on the next lines.
  EXPECT_TRUE(text.startsWith("**ERROR** An unknown NAIF error has been encountered. The short "
                              "explanation provided by NAIF is [SPICE(NOSUCHFILE)]. The Naif "
                              "error is [Gone.].\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(emptyBase.path() + "/translations/NaifErrors.trn"));
  EXPECT_FALSE(failed_c());
}

TEST(NaifStatus, FirstChecksFromSeveralThreads) {
  std::vector<std::thread> threads;
  // Each thread writes only to its own element, so no lock is needed.
  std::vector<int> failures(6, 0);
  for (int index = 0; index < 6; index++) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&failures, index] {
      try {
        NaifStatus::CheckErrors();
      }
      catch (IException &) {
        // An exception that left the thread function would end the process, so it is counted here
        // and compared after the joins.
        failures[index]++;
      }
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  EXPECT_EQ(std::vector<int>(6, 0), failures);
  EXPECT_EQ("RETURN", toolkitSetting(erract_c));
}
