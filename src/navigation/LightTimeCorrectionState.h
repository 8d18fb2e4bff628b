#ifndef LightTimeCorrectionState_h
#define LightTimeCorrectionState_h

#include <QString>

#include <functional>

namespace Tavi {
  /**
   * How the instrument position is asked of the toolkit: the aberration
   * correction, whether observer and target are exchanged in the query, and
   * whether light time is measured to the body's surface rather than its
   * centre. The instrument kernel may override each default; an SPK whose
   * comments carry the tag "ID:PLNX_SPK_ABCORR" was made with the
   * correction already applied, and forces "NONE".
   */
  class LightTimeCorrectionState {
    public:
      /**
       * The text of value 0 of a text-kernel variable; raises an IException
       * when the variable is not there. The navigation state passes its
       * keyword store, which also answers from a cube's stored keywords.
       */
      using KeywordLookup = std::function<QString(const QString &name)>;

      LightTimeCorrectionState();
      LightTimeCorrectionState(int ikCode, const KeywordLookup &lookup);
      virtual ~LightTimeCorrectionState();

      bool operator==(const LightTimeCorrectionState &other) const;

      void setDefaultState();

      QString getAberrationCorrection() const;
      void setAberrationCorrection(const QString &correction);
      bool isLightTimeCorrected() const;

      bool isObserverTargetSwapped() const;
      void setSwapObserverTarget();
      void setNoSwapObserverTarget();

      bool isLightTimeToSurfaceCorrected() const;
      void setCorrectLightTimeToSurface();
      void setNoCorrectLightTimeToSurface();

      bool checkObserverTargetSwap(int ikCode, const KeywordLookup &lookup);
      bool checkAberrationCorrection(int ikCode, const KeywordLookup &lookup);
      bool checkLightTimeToSurfaceCorrect(int ikCode, const KeywordLookup &lookup);
      bool checkSpkKernelsForAberrationCorrection();

      //! Reads the toolkit's kernel pool, for a state made without a navigation state.
      static QString poolKeyword(const QString &name);

    private:
      static bool isTrue(int ikCode, const QString &suffix, const KeywordLookup &lookup);

      QString m_aberrationCorrection;
      bool m_swapObserverTarget;
      bool m_lightTimeToSurface;
  };
}

#endif
