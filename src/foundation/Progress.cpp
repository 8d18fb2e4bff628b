#include "Progress.h"

#include <iostream>

#include "Application.h"
#include "IException.h"
#include "IString.h"
#include "Preference.h"
#include "PvlGroup.h"

namespace Tavi {
  Progress::Progress() : p_text("Working"), p_maximumSteps(0), p_currentStep(0),
      p_currentPercent(0), p_percentIncrement(0), p_printPercent(false), p_autoDisplay(true) {
    const PvlGroup &settings = Preference::Preferences().findGroup("UserInterface");
    p_percentIncrement = toInt(settings.findKeyword("ProgressBarPercent")[0]);
    p_printPercent = settings.findKeyword("ProgressBar")[0].toUpper() == "ON";

    // Every allowed increment divides 100, so 100 % is always reported exactly.
    if (p_percentIncrement != 1 && p_percentIncrement != 2 &&
        p_percentIncrement != 5 && p_percentIncrement != 10) {
      throw IException(IException::UserError,
                       "Invalid preference for [ProgressBarPercent] in group [UserInterface] "
                       "must be 1, 2, 5, or 10", TAVI_FILEINFO);
    }
  }


  Progress::Progress(const Progress &other) : p_text(other.p_text),
      p_maximumSteps(other.p_maximumSteps.load()), p_currentStep(other.p_currentStep.load()),
      p_currentPercent(other.p_currentPercent), p_percentIncrement(other.p_percentIncrement),
      p_printPercent(other.p_printPercent), p_autoDisplay(other.p_autoDisplay) {
  }


  Progress &Progress::operator=(const Progress &other) {
    p_text = other.p_text;
    p_maximumSteps = other.p_maximumSteps.load();
    p_currentStep = other.p_currentStep.load();
    p_currentPercent = other.p_currentPercent;
    p_percentIncrement = other.p_percentIncrement;
    p_printPercent = other.p_printPercent;
    p_autoDisplay = other.p_autoDisplay;
    return *this;
  }


  Progress::~Progress() {
  }


  void Progress::SetText(const QString &text) {
    p_text = text;
  }


  QString Progress::Text() const {
    return p_text;
  }


  void Progress::SetMaximumSteps(const int steps) {
    if (steps < 0) {
      throw IException(IException::ProgrammerError,
                       "Value for [steps] must be greater than or equal to zero in "
                       "[Progress::SetMaximumSteps]", TAVI_FILEINFO);
    }
    p_maximumSteps = steps;
    p_currentStep = 0;
    p_currentPercent = 0;
  }


  void Progress::AddSteps(const int steps) {
    if (steps == 0) {
      throw IException(IException::ProgrammerError,
                       "Value for [steps] must not be zero in [Progress::AddSteps]",
                       TAVI_FILEINFO);
    }

    p_maximumSteps += steps;

    if (p_currentStep > p_maximumSteps) {
      throw IException(IException::ProgrammerError,
                       "Step exceeds maximumSteps in [Progress::AddSteps]", TAVI_FILEINFO);
    }
    if (p_maximumSteps <= 0) {
      throw IException(IException::ProgrammerError,
                       "Maximum steps must be greater than zero in [Progress::AddSteps]",
                       TAVI_FILEINFO);
    }
  }


  void Progress::CheckStatus() {
    const int current = p_currentStep;
    const int maximum = p_maximumSteps;
    if (current > maximum) {
      throw IException(IException::ProgrammerError,
                       "Step exceeds maximumSteps in [Progress::CheckStatus]", TAVI_FILEINFO);
    }

    if (current == 0) {
      reportText();
    }

    // With no steps at all 0/0 is not a number, so no percentage is due.
    while (current * 100.0 / maximum >= p_currentPercent) {
      reportPercent(p_currentPercent);
      p_currentPercent += p_percentIncrement;
    }

    if (p_autoDisplay && iApp) {
      Application::ProcessGuiEvents();
    }

    p_currentStep = current + 1;
  }


  void Progress::DisableAutomaticDisplay() {
    p_autoDisplay = false;
  }


  int Progress::MaximumSteps() const {
    return p_maximumSteps;
  }


  int Progress::CurrentStep() const {
    return p_currentStep;
  }


  void Progress::reportText() const {
    if (!p_autoDisplay) {
      return;
    }
    if (iApp) {
      Application::UpdateProgress(p_text, p_printPercent);
    }
    else if (p_printPercent) {
      std::cout << p_text << std::endl;
    }
  }


  void Progress::reportPercent(int percent) const {
    if (!p_autoDisplay) {
      return;
    }
    if (iApp) {
      Application::UpdateProgress(percent, p_printPercent);
    }
    else if (p_printPercent) {
      // Below 100 the carriage return lets the next report overwrite this one.
      if (percent < 100) {
        std::cout << percent << "% Processed\r" << std::flush;
      }
      else {
        std::cout << percent << "% Processed" << std::endl;
      }
    }
  }
}
