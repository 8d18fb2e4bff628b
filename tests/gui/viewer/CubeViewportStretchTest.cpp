/*
 * Checks how the viewport picks, keeps and shares stretches while the shown bands change. The
 * fixture starts from a cube loaded in gray on band 1; the cases then switch bands or channels,
 * answer the waiting data requests and count the buffers that asked for a new stretch. Data
 * arrives when replyAll is called, so a check made before it sees only what the viewport already
 * knew. Stretches are compared by their pairs, or by mapping single values where the outputs for
 * special pixels matter.
 */
#include <gtest/gtest.h>

#include "ErrorExpectations.h"
#include "FakeCubeDataThread.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "Stretch.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Works on its own copy, so the stretch passed in stays as it was. An empty list gives a stretch
  // without pairs.
  Stretch withPairs(Stretch stretch, std::initializer_list<std::pair<double, double>> pairs) {
    stretch.RemoveAllPairs();
    for (const auto &pair : pairs) {
      stretch.AddPair(pair.first, pair.second);
    }
    return stretch;
  }

  //! The pairs of a stretch as text, which is what tells one stretch from another here.
  QString pairsOf(const Stretch &stretch) {
    return stretch.Text();
  }

  /**
   * A 3-band cube shown in gray on band 1 and loaded; each later band
   * change is loaded by the fake data thread before its stretch is checked.
   */
  class CubeViewportStretch : public ::testing::Test {
    protected:
      // Showing the host and answering it loads band 1, which makes the one stretch request that
      // the counts in the cases start from.
      CubeViewportStretch()
          : host(writeCube(folder.filePath("bands.cub"), 20, 10, 3), 20, 10, &thread) {
        host.show();
        thread.replyAll();
      }

      TestViewport &viewport() {
        return *host.viewport;
      }

      // Answers everything that is waiting before it counts, so a check on the state before the
      // data arrives must come first. The count runs from the start of the test and includes the
      // first load.
      int stretchRequests() {
        thread.replyAll();
        return viewport().restretched.size();
      }

      // The order matters: members are built from top to bottom, and the host needs the folder for
      // its cube and the thread for its data. They are destroyed in reverse, so the host goes
      // while both still exist.
      TemporaryFolder folder;
      FakeCubeDataThread thread;
      ViewerHost host;
  };
}

TEST_F(CubeViewportStretch, ABandShownAgainGetsBackItsStretchWithoutAskingForOne) {
  ASSERT_EQ(stretchRequests(), 1);
  const Stretch first = withPairs(viewport().grayStretch(), {{1.0, 10.0}, {5.0, 200.0}});
  viewport().stretchGray(first);

  viewport().viewGray(2);
  EXPECT_EQ(stretchRequests(), 2);
  viewport().viewGray(1);
  EXPECT_EQ(stretchRequests(), 2);
  // What comes back is the stretch set by hand, not the one made when the band was loaded. The red
  // channel follows because gray pairs are copied to the colour channels.
  EXPECT_EQ(pairsOf(viewport().grayStretch()), pairsOf(first));
  EXPECT_EQ(pairsOf(viewport().redStretch()), pairsOf(first));
  viewport().viewGray(3);
  EXPECT_EQ(stretchRequests(), 3);

  // The band already shown reloads nothing and keeps its stretch.
  const int requests = thread.requests().size();
  viewport().viewGray(3);
  EXPECT_EQ(thread.requests().size(), requests);
  EXPECT_EQ(stretchRequests(), 3);
}

TEST_F(CubeViewportStretch, EachColourChannelAsksForItsOwnStretchEvenOnOneBand) {
  viewport().viewRGB(1, 1, 1);
  EXPECT_EQ(stretchRequests(), 4);
  // The first entry is the gray buffer of the first load, so mid(1) leaves the three colour
  // requests, in the order red, green, blue. That band 1 already had a gray stretch spares none of
  // them.
  EXPECT_EQ(viewport().restretched.mid(1),
            (QList<ViewportBuffer *>{viewport().redBuffer(), viewport().greenBuffer(),
                                     viewport().blueBuffer()}));
  EXPECT_EQ(viewport().grayBuffer(), nullptr);
}

TEST_F(CubeViewportStretch, GrayAfterColourKeepsTheChannelsWithTheGrayPairsCopiedIn) {
  viewport().viewRGB(2, 3, 1);
  thread.replyAll();
  Stretch red = viewport().redStretch();
  // An output that differs from the usual 255 marks the red stretch, so that the checks below can
  // tell copied pairs from a stretch replaced as a whole.
  red.SetHisTarget(99.0);
  viewport().stretchRed(red);

  viewport().viewGray(1);
  thread.replyAll();
  EXPECT_FALSE(viewport().isColor());
  EXPECT_EQ(viewport().redBand(), 2);
  EXPECT_EQ(viewport().greenBand(), 3);
  const Stretch gray = withPairs(viewport().grayStretch(), {{0.0, 0.0}, {50.0, 100.0}});
  viewport().stretchGray(gray);
  EXPECT_EQ(viewport().redStretch().Map(His), 99.0);
  // Halfway between 0:0 and 50:100, 25 maps to 50, so the gray pairs did reach red while its 99
  // for His stayed.
  EXPECT_EQ(viewport().redStretch().Map(25.0), 50.0);
  EXPECT_EQ(viewport().greenStretch().Map(His), 255.0);
}

TEST_F(CubeViewportStretch, OnlyTheFirstStretchWithPairsBecomesTheBandsGlobalStretch) {
  // The test stretch of the first load is the band's global stretch.
  const Stretch loaded = viewport().grayStretch();
  const Stretch pairless = withPairs(viewport().grayStretch(), {});
  const Stretch later = withPairs(viewport().grayStretch(), {{0.0, 5.0}, {9.0, 6.0}});
  viewport().stretchGray(later);
  viewport().stretchKnownGlobal();
  EXPECT_EQ(pairsOf(viewport().grayStretch()), pairsOf(loaded));

  // A band whose first stretch had no pairs has no global stretch.
  viewport().fixed = pairless;
  viewport().viewGray(2);
  thread.replyAll();
  EXPECT_EQ(viewport().grayStretch().PairCount(), 0);
  viewport().stretchKnownGlobal();
  EXPECT_EQ(viewport().grayStretch().PairCount(), 0);
  viewport().stretchGray(later);
  viewport().stretchGray(loaded);
  viewport().stretchKnownGlobal();
  EXPECT_EQ(pairsOf(viewport().grayStretch()), pairsOf(later));

  // Colour channels keep theirs the same way: band 3's first stretch had no pairs.
  viewport().viewRGB(3, 2, 1);
  thread.replyAll();
  const Stretch third = withPairs(viewport().redStretch(), {{1.0, 1.0}, {2.0, 2.0}});
  // Global stretches belong to bands, not to channels. Band 3 has none yet, so the first of the
  // two red stretches becomes it. Bands 2 and 1 got theirs while shown in gray, so the green
  // stretch given here replaces nothing.
  viewport().stretchRed(third);
  viewport().stretchRed(withPairs(viewport().redStretch(), {{7.0, 1.0}, {8.0, 2.0}}));
  viewport().stretchGreen(withPairs(viewport().greenStretch(), {{3.0, 3.0}, {4.0, 4.0}}));
  viewport().stretchKnownGlobal();
  EXPECT_EQ(pairsOf(viewport().redStretch()), pairsOf(third));
  EXPECT_EQ(pairsOf(viewport().greenStretch()), pairsOf(later));
  EXPECT_EQ(pairsOf(viewport().blueStretch()), pairsOf(loaded));
}

TEST_F(CubeViewportStretch, ACommonStretchShowsAtOnceUntilTheStretchesAreForgotten) {
  const Stretch common = withPairs(viewport().grayStretch(), {{0.0, 0.0}, {3.0, 33.0}});
  viewport().setAllBandStretches(common);
  viewport().viewGray(2);
  // Checked before any reply, so the common stretch must be in place without waiting for data.
  EXPECT_EQ(pairsOf(viewport().grayStretch()), pairsOf(common));
  EXPECT_EQ(stretchRequests(), 1);

  viewport().forgetStretches();
  viewport().viewGray(3);
  EXPECT_EQ(stretchRequests(), 2);
  // Band 2 was on screen when the stretches were forgotten and still has one when it returns, so
  // the count stays at 2.
  viewport().viewGray(2);
  EXPECT_EQ(stretchRequests(), 2);
}

TEST_F(CubeViewportStretch, TheDefaultChannelStretchShowsLowSpecialsBlackAndHighOnesWhite) {
  const CubeViewport::BandInfo info;
  EXPECT_EQ(info.band, 1);
  Stretch stretch = info.getStretch();
  EXPECT_EQ(stretch.PairCount(), 0);
  struct Case {
    double value;
    double shown;
  };
  // Without pairs an ordinary value passes through unchanged, as 17 does.
  for (const Case &c : {Case{Null, 0.0}, Case{Lis, 0.0}, Case{Lrs, 0.0}, Case{His, 255.0},
                        Case{Hrs, 255.0}, Case{17.0, 17.0}}) {
    EXPECT_EQ(stretch.Map(c.value), c.shown) << c.value;
  }
  stretch.AddPair(10.0, 20.0);
  stretch.AddPair(20.0, 40.0);
  // Outside the pairs the ends are 0 and 255, not the outputs of the nearest pair, 20 and 40.
  // Between them 15 gives 20 + 5 * 20 / 10 = 30.
  EXPECT_EQ(stretch.Map(5.0), 0.0);
  EXPECT_EQ(stretch.Map(25.0), 255.0);
  EXPECT_EQ(stretch.Map(15.0), 30.0);

  // Copies and assignment hold stretches of their own.
  CubeViewport::BandInfo copy(info);
  copy.setStretch(stretch);
  CubeViewport::BandInfo assigned;
  assigned = copy;
  copy.band = 3;
  copy.setStretch(Stretch());
  EXPECT_EQ(assigned.band, 1);
  EXPECT_EQ(assigned.getStretch().PairCount(), 2);
  EXPECT_EQ(info.getStretch().PairCount(), 0);
}

TEST_F(CubeViewportStretch, PairsGivenAsTextKeepTheChannelsOwnOutputs) {
  viewport().viewRGB(1, 2, 3);
  thread.replyAll();
  viewport().stretchRed(QString("0:0 100:200"));
  EXPECT_EQ(viewport().redStretch().Map(50.0), 100.0);
  EXPECT_EQ(viewport().redStretch().Map(150.0), 255.0);
  EXPECT_EQ(viewport().redStretch().Map(His), 255.0);
  EXPECT_EQ(viewport().redStretch().Map(Null), 0.0);

  viewport().viewGray(1);
  viewport().stretchGray(QString("0:10 100:20"));
  // The text given to gray reaches blue as well: 50 lies halfway between 0:10 and 100:20 and gives
  // 15.
  EXPECT_EQ(viewport().blueStretch().Map(50.0), 15.0);
  EXPECT_EQ(viewport().blueStretch().Map(Hrs), 255.0);

  // Text that is no stretch leaves the channel as it was.
  const QString before = pairsOf(viewport().grayStretch());
  // The first pair is readable and only the second is not, so this also shows that a text is not
  // taken over in part.
  EXPECT_THROW(viewport().stretchGray(QString("0:10 nonsense")), IException);
  EXPECT_EQ(pairsOf(viewport().grayStretch()), before);
}

TEST_F(CubeViewportStretch, OnlyBandsOfTheCubeCanBeShown) {
  expectError([&] { viewport().viewGray(4); }, IException::ProgrammerError,
              "Band [4] is not a band of the cube [" + host.cube.fileName() +
                  "], which has [3] bands");
  // Red's band is valid and green's is not. The checks after it show that the call changed
  // nothing, not even the channel named before the bad one.
  expectError([&] { viewport().viewRGB(1, 0, 2); }, IException::ProgrammerError,
              "Band [0] is not a band of the cube [" + host.cube.fileName() +
                  "], which has [3] bands");
  EXPECT_FALSE(viewport().isColor());
  EXPECT_EQ(viewport().grayBand(), 1);
}
