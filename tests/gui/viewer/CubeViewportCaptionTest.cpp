/*
 * The tests compare the window title, the question asked on closing, the help text and its Pvl
 * form with literal expected values. The fixture writes a small cube, opens it in a 40 x 30
 * drawing area and gives the viewport a fake data thread. That thread answers when a test calls
 * replyAll(), so a test decides when requested data arrives. Changes of scale, band or colour mode
 * therefore come first, then replyAll(), then the comparison with the texts that depend on them.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FakeCubeDataThread.h"
#include "ModalAnswerer.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! An 80 x 60 x 3 cube whose BandBin names the filters of its first two bands.
  QString moonCube(const QString &path) {
    // The group is added in a second step, so the cube is reopened for writing and closed again
    // before its path is returned. The caller can then open the finished file by that path.
    writeCube(path, 80, 60, 3);
    Cube cube;
    cube.open(path, "rw");
    PvlGroup bandBin("BandBin");
    PvlKeyword filter("FilterName", "RED");
    filter += "GREEN";
    bandBin.addKeyword(filter);
    cube.putGroup(bandBin);
    cube.close();
    return path;
  }

  class CubeViewportCaption : public ::testing::Test {
    protected:
      CubeViewportCaption() : host(moonCube(folder.filePath("moon.cub")), 40, 30, &thread) {
      }

      CubeViewport &viewport() {
        return *host.viewport;
      }

      QString title() {
        return host.window->windowTitle();
      }

      void showLoaded() {
        host.show();
        thread.replyAll();
      }

      // The order of these members matters. The initialiser of host uses both folder and thread,
      // and members are built in the order of declaration. They go in reverse order, so the host
      // is gone before the thread and the folder it was given.
      TemporaryFolder folder;
      FakeCubeDataThread thread;
      ViewerHost host;
  };
}

TEST_F(CubeViewportCaption, TheParentShowsFileScaleBandsAndTheUnsavedMark) {
  // Until the window is shown no scale has been fitted, and the caption gives -100%. Showing it
  // fits the whole cube: 40 / 80 and 30 / 60 are both 0.5, hence 50% below.
  EXPECT_EQ(title(), "moon.cub @ -100% (Gray = 1)");
  QSignalSpy titles(&viewport(), &CubeViewport::windowTitleChanged);
  showLoaded();
  EXPECT_EQ(title(), "moon.cub @ 50% (Gray = 1)");

  viewport().setScale(1.0 / 3.0);
  EXPECT_EQ(title(), "moon.cub @ 33.3333% (Gray = 1)");
  viewport().setScale(2.0);
  viewport().viewRGB(3, 2, 1);
  EXPECT_EQ(title(), "moon.cub @ 200% (RGB = 3,2,1)");
  // The flag alone does not rebuild the caption; the caller does.
  viewport().cubeChanged(true);
  EXPECT_EQ(title(), "moon.cub @ 200% (RGB = 3,2,1)");
  viewport().setCaption();
  EXPECT_EQ(title(), "moon.cub @ 200% (RGB = 3,2,1)*");
  viewport().viewGray(2);
  EXPECT_EQ(title(), "moon.cub @ 200% (Gray = 2)*");
  // Five different titles are checked after the spy starts: 50%, 33.3333%, 200% in RGB, the same
  // with the mark, and gray band 2 with the mark. More signals are allowed, since setScale(2.0)
  // may announce a title of its own before viewRGB().
  EXPECT_GE(titles.size(), 5);
  thread.replyAll();
}

TEST_F(CubeViewportCaption, ClosingWithoutChangesAsksNothing) {
  // No answer is prepared, so an empty seen() shows that no box came up at all.
  ModalAnswerer answerer;
  QSignalSpy saves(&viewport(), &CubeViewport::saveChanges);
  EXPECT_TRUE(viewport().confirmClose());
  EXPECT_TRUE(answerer.seen().empty());
  EXPECT_EQ(saves.size(), 0);
}

TEST_F(CubeViewportCaption, ClosingWithChangesAsksToSaveDiscardOrCancel) {
  showLoaded();
  viewport().cubeChanged(true);
  QSignalSpy saves(&viewport(), &CubeViewport::saveChanges);
  QSignalSpy discards(&viewport(), &CubeViewport::discardChanges);
  bool noDefault = false;

  ModalAnswerer answerer("confirm");
  // The box exists only while confirmClose() runs, so its default button has to be looked at in
  // this callback and the result kept in noDefault for later.
  answerer.answer("Save", [&](QDialog *dialog) {
    noDefault = qobject_cast<QMessageBox *>(dialog)->defaultButton() == nullptr;
  });
  EXPECT_TRUE(viewport().confirmClose());
  ASSERT_EQ(answerer.seen().size(), 1u);
  const ModalAnswerer::Seen &box = answerer.seen()[0];
  EXPECT_EQ(box.title, "Confirm Save");
  EXPECT_EQ(box.text, "The cube [<font color='red'>" + host.cube.fileName() +
                          "</font>] contains unsaved changes. Do you want to save the changes "
                          "before exiting?");
  // In the order the platform lays them out.
  QStringList buttons = box.buttons;
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Cancel", "Discard", "Save"}));
  EXPECT_TRUE(noDefault);
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(saves[0][0].value<CubeViewport *>(), &viewport());

  // The spy merely records the request to save and nothing here resets the changed flag. The next
  // confirmClose() therefore asks again, which lets one viewport go through all the answers.
  answerer.answer("Discard");
  EXPECT_TRUE(viewport().confirmClose());
  EXPECT_EQ(discards.size(), 1);

  answerer.answer("Cancel");
  EXPECT_FALSE(viewport().confirmClose());
  // A box closed without an answer keeps the viewport too.
  EXPECT_FALSE(viewport().confirmClose());
  // Neither Cancel nor a box closed without an answer may emit a signal, so both counts stay where
  // the first two answers left them.
  EXPECT_EQ(saves.size(), 1);
  EXPECT_EQ(discards.size(), 1);
}

TEST_F(CubeViewportCaption, WhatsThisDescribesTheCubeTheVisibleAreaAndTheDrawingArea) {
  showLoaded();
  const QString cube = "<b>Function: </b>Viewport to " + host.cube.fileName();
  const QString dimensions =
      "<p><b>Cube Dimensions:</b>       <blockQuote>Samples = 80<br>Lines = 60<br>Bands = 3"
      "</blockquote></p><p><b>Viewport Dimensions:</b>       <blockQuote>Samples = 40<br>"
      "Lines = 30</blockquote></p>";
  // At 50% neighbouring viewport pixels lie two cube pixels apart. Starting at 2, the 40 columns
  // end at 2 + 39 * 2 = 80 and the 30 rows at 2 + 29 * 2 = 60.
  const QString area = "<p><b>Visible Cube Area:</b><blockQuote>       Samples = 2-80<br>"
                       "       Lines = 2-60<br> ";
  EXPECT_EQ(viewport().whatsThis(), cube + area +
                                        "Band(Gray)&nbsp;Virtual = 1 Physical = 1<br>"
                                        "FilterName = RED</blockQuote></p>" +
                                        dimensions);
  // The first viewport() is the fixture's, the second is the drawing area inside the scroll area.
  // Both widgets have to carry the same text, as the pointer is normally over the inner one.
  EXPECT_EQ(viewport().viewport()->whatsThis(), viewport().whatsThis());

  // Beyond the filter names the gray text has none.
  viewport().viewGray(3);
  thread.replyAll();
  EXPECT_EQ(viewport().whatsThis(), cube + area +
                                        "Band(Gray)&nbsp;Virtual = 3 Physical = 3"
                                        "</blockQuote></p>" +
                                        dimensions);

  // In colour the names follow the channels: band 3 has no name, band 2 is GREEN and band 1 is
  // RED. The unnamed band is given as None to keep three entries in step with the three bands,
  // whereas gray leaves the whole entry out.
  viewport().viewRGB(3, 2, 1);
  thread.replyAll();
  EXPECT_EQ(viewport().whatsThis(), cube + area +
                                        "Bands(RGB)&nbsp;Virtual  = 3, 2, 1 Physical = 3, 2, 1"
                                        "<br>FilterName = None, GREEN, RED</blockQuote></p>" +
                                        dimensions);
}

TEST_F(CubeViewportCaption, TheSameInformationIsAWhatsThisObject) {
  showLoaded();
  viewport().viewRGB(3, 2, 1);
  thread.replyAll();
  Pvl pvl;
  // An object already present shows that the information is appended: the count becomes 2 and the
  // new object is found at index 1.
  pvl.addObject(PvlObject("Before"));
  viewport().getAllWhatsThisInfo(pvl);
  ASSERT_EQ(pvl.objects(), 2);
  const PvlObject &info = pvl.object(1);
  EXPECT_EQ(info.name(), "WhatsThis");
  EXPECT_EQ(QString(info["Cube"]), host.cube.fileName());
  const PvlGroup &cube = info.findGroup("CubeDimensions");
  EXPECT_EQ(QString(cube["Samples"]), "80");
  EXPECT_EQ(QString(cube["Lines"]), "60");
  EXPECT_EQ(QString(cube["Bands"]), "3");
  const PvlGroup &drawing = info.findGroup("ViewportDimensions");
  EXPECT_EQ(QString(drawing["Samples"]), "40");
  EXPECT_EQ(QString(drawing["Lines"]), "30");
  const PvlObject &area = info.findObject("CubeArea");
  EXPECT_EQ(QString(area["StartSample"]), "2");
  EXPECT_EQ(QString(area["EndSample"]), "80");
  EXPECT_EQ(QString(area["StartLine"]), "2");
  EXPECT_EQ(QString(area["EndLine"]), "60");
  const PvlGroup &bands = area.findGroup("Bands");
  EXPECT_EQ(QString(bands["Color"]), "RGB");
  const PvlKeyword &virtualBands = bands["Virtual"];
  ASSERT_EQ(virtualBands.size(), 3);
  // The values are strings, so this joins them to "321" and checks their order in a single
  // comparison.
  EXPECT_EQ(virtualBands[0] + virtualBands[1] + virtualBands[2], "321");
  EXPECT_EQ(bands["Physical"].size(), 3);
  const PvlKeyword &filters = bands["FilterName"];
  ASSERT_EQ(filters.size(), 3);
  EXPECT_EQ(filters[0] + "," + filters[1] + "," + filters[2], "None,GREEN,RED");

  viewport().viewGray(3);
  thread.replyAll();
  Pvl gray;
  viewport().getAllWhatsThisInfo(gray);
  const PvlGroup &grayBands = gray.findObject("WhatsThis").findObject("CubeArea").findGroup("Bands");
  EXPECT_EQ(QString(grayBands["Color"]), "Gray");
  EXPECT_EQ(QString(grayBands["Virtual"]), "3");
  EXPECT_FALSE(grayBands.hasKeyword("FilterName"));
}

TEST_F(CubeViewportCaption, VirtualBandsShowTheirPhysicalBands) {
  TemporaryFolder other;
  FakeCubeDataThread otherThread;
  // The band list makes physical band 3 the first virtual band and physical band 1 the second. The
  // viewer starts on virtual band 1 and must therefore report physical band 3.
  ViewerHost selected(moonCube(other.filePath("selected.cub")), 40, 30, &otherThread, "r",
                      {"3", "1"});
  selected.show();
  otherThread.replyAll();
  EXPECT_TRUE(selected.viewport->whatsThis().contains("Virtual = 1 Physical = 3"))
      << selected.viewport->whatsThis().toStdString();
  Pvl pvl;
  selected.viewport->getAllWhatsThisInfo(pvl);
  const PvlGroup &bands =
      pvl.findObject("WhatsThis").findObject("CubeArea").findGroup("Bands");
  EXPECT_EQ(QString(bands["Physical"]), "3");
}

TEST_F(CubeViewportCaption, ALabelWithoutTheCubeObjectCannotBeDescribed) {
  showLoaded();
  // This is a reference into the label of the open cube, so renaming the object changes what the
  // viewport finds. Loading comes first, so that only the calls under test meet the changed label.
  PvlObject &object = host.cube.label()->findObject("TaviCube");
  object.setName("Elsewhere");
  PvlKeyword filter;
  const QString missing =
      "Unable to find PVL object [TaviCube] in file [" + host.cube.fileName() + "]";
  expectError([&] { viewport().getBandFilterName(filter); }, IException::UnclassifiedError,
              missing);
  Pvl pvl;
  expectError([&] { viewport().getAllWhatsThisInfo(pvl); }, IException::UnclassifiedError,
              missing);
  // The name is restored because the cube is still open and the fixture has yet to take the host
  // down.
  object.setName("TaviCube");
}
