/*
 * Builds stretches that are white between two input edges and black outside them, with each jump
 * one histogram bin wide. calculateNewStretch() makes the pairs from the start and end fields,
 * dropping a black side that would be thinner than a bin, and so yields two, four or six pairs, or
 * none for an empty range. setStretch() goes the other way, reading the edges out of a given
 * stretch by its pair count and handing the rebuilt pairs and field values to adoptStretch().
 */
#include "BinaryStretchType.h"

#include <cmath>

#include <QLineEdit>

namespace Tavi {
  BinaryStretchType::BinaryStretchType(const Histogram &histogram, const Stretch &stretch,
                                       const QString &name, const QColor &color)
      : StartEndStretchType(histogram, stretch, name, color, "Start", "End",
                            QString::number(histogram.Percent(25)),
                            QString::number(histogram.Percent(75))) {
    // The base class has to create the fields first, since calculateNewStretch() reads the
    // quartile defaults from them.
    setStretch(calculateNewStretch());
  }


  BinaryStretchType::~BinaryStretchType() {
  }


  /**
   * Takes the edges of a binary stretch of two, four or six pairs (each
   * edge raised where it would not leave the pairs ascending) against this
   * histogram's range; any other stretch gives way to the fields.
   */
  void BinaryStretchType::setStretch(Stretch stretch) {
    const double d = m_cubeHist.BinSize();
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();

    auto startEdge = [&](double s) { return (s > min) ? s : min + d; };
    // Leaves room for the rising step: with a bin of 1 and an edge of 10, a value of 11 becomes
    // 12, giving inputs 10, 11, 12 in order.
    auto above = [&](double value, double edge) { return (value <= edge + d) ? edge + 2 * d : value; };

    Stretch candidate;
    double startField = fieldValue(m_startEdit);
    double endField = fieldValue(m_endEdit);
    const int pairs = stretch.PairCount();

    auto whiteBand = [&](double s, double e) {
      // The closing input can pass the histogram's maximum: with maximum 100, bin 1 and e at 100,
      // it becomes 102, so it still follows e + d.
      const double m = above(max, e);
      candidate.AddPair(min, 0.0);
      candidate.AddPair(s, 0.0);
      candidate.AddPair(s + d, 255.0);
      candidate.AddPair(e, 255.0);
      candidate.AddPair(e + d, 0.0);
      candidate.AddPair(m, 0.0);
      startField = s;
      endField = e;
    };

    // A ramp's two inputs become the edges: inputs 20 and 80 with a bin of 1 give white from 21 to
    // 80.
    if (pairs == 2 && stretch.Output(0) != stretch.Output(1)) {
      const double s = startEdge(stretch.Input(0));
      whiteBand(s, above(stretch.Input(1), s));
    }
    else if (pairs == 2) {
      candidate.AddPair(min, 255.0);
      candidate.AddPair(max, 255.0);
      startField = 0.0;
      endField = 1.0;
    }
    else if (pairs == 4) {
      const double s = startEdge(stretch.Input(1));
      const double m = above(max, s);
      const bool whiteFirst = stretch.Output(0) > 127;
      candidate.AddPair(min, whiteFirst ? 255.0 : 0.0);
      candidate.AddPair(s, whiteFirst ? 255.0 : 0.0);
      candidate.AddPair(s + d, whiteFirst ? 0.0 : 255.0);
      candidate.AddPair(m, whiteFirst ? 0.0 : 255.0);
      startField = s;
      endField = m;
    }
    else if (pairs == 6) {
      // In the six-pair layout, entry 1 is the last black input before the rise and entry 3 the
      // last white one.
      const double s = startEdge(stretch.Input(1));
      whiteBand(s, above(stretch.Input(3), s));
    }
    else {
      candidate = calculateNewStretch();
    }
    adoptStretch(candidate, startField, endField);
  }


  Stretch BinaryStretchType::calculateNewStretch() {
    const double min = m_cubeHist.Minimum();
    const double max = m_cubeHist.Maximum();
    double d = m_cubeHist.BinSize();
    // A zero bin size would make the jumps vertical, so a 65536th of the range replaces it; if
    // that is zero too, the result has no pairs.
    if (d == 0.0) d = (max - min) / 65536.0;

    Stretch stretch;
    if (d == 0.0) return stretch;

    double start = fieldValue(m_startEdit);
    if (start > min && std::fabs(start - min) >= d) {
      stretch.AddPair(min, 0.0);
      stretch.AddPair(start, 0.0);
      stretch.AddPair(start + d, 255.0);
    }
    else {
      stretch.AddPair(min, 255.0);
      // One bin below the minimum, so that the check on end below still pushes an end at or under
      // the minimum up to min + d.
      start = min - d;
    }

    double end = fieldValue(m_endEdit);
    // With a bin of 1 and both fields at 25, end becomes 27 and the fall to black finishes at 28.
    if (end <= start + d) end = start + 2 * d;
    const double next = end + d;

    if (next < max && std::fabs(next - max) >= d) {
      stretch.AddPair(end, 255.0);
      stretch.AddPair(next, 0.0);
      stretch.AddPair(max, 0.0);
    }
    else {
      stretch.AddPair(max, 255.0);
    }
    return stretch;
  }


  // Either edit rebuilds from both fields, because the position of start can move end.
  Stretch BinaryStretchType::startCandidate() {
    return calculateNewStretch();
  }


  Stretch BinaryStretchType::endCandidate() {
    return calculateNewStretch();
  }
}
