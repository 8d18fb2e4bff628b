/*
 * Drives the point editor through mouse releases on cube viewports: choosing, deleting and
 * creating points, and adding measures. A test displays some cubes, which also activates the tool,
 * queues answers for the dialogs to come, and then releases a button at a cube or ground position.
 * The dialog helpers either record what a dialog offers or fill it in, and can be chained inside
 * one answer. A new point lives only in the editor until savePoint puts it into the network, so
 * the tests look at the labels before saving and at the network after it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "Application.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"
#include "SerialNumberList.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The point editor, active, over viewports of a, b, c and d (taken 30 s
   * in, overlapping the others, with no measure), with far (300 s in, far
   * east) in the list too. P1 lies on a, b and c, P2 on a and b.
   */
  class PteditMouseTest : public PteditWindow {
    protected:
      PteditMouseTest() {
        makeCubes();
        // Appended behind a, b and c, so files[3] is d and files[4] is far throughout. The cube
        // list has to be written again to include them.
        files << framerCube("d.cub", 30, &serialD) << framerCube("far.cub", 300, &serialFar);
        cubeList = writeList("cubes.lis", files);
        ControlNet net;
        addTwoPoints(net);
        netFile = writeNet(net, "mouse.net");
        openFiles(cubeList, netFile);
        window->resize(1000, 800);
        window->show();
      }

      //! Shows the files in viewports, whole at scale 1, and makes the tool the active one.
      void display(const QStringList &shownFiles) {
        for (const QString &file : shownFiles) window->workspace()->addCubeViewport(file);
        QCoreApplication::processEvents();
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          vp->parentWidget()->parentWidget()->resize(200, 200);
          vp->setScale(1.0, 32.0, 32.0);
        }
        tool->activate(true);
      }

      // Compares full file names and returns null for a cube that is not displayed.
      MdiCubeViewport *viewportOf(const QString &file) const {
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          if (vp->cube()->fileName() == file) return vp;
        }
        return nullptr;
      }

      //! A release of that button value at the viewport pixel of a cube position.
      void release(const QString &file, double sample, double line, int button) {
        MdiCubeViewport *vp = viewportOf(file);
        // On failure this leaves only release; the calling test carries on.
        ASSERT_NE(vp, nullptr);
        tool->setCubeViewport(vp);
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        // Emits the viewport's signal directly, without a mouse event. The button is a plain int
        // so that a caller can mix modifier bits into it.
        emit vp->mouseButtonRelease(QPoint(x, y), Qt::MouseButton(button));
      }

      //! A release at the viewport pixel of a ground position on that cube.
      void releaseAt(const QString &file, double lat, double lon, int button) {
        const QPointF p = imagePosition(file, lat, lon);
        release(file, p.x(), p.y(), button);
      }

      //! The ground position a click nearest that one gives: the click lands on a whole viewport
      //! pixel.
      QPointF clickedGround(const QString &file, double lat, double lon) const {
        // Goes from ground to image to whole viewport pixel and back. The rounding shifts the
        // position slightly, too much for comparisons to 1e-6, so expected values must start from
        // this result and not from the requested latitude and longitude. It uses its own cube and
        // ground map, apart from the tool's. The returned x is the latitude and y the longitude.
        // The file must be on display.
        const QPointF p = imagePosition(file, lat, lon);
        MdiCubeViewport *vp = viewportOf(file);
        int x = 0, y = 0;
        vp->cubeToViewport(p.x(), p.y(), x, y);
        double sample = 0, line = 0;
        vp->viewportToCube(x, y, sample, line);
        Cube cube;
        cube.open(file, "r");
        UniversalGroundMap groundMap(cube);
        EXPECT_TRUE(groundMap.SetImage(sample, line));
        return QPointF(groundMap.UniversalLatitude(), groundMap.UniversalLongitude());
      }

      //! Queues OK on the point dialog with the id typed and the rows of those files selected.
      static ModalAnswerer::Preparation fill(const QString &id, const QStringList &selected) {
        return [id, selected](QDialog *dialog) {
          // The new measure dialog asks for no id.
          if (QLineEdit *idEdit = dialog->findChild<QLineEdit *>()) idEdit->setText(id);
          QListWidget *list = dialog->findChild<QListWidget *>();
          // The dialog opens with the images that see the point already selected. Without
          // clearing, those would stay chosen beside the wanted ones.
          list->clearSelection();
          for (int i = 0; i < list->count(); i++) {
            if (selected.contains(list->item(i)->text())) list->item(i)->setSelected(true);
          }
        };
      }

      //! The files a point dialog offered, and which of them were chosen for it.
      static ModalAnswerer::Preparation look(QStringList *offered, QStringList *chosen,
                                             QString *proposed = nullptr) {
        // Copies the pointers, so the lists they point to must live until the dialog is answered.
        // Files are appended, so a list used twice has to be cleared in between, while the
        // proposed id is overwritten.
        return [=](QDialog *dialog) {
          QListWidget *list = dialog->findChild<QListWidget *>();
          for (int i = 0; i < list->count(); i++) {
            *offered << list->item(i)->text();
            if (list->item(i)->isSelected()) *chosen << list->item(i)->text();
          }
          if (proposed && dialog->findChild<QLineEdit *>()) {
            *proposed = dialog->findChild<QLineEdit *>()->text();
          }
        };
      }

      // The network's path is kept because one test reads the same file into a network of its own.
      QString serialD, serialFar, netFile;
  };
}


TEST_F(PteditMouseTest, TheButtonValueDecidesAndAnyModifierMakesItNoClick) {
  display({files[0], files[1]});
  const QPointF p2 = imagePosition(files[0], 34.3, 237.3);
  struct Case {
    const char *name;
    int button;
    QString boxTitle;
  };
  // Modifiers are carried in the button value: left with Shift is 0x00000001 | 0x02000000 =
  // 0x02000001, which equals none of the plain buttons and so must do nothing.
  const Case cases[] = {
      {"left", Qt::LeftButton, ""},
      {"middle", Qt::MiddleButton, "Delete ControlPoint"},
      {"right", Qt::RightButton, "Create New ControlPoint"},
      {"left with Shift", int(Qt::LeftButton) | int(Qt::ShiftModifier), ""},
      {"right with Control", int(Qt::RightButton) | int(Qt::ControlModifier), ""},
  };
  // Each case runs twice: once with the combined value sent straight to the signal, once as a
  // mouse event with button and modifiers apart, which the viewport has to put together itself.
  for (bool synthesised : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (synthesised ? ", event" : ", slot"));
      // Starts from P1 each time, so that a label reading P2 can only come from the click.
      tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
      ModalAnswerer answerer("ptedit-buttons");
      // Queued even where no box is expected: an unexpected one is then cancelled instead of
      // blocking, and shows up in the titles.
      answerer.answer("Cancel");
      if (synthesised) {
        MdiCubeViewport *vp = viewportOf(files[0]);
        tool->setCubeViewport(vp);
        int x = 0, y = 0;
        vp->cubeToViewport(p2.x(), p2.y(), x, y);
        // Takes the modifier bits back out: 0x02000001 gives the left button here and Shift in the
        // second argument below.
        const int plain = c.button & ~int(Qt::KeyboardModifierMask);
        QTest::mouseRelease(vp->viewport(), Qt::MouseButton(plain),
                            Qt::KeyboardModifiers(c.button & int(Qt::KeyboardModifierMask)),
                            QPoint(x, y));
      }
      else {
        release(files[0], p2.x(), p2.y(), c.button);
      }
      QStringList titles;
      for (const auto &seen : answerer.seen()) titles << seen.title;
      EXPECT_EQ(titles, c.boxTitle.isEmpty() ? QStringList() : QStringList({c.boxTitle}));
      // Only the left button picks the nearest point, P2.
      EXPECT_EQ(labelText("Point ID:  "),
                QString("Point ID:  ") + (QString(c.name) == "left" ? "P2"
                                          : QString(c.name) == "middle" ? "P2"
                                                                        : "P1"));
    }
  }
}


TEST_F(PteditMouseTest, ClicksWithoutPointsOrOffTheListOrOffThePlanetAreRefused) {
  // Not added to files, so it can be displayed but has no entry in the cube list.
  const QString stranger = framerCube("stranger.cub", 40);
  display({files[0], files[3], stranger});
  struct Case {
    const char *name;
    QString file;
    double sample;
    double line;
    int button;
    QString title;
    QString text;
  };
  // Image d is in the list but carries no measure, so there is nothing near the click to edit or
  // delete. Sample 3032 lies 3000 samples beyond the middle of a, where the line of sight misses
  // the planet.
  const Case cases[] = {
      {"not in the list", stranger, 32, 32, Qt::LeftButton, "Error",
       "Cannot get serial number for " + stranger + ".  Is file contained in the cube list?\n"},
      {"left on an image without measures", files[3], 32, 32, Qt::LeftButton, "Warning",
       "No points exist for editing. Create points using the right mouse button."},
      {"middle on an image without measures", files[3], 32, 32, Qt::MiddleButton, "Error",
       "Cannot find point on this image for deleting."},
      {"right off the planet", files[0], 3032, 32, Qt::RightButton, "Error",
       "Invalid latitude or longitude at this point. "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ModalAnswerer answerer("ptedit-refused-click");
    answerer.answer("OK");
    release(c.file, c.sample, c.line, c.button);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, c.title);
    // Compares only the beginning, leaving room for further detail after the message.
    EXPECT_TRUE(answerer.seen()[0].text.startsWith(c.text)) << answerer.seen()[0].text.toStdString();
  }

  // An empty network: two spacings of the same advice.
  openFiles(cubeList, "");
  ModalAnswerer answerer("ptedit-no-points");
  answerer.answer("OK").answer("OK");
  // With no points at all the tool answers differently from an image that merely has none, and the
  // delete click gets its own text.
  release(files[0], 32, 32, Qt::LeftButton);
  release(files[0], 32, 32, Qt::MiddleButton);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].text,
            "No points exist for editing.  Create points using the right mouse button.");
  EXPECT_EQ(answerer.seen()[1].text,
            "No points exist for deleting.  Create points using the right mouse button.");
}


TEST_F(PteditMouseTest, ARightClickCreatesAFreePointOnTheChosenImages) {
  display({files[0], files[1], files[3]});
  QStringList offered, chosen;
  QString proposed;
  ModalAnswerer answerer("ptedit-create");
  // Recording has to come before filling, because fill replaces the selection that look is meant
  // to see.
  answerer.answer("OK", [&](QDialog *dialog) {
    look(&offered, &chosen, &proposed)(dialog);
    fill("NEW", {files[1], files[3]})(dialog);
  });
  QSignalSpy refreshed(tool, &PteditTool::refreshNavList);
  releaseAt(files[3], 34.0, 238.0, Qt::RightButton);

  // The images that see the position come first, chosen, in list order; far does not.
  EXPECT_EQ(offered.mid(0, 4), QStringList({files[0], files[1], files[2], files[3]}));
  EXPECT_EQ(chosen, QStringList({files[0], files[1], files[2], files[3]}));
  EXPECT_EQ(offered.last(), files[4]);
  EXPECT_EQ(proposed, "");
  EXPECT_EQ(refreshed.count(), 1);
  // Marks the new point as not yet saved.
  EXPECT_TRUE(savePointIsRed());
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  NEW");
  // The clicked image is on the left, being among the chosen ones.
  EXPECT_EQ(entries(combo(true)), QStringList({"b.cub", "d.cub"}));
  EXPECT_EQ(combo(true)->currentText(), "d.cub");
  // Not in the network until saved; a priori positions set, Manual, the user's.
  EXPECT_FALSE(tool->controlNet()->ContainsPoint("NEW"));
  // Copies the edit point into the network; the point can be fetched from there only after this.
  invoke("savePoint");
  ControlPoint *created = tool->controlNet()->GetPoint("NEW");
  EXPECT_EQ(created->GetType(), ControlPoint::Free);
  EXPECT_EQ(created->GetChooserName(), Application::UserName());
  for (int i = 0; i < created->GetNumMeasures(); i++) {
    const ControlMeasure *m = (*created)[i];
    EXPECT_EQ(m->GetType(), ControlMeasure::Manual);
    EXPECT_EQ(m->GetChooserName(), Application::UserName());
    EXPECT_EQ(m->GetAprioriSample(), m->GetSample());
    EXPECT_EQ(m->GetAprioriLine(), m->GetLine());
    EXPECT_NE(m->Camera(), nullptr);
  }
  // Expected position on b: the ground position of the pixel really hit on d, projected into b.
  // Starting from 34.0, 238.0 itself would miss by more than the tolerance.
  const QPointF clicked = clickedGround(files[3], 34.0, 238.0);
  const QPointF onB = imagePosition(files[1], clicked.x(), clicked.y());
  EXPECT_NEAR(created->GetMeasure(serial[1])->GetSample(), onB.x(), 1e-6);
  EXPECT_NEAR(created->GetMeasure(serial[1])->GetLine(), onB.y(), 1e-6);

  // The next dialog proposes the id taken last; the clicked image not chosen: the first on the left.
  offered.clear();
  chosen.clear();
  answerer.answer("OK", [&](QDialog *dialog) {
    look(&offered, &chosen, &proposed)(dialog);
    fill("NEWER", {files[0], files[1]})(dialog);
  });
  releaseAt(files[3], 34.0, 238.0, Qt::RightButton);
  EXPECT_EQ(proposed, "NEW");
  // The clicked image d was not among the chosen a and b, so the left side falls back to a, the
  // first of them.
  EXPECT_EQ(combo(true)->currentText(), "a.cub");
}


TEST_F(PteditMouseTest, ATakenIdIsAskedForAgainAndCancelCreatesNothing) {
  display({files[0]});
  QString proposedAgain;
  ModalAnswerer answerer("ptedit-duplicate-id");
  // The new-point dialog refuses a taken id itself; the fixed-point one leaves it to the tool.
  answerer.answer("OK", fill("P1x", {files[0]}));
  releaseAt(files[0], 34.1, 237.6, Qt::RightButton);
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  P1x");

  openGround(mapOfMars("base.cub", 31, 37, 234, 241, false));
  QStringList offered, chosen;
  // Three answers for one click, in order: P1 typed into the dialog, OK on the box saying it is
  // taken, then Cancel on the dialog that comes back.
  answerer.answer("OK", fill("P1", {files[0]}));
  answerer.answer("OK");
  answerer.answer("Cancel", [&](QDialog *dialog) {
    proposedAgain = dialog->findChild<QLineEdit *>()->text();
  });
  releaseAt(folder.filePath("base.cub"), 34.1, 237.6, Qt::RightButton);
  QStringList titles;
  for (const auto &seen : answerer.seen()) titles << seen.title;
  // Skips the free-point dialog of the first click. Entry 2 of the full list is then the box about
  // the taken id.
  EXPECT_EQ(titles.mid(1), QStringList({"Create Fixed or Constrained ControlPoint", "New Point Id",
                                        "Create Fixed or Constrained ControlPoint"}));
  EXPECT_EQ(answerer.seen()[2].text,
            "A ControlPoint with Point Id = [P1] already exists.  Re-enter Point Id for this "
            "ControlPoint.");
  // The fixed-point path proposes the id of the last free point, and keeps it.
  EXPECT_EQ(proposedAgain, "P1x");
  // The cancelled creation must leave the earlier P1x as the edit point.
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  P1x");
}


TEST_F(PteditMouseTest, AcceptingNoFileOrOnlyTheGroundSourceCreatesNoPoint) {
  display({files[0]});
  openGround(mapOfMars("base.cub", 31, 37, 234, 241, false));
  const QString base = folder.filePath("base.cub");
  struct Case {
    const char *name;
    QStringList selected;
  };
  // Neither selection holds an image that could carry a measure, so after the dialog comes a
  // warning and the editor window never opens.
  for (const Case &c : {Case{"none", {}}, Case{"the ground source", {base}}}) {
    SCOPED_TRACE(c.name);
    ModalAnswerer answerer("ptedit-no-file");
    answerer.answer("OK", fill("LONE", c.selected));
    answerer.answer("OK");
    releaseAt(files[0], 34.1, 237.6, Qt::RightButton);
    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_EQ(answerer.seen()[1].title, "Warning");
    EXPECT_EQ(answerer.seen()[1].text, "No cube was selected, so no point was created.");
    EXPECT_TRUE(toolWindow()->isHidden());
  }
}


TEST_F(PteditMouseTest, AnImageThatDoesNotSeeThePointGetsNoMeasureAndIsNamed) {
  display({files[0]});
  ModalAnswerer answerer("ptedit-left-out");
  // Selects far by hand although it cannot see the position. The point is still created, with a
  // measure on a alone, and the warning ends with far's file name.
  answerer.answer("OK", fill("SOME", {files[0], files[4]}));
  answerer.answer("OK");
  releaseAt(files[0], 34.1, 237.6, Qt::RightButton);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Warning");
  EXPECT_TRUE(answerer.seen()[1].text.endsWith("\n" + files[4]));
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub"}));
}


TEST_F(PteditMouseTest, AFixedPointTakesItsRadiusFromTheDemOrTheFirstMeasure) {
  display({files[0]});
  const QString base = mapOfMars("base.cub", 31, 37, 234, 241, false);
  openGround(base);

  // No image sees the map's corner.
  ModalAnswerer answerer("ptedit-fixed");
  answerer.answer("OK");
  // Close to the corner of a map that spans latitudes 31 to 37 and longitudes 234 to 241. Without
  // an image there, the tool shows a box in place of the creation dialog.
  releaseAt(base, 31.2, 234.2, Qt::RightButton);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "No intersection");
  EXPECT_EQ(answerer.seen()[0].text, "Point does not intersect any images.");

  const QString dem = mapOfMars("dem.cub", 33, 35, 236, 238.5, true);
  struct Case {
    const char *name;
    QString radiusSource;
    double lat;
    double lon;
    bool fixed;
    bool warned;
  };
  // The order matters: an elevation model stays open once opened, so the case without one comes
  // first. The last position, longitude 238.9, is still on the base map but past the model's edge
  // at 238.5, hence the warning and the fallback radius.
  const Case cases[] = {
      {"first measure", "", 34.1, 237.6, false, false},
      {"elevation model", "dem", 34.125, 237.125, true, false},
      {"off the elevation model", "dem", 34.0, 238.9, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.radiusSource.isEmpty()) openDem(dem);
    ModalAnswerer boxes("ptedit-fixed");
    boxes.answer("OK", [&](QDialog *dialog) {
      fill(QString("G") + c.name, {files[0], files[1]})(dialog);
      // Picks the first radio button found in the dialog. Where it is not set, the point is
      // expected to become Constrained.
      if (c.fixed) dialog->findChild<QRadioButton *>()->setChecked(true);
    });
    if (c.warned) boxes.answer("OK");
    releaseAt(base, c.lat, c.lon, Qt::RightButton);
    EXPECT_EQ(boxes.seen().size(), c.warned ? 2u : 1u);
    if (c.warned) {
      EXPECT_EQ(boxes.seen()[1].text,
                "Could not read radius from DEM, will default to the local radius of the first "
                "measure in the control point.  This will be updated to the local radius of the "
                "chosen reference measure.");
    }
    invoke("savePoint");
    ControlPoint *created = tool->controlNet()->GetPoint(QString("G") + c.name);
    EXPECT_EQ(created->GetType(), c.fixed ? ControlPoint::Fixed : ControlPoint::Constrained);
    const SurfacePoint apriori = created->GetAprioriSurfacePoint();
    const QPointF clicked = clickedGround(base, c.lat, c.lon);
    EXPECT_NEAR(apriori.GetLatitude().degrees(), clicked.x(), 1e-6);
    EXPECT_NEAR(apriori.GetLongitude().degrees(), clicked.y(), 1e-6);
    if (QString(c.name) == "elevation model") {
      // The model's value at the clicked position, in metres, has to match to a millimetre.
      EXPECT_NEAR(apriori.GetLocalRadius().meters(), demValue(clicked.x(), clicked.y()), 1e-3);
    }
    else {
      // Works out the fallback independently: a holds the first measure, so its camera is pointed
      // at the clicked ground position and asked for the local radius there. SetGround must come
      // first, as the radius belongs to the position last set.
      Cube a;
      a.open(files[0], "r");
      a.camera()->SetGround(Latitude(clicked.x(), Angle::Degrees),
                            Longitude(clicked.y(), Angle::Degrees));
      EXPECT_NEAR(apriori.GetLocalRadius().meters(), a.camera()->LocalRadius().meters(), 1e-3);
    }
    // Ground point measures: no a priori position, the camera attached.
    const ControlMeasure *m = created->GetMeasure(serial[0]);
    EXPECT_EQ(m->GetAprioriSample(), Null);
    EXPECT_NE(m->Camera(), nullptr);
  }
  // The fixed-point path keeps the id the free-point dialogs propose.
  QString proposed;
  ModalAnswerer last;
  last.answer("Cancel", [&](QDialog *dialog) {
    proposed = dialog->findChild<QLineEdit *>()->text();
  });
  releaseAt(files[0], 34.1, 237.6, Qt::RightButton);
  // Three ground points were created by now, and still a free-point dialog starts with an empty
  // id.
  EXPECT_EQ(proposed, "");
}


TEST_F(PteditMouseTest, MeasuresAreAddedWhereThePointLiesOrWhereItsReferenceSeesIt) {
  display({files[0]});
  tool->modifyPoint(tool->controlNet()->GetPoint("P2"));
  QStringList offered, chosen;
  ModalAnswerer answerer("ptedit-add-measure");
  answerer.answer("OK", [&](QDialog *dialog) {
    look(&offered, &chosen)(dialog);
    // Image c sees the point and gets a measure; far does not and causes the warning that the
    // second queued answer closes. The id is empty because this dialog has no field for it.
    fill("", {files[2], files[4]})(dialog);
  });
  answerer.answer("OK");
  // The click returns only after both boxes have been answered, so the lists are filled when they
  // are checked.
  widget<QPushButton>("Add Measure(s) to Point")->click();
  // P2 has no surface point: its reference measure on a gives the place, which of the
  // images not in P2 only c sees.
  EXPECT_EQ(offered, QStringList({files[2], files[3], files[4]}));
  EXPECT_EQ(chosen, QStringList({files[2]}));
  EXPECT_EQ(answerer.seen()[1].title, "Warning");
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub", "b.cub", "c.cub"}));
  EXPECT_TRUE(savePointIsRed());
  invoke("savePoint");
  const ControlMeasure *added = tool->controlNet()->GetPoint("P2")->GetMeasure(serial[2]);
  const QPointF onC = imagePosition(files[2], 34.3, 237.3);
  // A looser tolerance than for clicked points: the place on c comes by way of the reference
  // measure on a, not straight from 34.3, 237.3.
  EXPECT_NEAR(added->GetSample(), onC.x(), 0.05);
  EXPECT_NEAR(added->GetLine(), onC.y(), 0.05);
  EXPECT_EQ(added->GetAprioriSample(), added->GetSample());
  // Unlike the measures of a newly created point, an added one has no camera attached, though its
  // a priori position is set.
  EXPECT_EQ(added->Camera(), nullptr);
}


TEST_F(PteditMouseTest, ImagesWithoutCamerasAfterAPartialOpenAreLeftOut) {
  // This cube's labels name a pointing file, no.bc, so that no camera can be made for it.
  framer.navigation().observationCube(
      "blind.cub", FramerFrame{64, 64, 16, 1, 1}.instrumentGroup("Mars", 40),
      framer.navigation().kernelsGroup({{"InstrumentPointing", folder.filePath("no.bc")}}), 64, 64);
  const QString partial = writeList("partial.lis", {files[0], files[1], folder.filePath("blind.cub")});
  // Images set only in part (a failed open keeps the network it had): the last has no camera.
  SerialNumberList partialList(partial);
  ControlNet partialNet(netFile);
  // Also part of the set-up: the call gets through a and b and throws at blind, leaving the
  // network with cameras for only the first two.
  EXPECT_THROW(partialNet.SetImages(partialList, nullptr), IException);
  *tool->serialNumberList() = partialList;
  // List and network are exchanged together so that they describe the same images; the tool's
  // former network goes to the local variable and ends with the test.
  tool->controlNet()->swap(partialNet);
  ModalAnswerer answerer("ptedit-partial");
  display({files[0]});

  QStringList offered, chosen;
  answerer.answer("OK", [&](QDialog *dialog) {
    look(&offered, &chosen)(dialog);
    // Selects blind on purpose, though the dialog did not, to show that it is passed over and
    // named in the final warning without stopping the point on a.
    fill("PART", {files[0], folder.filePath("blind.cub")})(dialog);
  });
  answerer.answer("OK");
  releaseAt(files[0], 34.1, 237.6, Qt::RightButton);
  EXPECT_EQ(chosen, QStringList({files[0], files[1]}));
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub"}));
  EXPECT_TRUE(answerer.seen().back().text.endsWith(folder.filePath("blind.cub")));
}


TEST_F(PteditMouseTest, ANewPointNotYetSavedOutlivesAPointDeletedElsewhere) {
  display({files[0], files[1]});
  ModalAnswerer answerer("ptedit-create-kept");
  answerer.answer("OK", fill("NEW", {files[0], files[1]}));
  releaseAt(files[0], 34.0, 238.0, Qt::RightButton);
  ASSERT_EQ(labelText("Point ID:  "), "Point ID:  NEW");

  // The navigator deleted another point: the new one is still being edited, and is saved.
  tool->controlNet()->DeletePoint("P2");
  // A refresh ends the editing of a point that is gone from the network. NEW is not in the network
  // either, but was never saved to it, so it must be kept.
  tool->refresh();
  EXPECT_TRUE(toolWindow()->isVisible());
  invoke("savePoint");
  EXPECT_TRUE(tool->controlNet()->ContainsPoint("NEW"));

  // Once saved it is a network point: deleted there, its editing ends.
  tool->controlNet()->DeletePoint("NEW");
  tool->refresh();
  EXPECT_TRUE(toolWindow()->isHidden());
}
