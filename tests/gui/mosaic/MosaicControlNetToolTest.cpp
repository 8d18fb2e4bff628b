/*
 * Drives the control network tool through a scene widget, the way a user would: the tests trigger
 * its pad action, click its tool bar buttons and read the outcome back from widgets, graphics
 * items, image colours and Pvl objects. The fixture writes small cubes and network files into a
 * temporary folder; scene() has to run before a network is built from m_serials, because it fills
 * that list. File choosers are answered by a GuiServiceRecorder and dialogs by a ModalAnswerer, so
 * an answer is queued before the click that needs it. Buttons and actions are found by their
 * visible text or tool tip, which makes a changed text fail a test as surely as changed behaviour.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

#include "BoxesOfAChoice.h"
#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ControlNetGraphicsItem.h"
#include "ControlPointGraphicsItem.h"
#include "Directory.h"
#include "ExpandedPath.h"
#include "FailureText.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ModalAnswerer.h"
#include "MosaicControlNetTool.h"
#include "MosaicGraphicsScene.h"
#include "MosaicSceneWidget.h"
#include "NetworkScene.h"
#include "Project.h"
#include "PvlKeyword.h"
#include "SerialNumber.h"
#include "SpecialPixel.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! What the tool's buttons and label show.
  struct Page {
    // The tests fill a Page by position, so the order of the fields counts: {false, false, true,
    // true, true, true, true, "ties.net"} reads as Open disabled and hidden, Close enabled and
    // shown, Display enabled and checked, Color Islands enabled.
    bool openEnabled, openShown, closeEnabled, closeShown, displayEnabled, displayChecked,
        islandsEnabled;
    QString label;
  };

  // Holds what the scenes of one test share. Cubes and serial numbers pile up over repeated
  // scene() calls, so m_serials[0] and m_serials[1] go on naming the first scene's cubes after a
  // second scene has been made.
  class MosaicControlNetToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        installSerialTables();
      }

      //! A scene with its bars and pad showing the images, each a square of 5 degrees.
      std::unique_ptr<MosaicSceneWidget> scene(int images, Directory *directory = nullptr) {
        auto made = std::make_unique<MosaicSceneWidget>(nullptr, true, true, directory);
        made->resize(1000, 500);
        made->setProjection(sceneMapping());
        made->show();
        for (int i = 0; i < images; i++) {
          // The start time gives each cube of a scene its own second: i = 3 becomes 10:00:03, so i
          // has to stay below 60. File names never repeat within a test, but the times start over,
          // so the first cubes of two scenes have the same start time.
          const QString start = QString("2026-03-01T10:00:%1").arg(i, 2, 10, QChar('0'));
          // Squares of 5 degrees placed 6 degrees apart leave a gap of 1 degree, so neighbours do
          // not overlap: images 0, 1 and 2 are given 10, 16 and 22.
          const QString path = serialSceneCube(m_folder.filePath(QString("i%1.cub").arg(m_cubes++)),
                                               squareFootprint(10 + 6 * i, 10, 5), start);
          // Composed from the cube just written, not typed in, so that a network built from
          // m_serials matches the images in the scene.
          m_serials << SerialNumber::Compose(path);
          m_images.add(path);
        }
        made->addImages(m_images.list());
        settle();
        return made;
      }

      // Picks the tool by its type from the scene's own list; null means that the scene has no
      // such tool.
      static MosaicControlNetTool *tool(MosaicSceneWidget &scene) {
        for (MosaicTool *each : scene.tools()) {
          if (auto *found = dynamic_cast<MosaicControlNetTool *>(each)) return found;
        }
        return nullptr;
      }

      // The tool tip tells the pad's actions apart. The default is the tool under test; the tests
      // pass "Select (s)" to switch to another tool, so that a later trigger is a new activation.
      static QAction *padAction(MosaicSceneWidget &scene, const QString &toolTip = "Control Net (c)") {
        for (QAction *action : scene.findChild<ToolPad *>("Tool Pad")->actions()) {
          if (action->toolTip() == toolTip) return action;
        }
        return nullptr;
      }

      // The first button with exactly this text, hidden ones included, since findChildren does not
      // look at visibility. That is how the Close Network button can be examined while the closed
      // page hides it.
      static QPushButton *button(MosaicSceneWidget &scene, const QString &text) {
        for (QPushButton *each : scene.findChildren<QPushButton *>()) {
          if (each->text() == text) return each;
        }
        return nullptr;
      }

      // Looked up by tool tip because the text changes with the network and is empty while none is
      // open.
      static QLabel *fileLabel(MosaicSceneWidget &scene) {
        for (QLabel *each : scene.findChildren<QLabel *>()) {
          if (each->toolTip() == "The filename of the currently open control network") return each;
        }
        return nullptr;
      }

      // Compares the tool bar with the expected state. A fatal failure here returns from this
      // function only, and the calling test goes on.
      static void expectPage(MosaicSceneWidget &scene, const Page &page) {
        QPushButton *open = button(scene, "Open Network");
        QPushButton *close = button(scene, "Close Network");
        QPushButton *display = button(scene, "Display");
        QPushButton *islands = button(scene, "Color Islands");
        ASSERT_TRUE(open && close && display && islands);
        // A button's own setting: the hidden page of an inactive tool disables them all.
        auto enabled = [](QWidget *widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); };
        EXPECT_EQ(page.openEnabled, enabled(open));
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // whenever a parent is not shown, which says nothing about the tool's choice.
        EXPECT_EQ(page.openShown, !open->isHidden());
        EXPECT_EQ(page.closeEnabled, enabled(close));
        EXPECT_EQ(page.closeShown, !close->isHidden());
        EXPECT_EQ(page.displayEnabled, enabled(display));
        EXPECT_EQ(page.displayChecked, display->isChecked());
        EXPECT_EQ(page.islandsEnabled, enabled(islands));
        EXPECT_EQ(page.label, fileLabel(scene)->text());
        // These two do not depend on a network, so they are expected to be enabled in whatever
        // state a Page describes.
        EXPECT_TRUE(enabled(button(scene, "Color Images")));
        EXPECT_TRUE(enabled(button(scene, "Configure Movement Display")));
      }

      //! A network of one point per pair of serial numbers, each point tying the pair.
      QString network(const QString &name, const QList<QStringList> &ties) {
        // Points are named P0, P1 and so on, one for each tie, so the number of ties is the number
        // of marks a test expects. A tie may also hold a single serial number, which gives a point
        // with one measure.
        ControlNet net;
        net.SetTarget("Mars");
        int n = 0;
        for (const QStringList &tie : ties) {
          QList<ControlMeasure *> measures;
          for (const QString &serial : tie) measures << newMeasure(serial, 2, 2);
          ControlPoint *point = newPoint(QString("P%1").arg(n++), ControlPoint::Free, measures);
          // Gives the point a ground position of its own. The tool draws marks for points with a
          // latitude and longitude, and a tie may name serial numbers that belong to no cube, such
          // as "Nobody/1".
          point->SetAprioriSurfacePoint(groundPoint(12, 12));
          net.AddPoint(point);
        }
        const QString path = m_folder.filePath(name);
        // The name may carry folders, as "A/zeta.net" does, and these have to exist before the
        // network is written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        net.Write(path);
        return path;
      }

      //! A network of one point of the first image moved from 12 to 13 degrees, its measure's residual 0.5.
      QString movedNetwork(const QString &name) {
        ControlNet net;
        net.SetTarget("Mars");
        ControlPoint *point = measuredPoint("Moved", m_serials[0], 2, 2);
        point->SetAprioriSurfacePoint(groundPoint(12, 12));
        // A movement arrow runs from the apriori to the adjusted surface point, so a point needs
        // both. The points of network() have the first only, which is why the arrow tests use this
        // one.
        point->SetAdjustedSurfacePoint(groundPoint(13, 13));
        // The magnitude is the root of 0.3² + 0.4² = 0.25, which is 0.5. That lies above the limit
        // of 0.25 which the round trip test sets for the arrow colours.
        point->GetMeasure(0)->SetResidual(0.3, 0.4);
        net.AddPoint(point);
        const QString path = m_folder.filePath(name);
        net.Write(path);
        return path;
      }

      // The tool must have a graphics item when this is called. Without marks, value(0) gives a
      // null pointer and the cast keeps it null, so callers check the result and not the child
      // count.
      static ControlPointGraphicsItem *firstMark(MosaicControlNetTool *netTool) {
        return dynamic_cast<ControlPointGraphicsItem *>(netTool->graphicsItem()->childItems().value(0));
      }

      static QColor colorOf(Image *image) {
        return image->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>();
      }

      // Declared first and therefore destroyed last of the members, so the folder outlives the
      // images whose cubes lie in it.
      TemporaryFolder m_folder;
      SceneImages m_images;
      QStringList m_serials;
      // Runs on over all scenes of a test, so that a second scene writes new cubes instead of
      // replacing those the first one uses.
      int m_cubes = 0;
  };

  // The page without a network or a remembered file: Open Network is the way on, Close Network is
  // hidden, and Display and Color Islands have nothing to act on.
  const Page Closed{true, true, false, false, false, false, false, ""};
}

TEST_F(MosaicControlNetToolTest, ThePadButtonAndTheClosedPage) {
  auto shown = scene(1);
  QAction *action = padAction(*shown);
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(QKeySequence(Qt::Key_C), action->shortcut());
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_EQ("<b>Function:</b>  Display and analyze a control network<br><br>This tool shows you all of "
            "the control points in your network for which a latitude/longitude can be calculated. The "
            "control points are shown as color-coded '+' marks. The control points have a right-click "
            "menu and information about them can be seen just by hovering over them.<p><b>Shortcut:</b>"
            "  c</p> ",
            action->whatsThis());
  expectPage(*shown, Closed);
  EXPECT_EQ("Toggle the visibility of the control points and movement arrows in the network.",
            button(*shown, "Display")->toolTip());
  EXPECT_EQ("Color cubes the same if the control network has a connection between them",
            button(*shown, "Color Islands")->toolTip());
  EXPECT_EQ("Show arrow from the apriori surface point to the adjusted surface point for each control "
            "point with this information",
            button(*shown, "Configure Movement Display")->toolTip());
  EXPECT_EQ("Close the currently open control network", button(*shown, "Close Network")->toolTip());
  EXPECT_EQ("Color all cubes differently", button(*shown, "Color Images")->toolTip());
  EXPECT_EQ("Open and load a control network", button(*shown, "Open Network")->toolTip());
  // Left to right as the tool bar shows them.
  QWidget *bar = button(*shown, "Display")->parentWidget();
  QStringList order;
  // Direct children are listed in the order in which the bar took them, which stands for their
  // order on the screen. Widgets nested deeper are left out, or they would add entries of their
  // own.
  for (QWidget *each : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto *b = qobject_cast<QPushButton *>(each)) order << b->text();
    if (qobject_cast<QLabel *>(each)) order << "label";
  }
  EXPECT_EQ((QStringList{"Display", "Color Islands", "Color Images", "Configure Movement Display",
                         "Close Network", "Open Network", "label"}),
            order);
}

TEST_F(MosaicControlNetToolTest, ActivatingAsksOnceThenOpensAndClosesTheNetwork) {
  auto shown = scene(2);
  MosaicControlNetTool *netTool = tool(*shown);
  const QString path = network("ties.net", {{m_serials[0], m_serials[1]}});
  GuiServiceRecorder services;
  // An empty path stands for a cancelled chooser. It is queued first because the tool asks within
  // the trigger() call: the recorder is read right after it, with no events run in between.
  services.choose("");
  padAction(*shown)->trigger();
  ASSERT_EQ(1u, services.choosers().size()) << "activation with no network asks at once";
  EXPECT_EQ("Select Control Net. File", services.choosers()[0].caption);
  EXPECT_EQ("Control Networks (*.net);;All Files (*.*)", services.choosers()[0].filter);
  EXPECT_EQ(QDir::currentPath(), services.choosers()[0].start);
  EXPECT_EQ(shown.get(), services.choosers()[0].parent);
  expectPage(*shown, Closed);  // cancelling changes nothing
  EXPECT_EQ(nullptr, netTool->controlNet());

  services.choose(path);
  button(*shown, "Open Network")->click();
  settle();
  expectPage(*shown, {false, false, true, true, true, true, true, "ties.net"});
  ASSERT_NE(nullptr, netTool->graphicsItem());
  EXPECT_TRUE(netTool->graphicsItem()->isVisible());
  // One tie makes one point and so one mark.
  EXPECT_EQ(1, netTool->graphicsItem()->childItems().count());
  GuiScreenshot::save(shown.get(), "open-page");

  // Choosing the tool again asks nothing; Display hides and shows the marks.
  padAction(*shown, "Select (s)")->trigger();
  padAction(*shown)->trigger();
  // The two are the cancelled prompt and the click on Open Network; a third would mean that coming
  // back to the tool with a network open had asked again.
  EXPECT_EQ(2u, services.choosers().size());
  button(*shown, "Display")->click();
  EXPECT_FALSE(netTool->graphicsItem()->isVisible());
  button(*shown, "Display")->click();
  EXPECT_TRUE(netTool->graphicsItem()->isVisible());

  button(*shown, "Close Network")->click();
  expectPage(*shown, Closed);
  EXPECT_EQ(nullptr, netTool->graphicsItem());
  EXPECT_EQ(nullptr, netTool->controlNet());
  EXPECT_EQ("", netTool->controlNetFile());
  // A null graphicsItem() shows only that the tool let go of the item. Going through the scene's
  // items proves that the marks are no longer drawn.
  for (QGraphicsItem *item : shown->getScene()->items()) {
    EXPECT_EQ(nullptr, dynamic_cast<ControlPointGraphicsItem *>(item)) << "the marks went with the network";
  }
  GuiScreenshot::save(shown.get(), "closed-page");
}

TEST_F(MosaicControlNetToolTest, ADamagedNetworkShowsABoxAndKeepsItsName) {
  auto shown = scene(1);
  MosaicControlNetTool *netTool = tool(*shown);
  const QString damaged = m_folder.writeFile("damaged.net", "this is no control network\n");
  GuiServiceRecorder services;
  services.choose(damaged);
  ModalAnswerer answerer("damaged-network");
  answerer.answer("OK");
  padAction(*shown)->trigger();
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Error", answerer.seen()[0].title);
  EXPECT_TRUE(answerer.seen()[0].text.startsWith("Invalid control network.\n")) << answerer.seen()[0].text.toStdString();
  // Longer than the headline alone, so a cause has to follow it; its wording is left open.
  EXPECT_GT(answerer.seen()[0].text.length(), QString("Invalid control network.\n").length());
  // The label keeps the name although nothing was loaded, while Open Network stays on offer so
  // that another file can be chosen.
  expectPage(*shown, {true, true, false, false, false, false, false, "damaged.net"});
  EXPECT_EQ(nullptr, netTool->graphicsItem());
  EXPECT_EQ(damaged, netTool->controlNetFile());
  // The name goes into the saved object too, so saving a project does not lose track of the file
  // that failed.
  EXPECT_EQ(damaged, netTool->toPvl()["FileName"][0]);

  // No second prompt; the scene goes on working.
  padAction(*shown, "Select (s)")->trigger();
  padAction(*shown)->trigger();
  EXPECT_EQ(1u, services.choosers().size());
  EXPECT_EQ(1u, answerer.seen().size());
  // A new projection makes the tool rebuild its marks. This has to work with a file name set and
  // no network behind it.
  shown->setProjection(sceneMapping(10, 20, {{"CenterLongitude", "3.0"}}));
  EXPECT_EQ(1, shown->images().count());
}

TEST_F(MosaicControlNetToolTest, TheProjectChooserOffersSortedListAndNetworkNames) {
  Directory directory;
  Project *project = directory.project();
  auto shown = scene(1, &directory);
  MosaicControlNetTool *netTool = tool(*shown);

  // No control list: nothing happens.
  ModalAnswerer answerer("project-networks");
  // In a project the tool offers the project's networks in a dialog instead of a file chooser.
  // Finding none does not use up the prompt: the activation further down asks.
  padAction(*shown)->trigger();
  EXPECT_TRUE(answerer.seen().empty());
  padAction(*shown, "Select (s)")->trigger();

  // An offered text joins the list's folder and the display name: A/zeta.net, named Zeta, becomes
  // "A/Zeta". Sorting by display name alone would put Alpha first, sorting by the whole text puts
  // "A/Zeta" first.
  Control *zeta = new Control(network("A/zeta.net", {{m_serials[0]}}), project);
  zeta->displayProperties()->setDisplayName("Zeta");
  project->addControl(zeta);
  Control *alpha = new Control(network("B/alpha.net", {{m_serials[0]}, {m_serials[0]}}), project);
  alpha->displayProperties()->setDisplayName("Alpha");
  project->addControl(alpha);

  QStringList offered;
  // Runs while the dialog is open, so the items are copied out for the checks that follow. A fatal
  // failure in here leaves only the lambda.
  answerer.answer("OK", [&](QDialog *dialog) {
    QInputDialog *input = qobject_cast<QInputDialog *>(dialog);
    ASSERT_NE(nullptr, input);
    offered = input->comboBoxItems();
    EXPECT_EQ("Select control network", input->labelText());
    EXPECT_EQ("A/Zeta", input->textValue()) << "the first text preselected";
    input->setTextValue("B/Alpha");
  });
  padAction(*shown)->trigger();
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Select control network", answerer.seen()[0].title);
  EXPECT_EQ((QStringList{"A/Zeta", "B/Alpha"}), offered);
  EXPECT_EQ(alpha->fileName(), netTool->controlNetFile());
  ASSERT_NE(nullptr, netTool->graphicsItem());
  // Both points measure the same image, and each still gets its own mark.
  EXPECT_EQ(2, netTool->graphicsItem()->childItems().count());
  expectPage(*shown, {false, false, true, true, true, true, true, "alpha.net"});

  // Cancelling the chooser changes nothing.
  answerer.answer("Cancel");
  button(*shown, "Close Network")->click();
  button(*shown, "Open Network")->click();
  expectPage(*shown, Closed);
}

TEST_F(MosaicControlNetToolTest, IslandsGetColoursNoOtherIslandHas) {
  auto shown = scene(5);
  // The four images of the two islands start alike, so both islands' first images share a colour.
  const QColor shared(10, 200, 100, 60);
  for (int i = 0; i < 4; i++) m_images[i]->displayProperties()->setColor(shared);
  const QColor alone = colorOf(m_images[4]);

  // Nothing matches: no colour changes.
  GuiServiceRecorder services;
  // No image has these serial numbers, so the network is open and its islands hold none of the
  // scene's images.
  services.choose(network("strangers.net", {{"Nobody/1", "Nobody/2"}}));
  padAction(*shown)->trigger();
  QList<QColor> before;
  for (int i = 0; i < 5; i++) before << colorOf(m_images[i]);
  button(*shown, "Color Islands")->click();
  for (int i = 0; i < 5; i++) EXPECT_EQ(before[i], colorOf(m_images[i]));

  button(*shown, "Close Network")->click();
  services.choose(network("islands.net", {{m_serials[0], m_serials[1]}, {m_serials[2], m_serials[3]}}));
  button(*shown, "Open Network")->click();
  button(*shown, "Color Islands")->click();
  // Images 0 and 1 form one island, 2 and 3 the other. Which of them the tool meets first is not
  // fixed here, so below either one may have kept the shared colour.
  const QColor first = colorOf(m_images[0]), second = colorOf(m_images[2]);
  EXPECT_EQ(first, colorOf(m_images[1])) << "an island's images end alike";
  EXPECT_EQ(second, colorOf(m_images[3]));
  EXPECT_TRUE(first == shared || second == shared) << "the island met first keeps its first image's colour";
  EXPECT_NE(first, second) << "the other island may not reuse it";
  EXPECT_TRUE(first.isValid() && second.isValid());
  EXPECT_EQ(alone, colorOf(m_images[4])) << "an image in no island keeps its colour";

  // Color Images: a fresh colour for each image, with or without a network.
  button(*shown, "Close Network")->click();
  button(*shown, "Color Images")->click();
  // Counts the images whose colour is neither of the two old ones. Four of five are enough, which
  // leaves room for one new colour that happens to equal an old one.
  int changed = 0;
  for (int i = 0; i < 5; i++) changed += colorOf(m_images[i]) != shared && colorOf(m_images[i]) != alone;
  EXPECT_GE(changed, 4);
}

TEST_F(MosaicControlNetToolTest, ColourSourceTextsAndTheLastMatch) {
  struct Row {
    MosaicControlNetTool::MovementColorSource source;
    const char *text;
  };
  const Row rows[] = {{MosaicControlNetTool::ArrowsHidden, "No movement arrows"},
                      {MosaicControlNetTool::ArrowsBlack, "Black movement arrows"},
                      {MosaicControlNetTool::ArrowsByMeasureCount, "Movement arrows colored by measure count"},
                      {MosaicControlNetTool::ArrowsByResidualMagnitude,
                       "Movement arrows colored by residual magnitude"}};
  // Each text is read back as written and in capitals, so reading must ignore case; a text that
  // matches none counts as hidden arrows and is no failure.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.text, MosaicControlNetTool::toString(row.source));
    EXPECT_EQ(row.source, MosaicControlNetTool::fromMovementColorSourceString(row.text));
    EXPECT_EQ(row.source, MosaicControlNetTool::fromMovementColorSourceString(QString(row.text).toUpper()));
  }
  EXPECT_EQ(MosaicControlNetTool::ArrowsHidden, MosaicControlNetTool::fromMovementColorSourceString("purple arrows"));
}

TEST_F(MosaicControlNetToolTest, TheProjectObjectRoundTripsWithTheScene) {
  auto saved = scene(2);
  MosaicControlNetTool *netTool = tool(*saved);
  PvlObject defaults = netTool->toPvl();
  EXPECT_EQ("MosaicControlNetTool", defaults.name());
  EXPECT_EQ("", defaults["FileName"][0]);
  // In memory the value is an empty string, but as text it is spelled Null. Reading therefore has
  // to take "Null" for no file, which the end of this test relies on.
  std::stringstream text;
  text << defaults;
  EXPECT_TRUE(QString::fromStdString(text.str()).simplified().contains("FileName = Null")) << text.str();
  EXPECT_EQ("0", defaults["Visible"][0]);
  EXPECT_EQ("No movement arrows", defaults["Movement"][0]);
  EXPECT_EQ("10", defaults["MovementColorMaxMeasureCount"][0]);
  EXPECT_EQ("5.0", defaults["MovementColorMaxResidualMagnitude"][0]);
  QStringList names;
  for (int i = 0; i < defaults.keywords(); i++) names << defaults[i].name();
  EXPECT_EQ((QStringList{"FileName", "Visible", "Movement", "MovementColorMaxMeasureCount",
                         "MovementColorMaxResidualMagnitude"}),
            names);

  // A count of 0 and a residual of Null mean no threshold. The getters then answer -1 and Null,
  // and the object leaves both keywords out.
  netTool->setMovementArrowColorSource(MosaicControlNetTool::ArrowsBlack, 0, Null);
  PvlObject unset = netTool->toPvl();
  EXPECT_FALSE(unset.hasKeyword("MovementColorMaxMeasureCount"));
  EXPECT_FALSE(unset.hasKeyword("MovementColorMaxResidualMagnitude"));
  EXPECT_EQ(-1, netTool->maxMovementColorMeasureCount());
  EXPECT_EQ(Null, netTool->maxMovementColorResidualMagnitude());
  // Read back, the thresholds left out are none again, not the defaults; a
  // count of 0 is none as well.
  for (const char *count : {"", "0"}) {
    SCOPED_TRACE(count);
    // The empty string stands for no keyword at all and "0" for one that is present. Both must end
    // in the same state, so writing that state gives the object without thresholds again.
    PvlObject stored = unset;
    if (*count) stored += PvlKeyword("MovementColorMaxMeasureCount", count);
    auto reread = scene(2);
    tool(*reread)->fromPvl(stored);
    EXPECT_EQ(-1, tool(*reread)->maxMovementColorMeasureCount());
    EXPECT_EQ(Null, tool(*reread)->maxMovementColorResidualMagnitude());
    EXPECT_EQ(unset, tool(*reread)->toPvl());
  }

  // An open, hidden network with residual arrows goes through the scene's object and back.
  const QString path = movedNetwork("saved.net");
  GuiServiceRecorder services;
  services.choose(path);
  padAction(*saved)->trigger();
  netTool->setMovementArrowColorSource(MosaicControlNetTool::ArrowsByResidualMagnitude, 4, 0.25);
  // Opening a network checks Display, so one click hides the marks and makes the saved Visible 0.
  button(*saved, "Display")->click();
  const PvlObject sceneObject = saved->toPvl();
  const PvlObject &written = sceneObject.findObject("MosaicControlNetTool");
  EXPECT_EQ(path, written["FileName"][0]);
  EXPECT_EQ("0", written["Visible"][0]);
  EXPECT_EQ("Movement arrows colored by residual magnitude", written["Movement"][0]);
  EXPECT_EQ("4", written["MovementColorMaxMeasureCount"][0]);
  EXPECT_EQ("0.25", written["MovementColorMaxResidualMagnitude"][0]);

  auto restored = scene(2);
  MosaicControlNetTool *restoredTool = tool(*restored);
  restored->fromPvl(sceneObject);
  EXPECT_EQ(path, restoredTool->controlNetFile());
  EXPECT_EQ(MosaicControlNetTool::ArrowsByResidualMagnitude, restoredTool->movementArrowColorSource());
  EXPECT_EQ(4, restoredTool->maxMovementColorMeasureCount());
  EXPECT_EQ(0.25, restoredTool->maxMovementColorResidualMagnitude());
  ASSERT_NE(nullptr, restoredTool->graphicsItem());
  EXPECT_FALSE(restoredTool->graphicsItem()->isVisible());
  expectPage(*restored, {false, false, true, true, true, false, true, "saved.net"});
  ControlPointGraphicsItem *mark = firstMark(restoredTool);
  ASSERT_NE(nullptr, mark);
  // The residual of 0.5 exceeds the restored limit of 0.25, which gives red.
  EXPECT_EQ(QColor(Qt::red), mark->arrowColor()) << "the restored arrow settings reach the marks";
  EXPECT_FALSE(mark->calcArrowHead().isEmpty());

  // Capitals and unknown texts; a Null file leaves the tool closed and reads no Visible.
  PvlObject capitals("MosaicControlNetTool");
  // A network is open at this point, so the call also shows that reading an object without a file
  // closes it.
  capitals += PvlKeyword("FileName", "Null");
  capitals += PvlKeyword("Movement", "BLACK MOVEMENT ARROWS");
  restoredTool->fromPvl(capitals);
  EXPECT_EQ(MosaicControlNetTool::ArrowsBlack, restoredTool->movementArrowColorSource());
  expectPage(*restored, Closed);
  capitals["Movement"].setValue("sideways");
  restoredTool->fromPvl(capitals);
  EXPECT_EQ(MosaicControlNetTool::ArrowsHidden, restoredTool->movementArrowColorSource());

  // A loaded network needs Visible; FileName is always required; a bad count stops before loading.
  PvlObject noVisible("MosaicControlNetTool");
  noVisible += PvlKeyword("FileName", path);
  // failureOf() answers "no failure" when nothing was thrown; the comparison asks for some failure
  // without fixing its text.
  EXPECT_FALSE(failureOf([&] { restoredTool->fromPvl(noVisible); }) == "no failure");
  EXPECT_FALSE(failureOf([&] { restoredTool->fromPvl(PvlObject("MosaicControlNetTool")); }) == "no failure");
  restoredTool->fromPvl(capitals);  // closes the network
  ASSERT_EQ(nullptr, restoredTool->graphicsItem());
  PvlObject badCount("MosaicControlNetTool");
  badCount += PvlKeyword("FileName", path);
  badCount += PvlKeyword("MovementColorMaxMeasureCount", "many");
  EXPECT_FALSE(failureOf([&] { restoredTool->fromPvl(badCount); }) == "no failure");
  EXPECT_EQ(nullptr, restoredTool->graphicsItem());
}

TEST_F(MosaicControlNetToolTest, ArrowSettingsReachTheMarksUntilTheNextRebuild) {
  auto shown = scene(1);
  MosaicControlNetTool *netTool = tool(*shown);
  // Set while no network is open: the tool keeps the setting and applies it to the marks it makes
  // later. The point has one measure, so a limit of 1 is reached and gives green; with the limit
  // of 2 below, the same arrow is black.
  netTool->setMovementArrowColorSource(MosaicControlNetTool::ArrowsByMeasureCount, 1, Null);
  GuiServiceRecorder services;
  services.choose(movedNetwork("moved.net"));
  padAction(*shown)->trigger();
  ASSERT_NE(nullptr, firstMark(netTool));
  EXPECT_EQ(QColor(Qt::green), firstMark(netTool)->arrowColor());
  EXPECT_FALSE(firstMark(netTool)->calcArrowHead().isEmpty());
  netTool->setMovementArrowColorSource(MosaicControlNetTool::ArrowsByMeasureCount, 2, Null);
  EXPECT_EQ(QColor(Qt::black), firstMark(netTool)->arrowColor());
  // The changed centre longitude has the marks built anew, so firstMark() is asked again instead
  // of keeping the earlier pointer.
  shown->setProjection(sceneMapping(10, 20, {{"CenterLongitude", "1.0"}}));
  EXPECT_TRUE(firstMark(netTool)->calcArrowHead().isEmpty()) << "rebuilt marks start with arrows hidden";
}

// The network is read by its file name, where everything from the first "+",
// folders included, is attributes and a "$" starts a variable: one chosen in
// "a+b/" was read from "a", one in a folder named "$base" from the base data
// area. The chooser refuses such a path in a box that names it and opens
// nothing.
TEST_F(MosaicControlNetToolTest, ANetworkPathThatAPlusWouldCutIsRefused) {
  auto shown = scene(2);
  MosaicControlNetTool *netTool = tool(*shown);
  const QString ties = network("ties.net", {{m_serials[0], m_serials[1]}});
  // The copy lies where the name would be cut, at "a". A path read wrongly would thus find a valid
  // network and open it, and the test would notice, instead of failing for want of a file.
  QFile::copy(ties, m_folder.filePath("a"));
  QDir(m_folder.path()).mkdir("a+b");
  {
    // The tool asks once when chosen; cancelled, its page offers "Open Network".
    GuiServiceRecorder services;
    services.choose("");
    padAction(*shown)->trigger();
  }
  const QString cut = m_folder.filePath("a");
  // Each case pairs the chosen path with the one it would be taken for. The first two share "a";
  // for the names with a "$", expandedPath() supplies the pair.
  const std::vector<ExpandedPath> cases{
      {m_folder.filePath("a+b/x.net"), cut},
      {m_folder.filePath("a+b.net"), cut},
      expandedPath(m_folder.path(), "$base/x.net"),
      expandedPath(m_folder.path(), "c$HOME.net"),
  };
  for (const ExpandedPath &trial : cases) {
    SCOPED_TRACE(trial.chosen.toStdString());
    // Where the name would lead holds the network too, which an open would show.
    QFile::copy(ties, trial.chosen);
    // QFile::copy() does not overwrite, so for the cases that share "a" this does nothing and the
    // earlier copy stays.
    QFile::copy(ties, trial.taken);
    const std::vector<ModalAnswerer::Seen> boxes =
        boxesOfAChoice({trial.chosen}, [&] { button(*shown, "Open Network")->click(); });
    // Exactly one box: the refusal, with no second message from an attempt to load.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.contains(refusalOf(trial.chosen, trial.taken)))
        << boxes[0].text.toStdString();
    EXPECT_EQ(nullptr, netTool->controlNet());
  }
}
