/*
 * Checks that a saved splitter state is restored only when it is whole, and that a cut or damaged
 * one changes nothing. Every trial starts from a fresh splitter built by the same helper, so two
 * snapshots of its layout can be compared to see whether anything moved. States come either from
 * QSplitter::saveState() or from fields streamed by hand in a fixed order: marker, version, count
 * of sizes, the sizes, the options and, in version 1, one last flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QLabel>
#include <QSplitter>

#include "SplitterState.h"

using namespace Tavi;

namespace {
  //! A horizontal splitter of three labels, laid out at 600 x 200.
  std::unique_ptr<QSplitter> laidOut() {
    std::unique_ptr<QSplitter> splitter(new QSplitter(Qt::Horizontal));
    for (const char *text : {"a", "b", "c"}) splitter->addWidget(new QLabel(text));
    splitter->resize(600, 200);
    splitter->show();
    // Runs the pending layout events, so that sizes() reports settled widths and not those from
    // before the first layout.
    QApplication::processEvents();
    return splitter;
  }

  //! What a laid-out splitter holds that a state may change.
  struct Layout {
    QList<int> sizes;
    Qt::Orientation orientation;
    int handleWidth;
    bool collapsible;

    explicit Layout(const QSplitter &splitter)
        : sizes(splitter.sizes()), orientation(splitter.orientation()),
          handleWidth(splitter.handleWidth()), collapsible(splitter.childrenCollapsible()) {}

    bool operator==(const Layout &other) const {
      return sizes == other.sizes && orientation == other.orientation &&
             handleWidth == other.handleWidth && collapsible == other.collapsible;
    }
  };

  //! The state of a laid-out splitter moved away from its defaults.
  QByteArray savedState() {
    std::unique_ptr<QSplitter> splitter = laidOut();
    splitter->setHandleWidth(9);
    splitter->setChildrenCollapsible(false);
    // The three widths fill the splitter exactly: 600 less two handles of 9 is 582, which is 100 +
    // 200 + 282. Other sums would be rescaled, and the exact comparison after a restore would
    // fail.
    splitter->setSizes({100, 200, 282});
    return splitter->saveState();
  }

  QByteArray written(const std::function<void(QDataStream &)> &write) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
  }

  //! Collapsible, default handle, opaque, horizontal.
  void writeOptions(QDataStream &stream) {
    // The order and widths matter, since the stream carries no field names: one byte for each bool
    // and four for each qint32, 10 bytes in all.
    stream << true << qint32(-1) << true << qint32(Qt::Horizontal);
  }
}

// Whether a state is whole, and restoring it: a whole one is restored, any
// other leaves the splitter exactly as it was laid out.
TEST(SplitterState, OnlyAStateHoldingEveryFieldIsRestored) {
  const struct {
    const char *name;
    QByteArray state;
    bool whole;
  } cases[] = {
      {"written by a splitter", savedState(), true},
      {"written by a splitter without children", QSplitter().saveState(), true},
      {"version 0, which ends at the orientation",
       written([](QDataStream &s) {
         s << qint32(0xff) << qint32(0) << quint32(2) << qint32(150) << qint32(250);
         writeOptions(s);
       }),
       true},
      {"with bytes after the last field",
       written([](QDataStream &s) {
         s << qint32(0xff) << qint32(1) << quint32(0);
         writeOptions(s);
         s << false << qint32(77);
       }),
       true},
      {"empty", QByteArray(), false},
      {"another marker",
       written([](QDataStream &s) {
         s << qint32(0xfe) << qint32(1) << quint32(0);
         writeOptions(s);
         s << false;
       }),
       false},
      {"a later version",
       written([](QDataStream &s) {
         s << qint32(0xff) << qint32(2) << quint32(0);
         writeOptions(s);
         s << false;
       }),
       false},
      {"version 1 without its last flag",
       written([](QDataStream &s) {
         // Under version 0 these fields would be complete; version 1 needs one more bool after the
         // orientation.
         s << qint32(0xff) << qint32(1) << quint32(1) << qint32(300);
         writeOptions(s);
       }),
       false},
      {"sizes claiming one more than they hold",
       written([](QDataStream &s) {
         // A reader that believed the count would take the first four option bytes as the third
         // size, leaving 7 bytes for fields that need 11.
         s << qint32(0xff) << qint32(1) << quint32(3) << qint32(150) << qint32(250);
         writeOptions(s);
         s << false;
       }),
       false},
      {"sizes claiming 1,462,763,520 entries",
       QByteArray::fromHex("000000ff0000000157300000020000011f0000011f01ffffffff010000000200"),
       false},
      {"sizes claiming the largest count",
       written([](QDataStream &s) {
         // As a signed 32-bit number this count is -1, so it also catches a bounds check done in
         // signed arithmetic.
         s << qint32(0xff) << qint32(1) << quint32(0xffffffff) << qint32(150);
         writeOptions(s);
         s << false;
       }),
       false},
  };
  for (const auto &each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(each.whole, SplitterState::isWhole(each.state));
    std::unique_ptr<QSplitter> splitter = laidOut();
    // Taken just before the restore, so a difference afterwards can only come from the restore or
    // the events it caused.
    const Layout before(*splitter);
    EXPECT_EQ(each.whole, SplitterState::restore(*splitter, each.state));
    QApplication::processEvents();
    if (!each.whole) {
      EXPECT_TRUE(Layout(*splitter) == before);
    }
  }
}

// A saved state cut at every length: only the whole one is restored, and
// exactly; every shorter one leaves the splitter at its defaults.
TEST(SplitterState, ACutStateLeavesTheDefaultsAndTheWholeOneRestoresExactly) {
  const QByteArray state = savedState();
  std::unique_ptr<QSplitter> saved = laidOut();
  // Qt's own restoreState() supplies the expected layout, so SplitterState::restore() is measured
  // against it.
  ASSERT_TRUE(saved->restoreState(state));
  QApplication::processEvents();
  const Layout expected(*saved);
  ASSERT_EQ(QList<int>({100, 200, 282}), expected.sizes);
  const Layout defaults(*laidOut());
  // Were the two layouts equal, the loop below could not tell a restored splitter from an
  // untouched one.
  ASSERT_FALSE(expected == defaults);

  // Runs from the empty state up to and including the full length, so the last round is the one
  // that must succeed.
  for (int length = 0; length <= state.size(); length++) {
    SCOPED_TRACE(length);
    const bool whole = length == state.size();
    EXPECT_EQ(whole, SplitterState::isWhole(state.left(length)));
    std::unique_ptr<QSplitter> splitter = laidOut();
    EXPECT_EQ(whole, SplitterState::restore(*splitter, state.left(length)));
    QApplication::processEvents();
    EXPECT_TRUE(Layout(*splitter) == (whole ? expected : defaults));
  }
}
