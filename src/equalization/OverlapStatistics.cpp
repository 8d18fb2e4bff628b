/*
 * Finds the window two map-projected cubes share and gathers paired pixel statistics in it, band
 * by band. All the work happens in the constructor: it checks the inputs, findWindow sets the
 * window bounds for each cube, and gatherStatistics fills m_stats from a sample of the window's
 * lines. After that the cubes are no longer needed, since HasOverlap, toPvl and the stream
 * operator read only the stored members. When no window is found, m_stats still has one empty
 * entry per band, and HasOverlap returns false.
 */
#include "OverlapStatistics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>

#include "Brick.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Progress.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    //! A window bound: the world coordinate of a map edge, rounded half up.
    int roundHalfUp(double world) {
      const double rounded = world + 0.5;
      // Converting a double outside the int range is undefined, so the test precedes the cast. Its
      // negated form also catches a value that is not a number, for which both comparisons are
      // false.
      if (!(rounded > double(INT_MIN) - 1.0 && rounded < double(INT_MAX) + 1.0)) {
        throw IException(IException::ProgrammerError,
                         "The overlap window bound [" + toString(world) +
                             "] lies outside the range of pixel positions",
                         TAVI_FILEINFO);
      }
      return int(rounded);
    }

    Projection &projectionOf(Cube &cube) {
      // A closed cube is not asked for its projection; it takes the same error path as a cube
      // without one.
      Projection *projection = cube.isOpen() ? cube.projection() : nullptr;
      if (!projection) {
        throw IException(IException::ProgrammerError,
                         "Overlap statistics need two open map-projected cubes", TAVI_FILEINFO);
      }
      return *projection;
    }

    //! One value per band with valid pairs, in band order.
    template <typename Value>
    PvlKeyword perBand(const QString &name, const std::vector<MultivariateStatistics> &stats,
                       Value value) {
      PvlKeyword keyword(name);
      // Bands without valid pairs are left out, so a value's position is not its band number. If
      // only bands 1 and 3 have pairs, the second value belongs to band 3.
      for (const MultivariateStatistics &band : stats) {
        if (band.ValidPixels() > 0) {
          keyword.addValue(value(band));
        }
      }
      return keyword;
    }

    PvlGroup fileGroup(const QString &name, int startSample, int endSample, int startLine,
                       int endLine, const std::vector<MultivariateStatistics> &stats, bool first) {
      PvlGroup group(name);
      group += PvlKeyword("StartSample", toString(startSample));
      group += PvlKeyword("EndSample", toString(endSample));
      group += PvlKeyword("StartLine", toString(startLine));
      group += PvlKeyword("EndLine", toString(endLine));
      // Picks the x half of each pair for the first cube and the y half for the second, so that
      // one function can write both groups.
      auto side = [first](const MultivariateStatistics &band) {
        return first ? band.X() : band.Y();
      };
      group += perBand("Average", stats, [&side](const MultivariateStatistics &band) {
        return toString(side(band).Average(), 14);
      });
      group += perBand("StandardDeviation", stats, [&side](const MultivariateStatistics &band) {
        return toString(side(band).StandardDeviation(), 14);
      });
      group += perBand("Variance", stats, [&side](const MultivariateStatistics &band) {
        return toString(side(band).Variance(), 14);
      });
      return group;
    }
  }


  OverlapStatistics::OverlapStatistics(Cube &x, Cube &y, QString progressMessage,
                                       double sampPercent)
      : m_bands(0), m_sampPercent(sampPercent), m_width(0), m_height(0), m_startSampX(0),
        m_endSampX(0), m_startSampY(0), m_endSampY(0), m_startLineX(0), m_endLineX(0),
        m_startLineY(0), m_endLineY(0), m_minCount(0) {
    // Called only for its check, so that a bad percent is refused before the cubes are examined;
    // gatherStatistics computes the step again.
    SamplingIncrement(sampPercent);

    m_xFile = FileName(x.fileName());
    m_yFile = FileName(y.fileName());

    if (x.bandCount() != y.bandCount()) {
      throw IException(IException::UserError,
                       "Number of bands do not match between cubes [" + m_xFile.name() +
                           "] and [" + m_yFile.name() + "]",
                       TAVI_FILEINFO);
    }
    m_bands = x.bandCount();
    // Sized before the window is known, so that band lookups work even for cubes that do not
    // overlap.
    m_stats.resize(m_bands);

    // Map coordinates from one cube are converted to pixels of the other below, which makes sense
    // only when both use the same mapping.
    if (projectionOf(x) != projectionOf(y)) {
      throw IException(IException::ProgrammerError,
                       "Mapping groups do not match between cubes [" + m_xFile.name() +
                           "] and [" + m_yFile.name() + "]",
                       TAVI_FILEINFO);
    }

    if (findWindow(x, y)) {
      gatherStatistics(x, y, progressMessage);
    }
  }


  int OverlapStatistics::SamplingIncrement(double samplingPercent) {
    // The step must also stay an int once rounded, so the smallest percent
    // accepted is about 4.7e-8.
    const double step = 100.0 / samplingPercent + 0.5;
    // Both tests are negated so that a percent that is not a number fails as well. A percent of
    // 100 gives step 1, 40 gives 2.5 + 0.5 = 3, and 30 gives 3 from 3.83.
    if (!(samplingPercent > 0.0 && samplingPercent <= 100.0) || !(step < double(INT_MAX) + 1.0)) {
      throw IException(IException::ProgrammerError,
                       "The sampling percent must be a decimal (0.0, 100.0]", TAVI_FILEINFO);
    }
    return int(step);
  }


  /**
   * The window both cubes cover, from their outer pixel edges in map
   * coordinates. Cubes that only touch, or whose edges are not numbers, do
   * not overlap.
   */
  bool OverlapStatistics::findWindow(Cube &x, Cube &y) {
    Projection &px = projectionOf(x);
    Projection &py = projectionOf(y);

    // Pixel centres lie on whole numbers, so the outer edges are at 0.5 and at the count plus 0.5.
    const double left1 = px.ToProjectionX(0.5);
    const double right1 = px.ToProjectionX(x.sampleCount() + 0.5);
    const double top1 = px.ToProjectionY(0.5);
    const double bottom1 = px.ToProjectionY(x.lineCount() + 0.5);
    const double left2 = py.ToProjectionX(0.5);
    const double right2 = py.ToProjectionX(y.sampleCount() + 0.5);
    const double top2 = py.ToProjectionY(0.5);
    const double bottom2 = py.ToProjectionY(y.lineCount() + 0.5);

    // Map y grows upward, so a top is greater than its bottom. The strict comparisons rule out
    // cubes that only touch, and the negation rules out edges that are not numbers.
    if (!(left1 < right2 && right1 > left2 && bottom1 < top2 && top1 > bottom2)) {
      return false;
    }

    // The shared window runs from the greater left edge to the lesser right edge, and likewise for
    // y. Spans 0 to 100 and 60 to 160 share 60 to 100.
    const double minX = std::max(left1, left2);
    const double maxX = std::min(right1, right2);
    const double maxY = std::min(top1, top2);
    const double minY = std::max(bottom1, bottom2);

    // The same map edge falls on a different sample in each cube. At one map unit per pixel, the
    // edge at 60 above is sample 61 of the first cube and sample 1 of the second.
    m_startSampX = roundHalfUp(px.ToWorldX(minX));
    m_endSampX = roundHalfUp(px.ToWorldX(maxX));
    m_startSampY = roundHalfUp(py.ToWorldX(minX));
    m_endSampY = roundHalfUp(py.ToWorldX(maxX));
    // Width and height come from the first cube's bounds alone, and the same size is then read
    // from both cubes so that pixels pair up one to one.
    m_width = m_endSampX - m_startSampX + 1;
    if (m_width <= 0) {
      return false;
    }

    m_startLineX = roundHalfUp(px.ToWorldY(maxY));
    m_endLineX = roundHalfUp(px.ToWorldY(minY));
    m_startLineY = roundHalfUp(py.ToWorldY(maxY));
    m_endLineY = roundHalfUp(py.ToWorldY(minY));
    m_height = m_endLineX - m_startLineX + 1;
    return true;
  }


  /**
   * Reads every increment-th line of the window, band by band, and always
   * the last one, so that both edges of the window count.
   */
  void OverlapStatistics::gatherStatistics(Cube &x, Cube &y, const QString &progressMessage) {
    const int increment = SamplingIncrement(m_sampPercent);
    // findWindow tests only the width, so a window without lines is caught here and leaves the
    // statistics empty.
    if (m_height <= 0) {
      return;
    }
    // Offsets count from 0 at the window's first line. They are 64-bit because adding a large
    // increment could leave the int range.
    const qint64 last = m_height - 1;

    Progress progress;
    progress.SetText(progressMessage);
    // Rounds up: 10 lines at increment 4 give 3 steps, for offsets 0, 4 and 8. The extra read of
    // the last line is not included.
    const int linesPerBand = m_height / increment + ((m_height % increment) ? 1 : 0);
    progress.SetMaximumSteps(linesPerBand * m_bands);
    progress.CheckStatus();

    for (int band = 1; band <= m_bands; band++) {
      Brick first(m_width, 1, 1, m_width, 1, 1, x.pixelType());
      Brick second(m_width, 1, 1, m_width, 1, 1, y.pixelType());
      MultivariateStatistics &stats = m_stats[band - 1];

      qint64 offset = 0;
      while (true) {
        // One offset is added to both start lines, which keeps the two bricks on the same row of
        // the window.
        first.SetBasePosition(m_startSampX, m_startLineX + int(offset), band);
        second.SetBasePosition(m_startSampY, m_startLineY + int(offset), band);
        x.read(first);
        y.read(second);
        stats.AddData(first.DoubleData(), second.DoubleData(), unsigned(m_width));
        progress.CheckStatus();

        qint64 next = offset + increment;
        if (next > last) {
          // The loop ends only after the last line has been read. With 10 lines, offset 8 would
          // step to 12, so 9 is read instead; with 9 lines, offset 8 is already the last.
          if (offset == last) {
            break;
          }
          next = last;
          // This line was not in the planned total, so the total must grow before the next
          // CheckStatus call.
          progress.AddSteps(1);
        }
        offset = next;
      }
    }
  }


  bool OverlapStatistics::HasOverlap() const {
    for (const MultivariateStatistics &band : m_stats) {
      // One valid pair in one band is enough; the minimum count plays no part here.
      if (band.ValidPixels() > 0) {
        return true;
      }
    }
    return false;
  }


  PvlObject OverlapStatistics::toPvl() const {
    try {
      PvlObject object("OverlapStatistics");
      object += PvlKeyword("File1", m_xFile.name());
      object += PvlKeyword("File2", m_yFile.name());
      object += PvlKeyword("Width", toString(m_width));
      object += PvlKeyword("Height", toString(m_height));
      object += PvlKeyword("SamplingPercent", toString(m_sampPercent, 14));

      const int minCount = m_minCount;
      // The count must exceed the minimum, not just reach it: with a minimum of 100, a band with
      // 100 valid pairs reads false.
      object += perBand("ValidOverlap", m_stats, [minCount](const MultivariateStatistics &band) {
        return QString(band.ValidPixels() > minCount ? "true" : "false");
      });
      object += perBand("Covariance", m_stats, [](const MultivariateStatistics &band) {
        return toString(band.Covariance(), 14);
      });
      object += perBand("Correlation", m_stats, [](const MultivariateStatistics &band) {
        return toString(band.Correlation(), 14);
      });
      object += perBand("ValidPixels", m_stats, [](const MultivariateStatistics &band) {
        return toString(BigInt(band.ValidPixels()));
      });
      object += perBand("InvalidPixels", m_stats, [](const MultivariateStatistics &band) {
        return toString(BigInt(band.InvalidPixels()));
      });
      object += perBand("TotalPixels", m_stats, [](const MultivariateStatistics &band) {
        return toString(BigInt(band.TotalPixels()));
      });

      for (int band = 1; band <= m_bands; band++) {
        const MultivariateStatistics &stats = m_stats[band - 1];
        // Skips the same bands as perBand does, but here the keyword carries the band number in
        // its name, so the gap stays visible.
        if (stats.ValidPixels() <= 0) {
          continue;
        }
        PvlKeyword regression("LinearRegression" + toString(band));
        // Has its own handler so that one band without a regression line does not reach the outer
        // catch and cost the whole report.
        try {
          double a = 0.0;
          double b = 0.0;
          stats.LinearRegression(a, b);
          regression.addValue(toString(a, 14));
          regression.addValue(toString(b, 14));
        }
        catch (IException &) {
          // All x equal: the line is undefined and the keyword stays empty.
        }
        object += regression;
      }

      object.addGroup(fileGroup("File1", m_startSampX, m_endSampX, m_startLineX, m_endLineX,
                                m_stats, true));
      object.addGroup(fileGroup("File2", m_startSampY, m_endSampY, m_startLineY, m_endLineY,
                                m_stats, false));
      return object;
    }
    catch (IException &) {
      // Whatever library error interrupts the report, the caller gets this one message naming the
      // pair.
      throw IException(IException::UserError,
                       "Trivial overlap between [" + m_xFile.name() + "] and [" + m_yFile.name() +
                           "]",
                       TAVI_FILEINFO);
    }
  }


  std::ostream &operator<<(std::ostream &os, const OverlapStatistics &stats) {
    // The object is complete before anything is written, so a failure in toPvl leaves the stream
    // untouched.
    PvlObject object = stats.toPvl();
    os << object << std::endl;
    return os;
  }
}
