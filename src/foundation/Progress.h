#ifndef Progress_h
#define Progress_h

#include <atomic>

#include <QString>

namespace Tavi {
  /**
   * Counts the steps of one long operation and reports how far it has got:
   * its text once at the start, then the percentage done each time it passes
   * the increment set in the preferences (UserInterface/ProgressBarPercent).
   * Reports go to the application object, or to standard output when the
   * process has none and UserInterface/ProgressBar is on. Call CheckStatus()
   * once before the first step and once after each step.
   *
   * CurrentStep() and MaximumSteps() may be read from another thread while
   * one thread advances the object.
   */
  class Progress {
    public:
      Progress();
      Progress(const Progress &other);
      Progress &operator=(const Progress &other);
      ~Progress();

      void SetText(const QString &text);
      QString Text() const;
      void SetMaximumSteps(const int steps);
      void AddSteps(const int steps);
      void CheckStatus();
      //! From now on only counts and checks: reports nothing, processes no window events.
      void DisableAutomaticDisplay();
      int MaximumSteps() const;
      int CurrentStep() const;

    private:
      void reportText() const;
      void reportPercent(int percent) const;

      QString p_text;
      std::atomic<int> p_maximumSteps;
      std::atomic<int> p_currentStep;
      int p_currentPercent;   //!< the next percentage to report
      int p_percentIncrement;
      bool p_printPercent;
      bool p_autoDisplay;
  };
}

#endif
