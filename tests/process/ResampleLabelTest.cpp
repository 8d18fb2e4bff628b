/*
 * Checks what three resampling transforms write into labels; pixel values play no part, so the
 * inputs hold zeros. Each test gives Enlarge, Average or Nearest an input cube and a scale, sizes
 * an empty output cube from the transform's own output dimensions and passes that cube to
 * UpdateOutputLabel. An input area has to be set before those dimensions are read, because they
 * follow from it. The returned Results group and the AlphaCube group left in the output label are
 * flattened to text, so one comparison covers names, values and order.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "Average.h"
#include "Cube.h"
#include "CubeFixtures.h"
#include "Enlarge.h"
#include "LineManager.h"
#include "Nearest.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double zero(int, int, int) {
    return 0.0;
  }

  //! "Name = value" per keyword, in order.
  QStringList keywordLines(const PvlGroup &group) {
    QStringList lines;
    for (int i = 0; i < group.keywords(); i++) {
      // Takes just the first value of a keyword, which is enough for the single-valued keywords
      // compared here.
      lines << group[i].name() + " = " + group[i][0];
    }
    return lines;
  }

  QStringList alphaCubeOf(const Cube &cube) {
    return keywordLines(cube.label()->findObject("TaviCube").findGroup("AlphaCube"));
  }
}

TEST(ResampleLabel, EnlargedAreaIsRecordedInResultsAndAlphaCube) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 12, 1, zero);
  Enlarge enlarge(in.get(), 2.0, 2.0);
  enlarge.SetInputArea(3, 7, 2, 6);
  auto out = makeEmptyCube(folder.filePath("out.cub"), enlarge.OutputSamples(),
                           enlarge.OutputLines(), 1);

  const PvlGroup results = enlarge.UpdateOutputLabel(out.get());
  EXPECT_EQ(results.name(), "Results");
  EXPECT_EQ(keywordLines(results),
            (QStringList{"InputLines = 12", "InputSamples = 10", "StartingLine = 2",
                         "StartingSample = 3", "EndingLine = 6", "EndingSample = 7",
                         "LineIncrement = 0.5", "SampleIncrement = 0.5", "OutputLines = 10",
                         "OutputSamples = 10"}));
  // Alpha coordinates are pixel edges, half a pixel outside the centres: samples 3 to 7 span 2.5
  // to 7.5. The size stays that of the whole input, 10 x 12, not of the area.
  EXPECT_EQ(alphaCubeOf(*out),
            (QStringList{"AlphaSamples = 10", "AlphaLines = 12", "AlphaStartingSample = 2.5",
                         "AlphaStartingLine = 1.5", "AlphaEndingSample = 7.5",
                         "AlphaEndingLine = 6.5", "BetaSamples = 10", "BetaLines = 10"}));
}

TEST(ResampleLabel, ReducedAreaIsChainedOntoAnEarlierAlphaCube) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, zero);
  // The input is itself a 2x reduction of a 20 x 20 raw image.
  PvlGroup earlier("AlphaCube");
  earlier += PvlKeyword("AlphaSamples", "20");
  earlier += PvlKeyword("AlphaLines", "20");
  earlier += PvlKeyword("AlphaStartingSample", "0.5");
  earlier += PvlKeyword("AlphaStartingLine", "0.5");
  earlier += PvlKeyword("AlphaEndingSample", "20.5");
  earlier += PvlKeyword("AlphaEndingLine", "20.5");
  earlier += PvlKeyword("BetaSamples", "10");
  earlier += PvlKeyword("BetaLines", "10");
  in->putGroup(earlier);

  Average average(in.get(), 2.5, 2.0, 0.5, "");
  // Ten samples at 2.5 and eight lines at 2.0 both give 4 output pixels.
  average.setInputBoundary(1, 10, 3, 10);
  auto out = makeEmptyCube(folder.filePath("out.cub"), average.outputSamples(),
                           average.outputLines(), 1);
  out->putGroup(earlier);

  const PvlGroup results = average.UpdateOutputLabel(out.get());
  EXPECT_EQ(keywordLines(results),
            (QStringList{"InputLines = 8", "InputSamples = 10", "StartingLine = 3",
                         "StartingSample = 1", "EndingLine = 10", "EndingSample = 10",
                         "LineIncrement = 2.0", "SampleIncrement = 2.5", "OutputLines = 4",
                         "OutputSamples = 4"}));
  // Lines 3 to 10 of the input are raw lines 4.5 to 20.5.
  EXPECT_EQ(alphaCubeOf(*out),
            (QStringList{"AlphaSamples = 20", "AlphaLines = 20", "AlphaStartingSample = 0.5",
                         "AlphaStartingLine = 4.5", "AlphaEndingSample = 20.5",
                         "AlphaEndingLine = 20.5", "BetaSamples = 4", "BetaLines = 4"}));
}

TEST(ResampleLabel, UnequalIncrementsDropTheMappingAndInstrumentGroups) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 8, 8, 1, zero);
  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("ProjectionName", "Sinusoidal");
  in->putGroup(mapping);
  PvlGroup instrument("Instrument");
  instrument += PvlKeyword("InstrumentId", "X");
  in->putGroup(instrument);

  Nearest nearest(in.get(), 2.0, 4.0);
  auto out = makeEmptyCube(folder.filePath("out.cub"), nearest.outputSamples(),
                           nearest.outputLines(), 1);
  // Both groups must be in the output beforehand, or the checks that they are gone would prove
  // nothing.
  out->putGroup(mapping);
  out->putGroup(instrument);
  PvlGroup results = nearest.UpdateOutputLabel(out.get());

  // Skips the ten size and increment entries, leaving what is appended for the deleted groups.
  EXPECT_EQ(keywordLines(results).mid(10),
            (QStringList{"MappingGroupDeleted = True", "InstrumentGroupDeleted = True"}));
  EXPECT_FALSE(out->hasGroup("Mapping"));
  EXPECT_FALSE(out->hasGroup("Instrument"));
  EXPECT_EQ(alphaCubeOf(*out).last(), "BetaLines = 2");
}
