/*
 * Settles three light-time settings in layers, each able to overrule the one before. The
 * constructor with a lookup starts from the defaults and then applies the instrument's keywords,
 * which it reads through the caller's function. The scan of the loaded SPKs' comments is a
 * separate call, to be made after the constructor and while the kernels are still loaded, because
 * it reads the toolkit's list of loaded files. A lookup that raises an IException counts as a
 * keyword that is not set, whereas toolkit failures during the scan go on to the caller.
 */
#include "LightTimeCorrectionState.h"

#include <vector>

#include <QFile>

#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Tavi {
  namespace {
    const char *const AberrationCorrectionTag = "ID:PLNX_SPK_ABCORR";

    // The toolkit's limits for a file name, a kernel type and a comment line, terminators included.
    const int FileNameLength = 128;
    const int KernelTypeLength = 32;
    const int CommentLineLength = 1001;
    const int PoolTextLength = 512;
    // Room for the name of a loaded kernel: the longest path the system
    // allows, so that a kernel in a deep folder is asked about under its
    // whole name rather than a cut-off one that the toolkit does not know.
    const int KernelFileLength = 4096;

    // The code keeps its sign, so -12345 with "_LT_SURFACE_CORRECT" gives
    // "INS-12345_LT_SURFACE_CORRECT".
    QString instrumentKeyword(int ikCode, const QString &suffix) {
      return "INS" + toString(ikCode) + suffix;
    }

    //! The files of the SPKs loaded in the toolkit, in load order.
    std::vector<QString> loadedSpkFiles() {
      std::vector<QString> files;
      SpiceInt count = 0;
      ktotal_c("SPK", &count);
      for (SpiceInt i = 0; i < count; i++) {
        std::vector<char> file(KernelFileLength, '\0');
        char type[KernelTypeLength] = {0}, source[FileNameLength] = {0};
        SpiceInt handle = 0;
        SpiceBoolean found = SPICEFALSE;
        kdata_c(i, "SPK", KernelFileLength, KernelTypeLength, FileNameLength, file.data(), type, source,
                &handle, &found);
        if (found) {
          // Decoded here and encoded again in commentsCarryTag, so that the toolkit is asked about
          // the name it gave.
          files.push_back(QFile::decodeName(file.data()));
        }
      }
      return files;
    }

    //! Whether a comment line of the loaded kernel carries the tag; every line is read.
    bool commentsCarryTag(const QString &file) {
      char type[KernelTypeLength] = {0}, source[FileNameLength] = {0};
      SpiceInt handle = 0;
      SpiceBoolean found = SPICEFALSE;
      kinfo_c(QFile::encodeName(file).constData(), KernelTypeLength, FileNameLength, type, source,
              &handle, &found);
      if (!found) {
        return false;
      }
      bool tagged = false;
      SpiceBoolean done = SPICEFALSE;
      // The loop goes on after a match because dafec_c keeps its place in the file between calls:
      // leaving early would make a later scan of the same file start in the middle of its
      // comments. The failed_c test ends the loop when a read fails, since done might then never
      // be set.
      while (!done && !failed_c()) {
        char line[CommentLineLength] = {0};
        SpiceInt lines = 0;
        dafec_c(handle, 1, CommentLineLength, &lines, line, &done);
        if (lines > 0 && QString::fromLatin1(line).contains(AberrationCorrectionTag, Qt::CaseInsensitive)) {
          tagged = true;
        }
      }
      return tagged;
    }
  }


  LightTimeCorrectionState::LightTimeCorrectionState() {
    setDefaultState();
  }


  LightTimeCorrectionState::LightTimeCorrectionState(int ikCode, const KeywordLookup &lookup) {
    // The defaults must come first, because checkAberrationCorrection leaves its member untouched
    // when the keyword is missing.
    setDefaultState();
    checkObserverTargetSwap(ikCode, lookup);
    checkAberrationCorrection(ikCode, lookup);
    checkLightTimeToSurfaceCorrect(ikCode, lookup);
  }


  LightTimeCorrectionState::~LightTimeCorrectionState() = default;


  // The corrections are compared as text, letter case included, so "lt+s" and "LT+S" make two
  // states unequal.
  bool LightTimeCorrectionState::operator==(const LightTimeCorrectionState &other) const {
    return m_aberrationCorrection == other.m_aberrationCorrection && m_swapObserverTarget == other.m_swapObserverTarget &&
           m_lightTimeToSurface == other.m_lightTimeToSurface;
  }


  void LightTimeCorrectionState::setDefaultState() {
    m_aberrationCorrection = "LT+S";
    m_swapObserverTarget = false;
    m_lightTimeToSurface = false;
  }


  QString LightTimeCorrectionState::getAberrationCorrection() const {
    return m_aberrationCorrection;
  }


  void LightTimeCorrectionState::setAberrationCorrection(const QString &correction) {
    m_aberrationCorrection = correction;
  }


  bool LightTimeCorrectionState::isLightTimeCorrected() const {
    // Only the exact text "NONE" counts as uncorrected; another spelling, such as "none", is
    // reported as corrected.
    return m_aberrationCorrection != "NONE";
  }


  bool LightTimeCorrectionState::isObserverTargetSwapped() const {
    return m_swapObserverTarget;
  }


  void LightTimeCorrectionState::setSwapObserverTarget() {
    m_swapObserverTarget = true;
  }


  void LightTimeCorrectionState::setNoSwapObserverTarget() {
    m_swapObserverTarget = false;
  }


  bool LightTimeCorrectionState::isLightTimeToSurfaceCorrected() const {
    return m_lightTimeToSurface;
  }


  void LightTimeCorrectionState::setCorrectLightTimeToSurface() {
    m_lightTimeToSurface = true;
  }


  void LightTimeCorrectionState::setNoCorrectLightTimeToSurface() {
    m_lightTimeToSurface = false;
  }


  //! Whether the instrument keyword holds "TRUE" in any letter case; a missing keyword is false.
  bool LightTimeCorrectionState::isTrue(int ikCode, const QString &suffix, const KeywordLookup &lookup) {
    try {
      return lookup(instrumentKeyword(ikCode, suffix)).toUpper() == "TRUE";
    }
    catch (IException &) {
      return false;
    }
  }


  // The result is the new setting, not whether the keyword was found: a missing keyword and one
  // holding "FALSE" both return false and clear the flag.
  bool LightTimeCorrectionState::checkObserverTargetSwap(int ikCode, const KeywordLookup &lookup) {
    m_swapObserverTarget = isTrue(ikCode, "_SWAP_OBSERVER_TARGET", lookup);
    return m_swapObserverTarget;
  }


  bool LightTimeCorrectionState::checkAberrationCorrection(int ikCode, const KeywordLookup &lookup) {
    try {
      // When the lookup raises, the assignment never happens and the earlier correction stays. A
      // value that is found is taken as it is, without a check against the toolkit's names.
      m_aberrationCorrection = lookup(instrumentKeyword(ikCode, "_LIGHTTIME_CORRECTION"));
      return true;
    }
    catch (IException &) {
      return false;
    }
  }


  bool LightTimeCorrectionState::checkLightTimeToSurfaceCorrect(int ikCode, const KeywordLookup &lookup) {
    m_lightTimeToSurface = isTrue(ikCode, "_LT_SURFACE_CORRECT", lookup);
    return m_lightTimeToSurface;
  }


  bool LightTimeCorrectionState::checkSpkKernelsForAberrationCorrection() {
    std::vector<QString> files = loadedSpkFiles();
    // A failure still pending here would end the loop in commentsCarryTag at once and pass for a
    // missing tag, so it is raised before the scan.
    NaifStatus::CheckErrors();
    bool tagged = false;
    for (const QString &file : files) {
      tagged = commentsCarryTag(file);
      if (tagged) {
        break;
      }
    }
    NaifStatus::CheckErrors();
    // The scan can only switch the correction off; without a tag the present value stays, even if
    // it came from the instrument keyword.
    if (tagged) {
      m_aberrationCorrection = "NONE";
    }
    return tagged;
  }


  QString LightTimeCorrectionState::poolKeyword(const QString &name) {
    NaifStatus::CheckErrors();
    char value[PoolTextLength] = {0};
    SpiceInt count = 0;
    SpiceBoolean found = SPICEFALSE;
    // Asks for one value, starting at value 0, so further values of the variable are ignored.
    gcpool_c(name.toLatin1().constData(), 0, 1, PoolTextLength, &count, value, &found);
    // Checked before found, so that a toolkit failure is reported as such and not as a missing
    // keyword.
    NaifStatus::CheckErrors();
    if (!found) {
      throw IException(IException::IoError, "Can not find [" + name + "] in text kernels", TAVI_FILEINFO);
    }
    return QString::fromLatin1(value);
  }
}
