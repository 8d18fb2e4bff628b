#ifndef LineRateChange_h
#define LineRateChange_h

namespace Tavi {
  /**
   * One row of a line-scan image's table of line rates: from its start line
   * on, lines are exposed at its rate, the start line's centre at its start
   * time.
   */
  struct LineRateChange {
    //! The parent line at which the rate takes effect.
    int startLine;
    //! Ephemeris seconds of that line's centre.
    double startTime;
    //! Seconds per line.
    double lineRate;
  };
}

#endif
