#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>

#include "BoxesOfAChoice.h"
#include "ExpandedPath.h"
#include "FilesBelow.h"
#include "GuiScreenshot.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Ground sources over the images a, b and c: a map of Mars (31 to 37
   * north, 234 to 241 east), an elevation model of part of it (33 to 35
   * north, 236 to 238.5 east; its pixel centres at quarter degrees from
   * 236.125 and 34.875), FRAMER images taken 5 s in whose Kernels name the
   * elevation model, the ellipsoid ("Null"), or no shape at all, and a
   * damaged cube. The network: FIX (fixed, a priori at an elevation model
   * pixel centre, with sigmas), CON (constrained, between four pixel
   * centres), OFF (fixed, east of the elevation model) and FREE, each on a
   * and b.
   */
  class PteditGroundTest : public PteditWindow {
    protected:
      PteditGroundTest() {
        makeCubes();
        baseMap = mapOfMars("base.cub", 31, 37, 234, 241, false);
        dem = mapOfMars("dem.cub", 33, 35, 236, 238.5, true);
        cameraOnDem = framerWithShape("gdem.cub", 5, dem);
        cameraOnEllipsoid = framerWithShape("gell.cub", 5, "Null");
        cameraWithoutShape = framerCube("gnone.cub", 5);
        damaged = folder.filePath("damaged.cub");
        QFile junk(damaged);
        junk.open(QIODevice::WriteOnly);
        junk.write("Object = TaviCube\n  Object = Core\n");

        ControlNet net;
        net.SetTarget("Mars");
        ControlPoint *fix = groundPoint("FIX", ControlPoint::Fixed, 34.125, 237.125);
        SurfacePoint withSigmas = fix->GetAprioriSurfacePoint();
        withSigmas.SetRadii(Distance(3396190, Distance::Meters),
                            Distance(3396190, Distance::Meters),
                            Distance(3376200, Distance::Meters));
        withSigmas.SetSphericalSigmasDistance(Distance(10, Distance::Meters),
                                              Distance(20, Distance::Meters),
                                              Distance(30, Distance::Meters));
        fix->SetAprioriSurfacePoint(withSigmas);
        net.AddPoint(fix);
        net.AddPoint(groundPoint("CON", ControlPoint::Constrained, 34.0, 237.0));
        net.AddPoint(groundPoint("OFF", ControlPoint::Fixed, 34.0, 238.9));
        net.AddPoint(newPoint("FREE", ControlPoint::Free,
                              {groundMeasure(0, 34.2, 237.5), groundMeasure(1, 34.2, 237.5)}));
        window->show();
        openFiles(cubeList, writeNet(net, "ground.net"));
        QObject::connect(tool, &PteditTool::refreshNavList, [this] { refreshes++; });
      }

      ControlPoint *groundPoint(const QString &id, ControlPoint::PointType type, double lat,
                                double lon) {
        ControlPoint *point =
            newPoint(id, type, {groundMeasure(0, lat, lon), groundMeasure(1, lat, lon)});
        point->SetAprioriSurfacePoint(SurfacePoint(Latitude(lat, Angle::Degrees),
                                                   Longitude(lon, Angle::Degrees),
                                                   Distance(3390000, Distance::Meters)));
        return point;
      }

      void modify(const QString &id) {
        tool->modifyPoint(tool->controlNet()->GetPoint(id));
      }

      //! The viewport showing that file, or null.
      MdiCubeViewport *shown(const QString &file) const {
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          if (vp->cube() && vp->cube()->fileName() == file) return vp;
        }
        return nullptr;
      }

      //! Closes the viewport of that file as the user does, and lets it go.
      void closeViewport(const QString &file) {
        MdiCubeViewport *vp = shown(file);
        ASSERT_NE(vp, nullptr);
        QPointer<MdiCubeViewport> watched(vp);
        qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget())->close();
        // Outside a running loop only an explicit send deletes what closed.
        ASSERT_TRUE(settle([&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return watched.isNull();
        }));
      }

      //! Moves the edit point to its saved ground measure and saves it; the network's point.
      ControlPoint *saveGroundPosition(const QString &id) {
        invoke("updateGroundPosition");
        invoke("savePoint");
        return tool->controlNet()->GetPoint(id);
      }

      //! The local radius at the ground position on image a, through its camera.
      double localRadiusOnA(double lat, double lon) {
        Cube cube;
        cube.open(files[0], "r");
        cube.camera()->SetGround(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees));
        return cube.camera()->LocalRadius().meters();
      }

      QString baseMap, dem, cameraOnDem, cameraOnEllipsoid, cameraWithoutShape, damaged;
      int refreshes = 0;
  };
}


TEST_F(PteditGroundTest, EachKindOfSourceGivesItsSourcesAndLabels) {
  using SPS = ControlPoint::SurfacePointSource;
  using RS = ControlPoint::RadiusSource;
  struct Case {
    const char *name;
    QString file;
    QString radiusLabel;
    SPS::Source surfaceSource;
    RS::Source radiusSource;
    QString radiusFile;
  };
  // The radius DEM, once open, stays: the camera cube naming it comes last.
  const Case cases[] = {
      {"map", baseMap, "Radius Source File:  3396190.0, 3396190.0", SPS::Basemap, RS::None, ""},
      {"elevation model", dem, "Radius Source File:  dem.cub", SPS::Basemap, RS::None, ""},
      {"camera on the ellipsoid", cameraOnEllipsoid, "Radius Source File:  Ellipsoid",
       SPS::Reference, RS::None, ""},
      {"camera on the elevation model", cameraOnDem, "Radius Source File:  dem.cub",
       SPS::Reference, RS::DEM, dem},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int before = refreshes;
    openGround(c.file);
    EXPECT_EQ(labelText("Ground Source File:  "),
              "Ground Source File:  " + FileName(c.file).name());
    EXPECT_EQ(labelText("Radius Source File: "), c.radiusLabel);
    EXPECT_EQ(refreshes, before + 1);
    ASSERT_NE(shown(c.file), nullptr);
    EXPECT_TRUE(tool->serialNumberList()->hasSerialNumber(SerialNumber::Compose(c.file, true)));

    modify("FIX");
    EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub", FileName(c.file).name()}));
    EXPECT_EQ(combo(false)->currentIndex(), 2);
    ControlPoint *saved = saveGroundPosition("FIX");
    EXPECT_EQ(saved->GetAprioriSurfacePointSource(), c.surfaceSource);
    EXPECT_EQ(saved->GetAprioriSurfacePointSourceFile(), c.file);
    EXPECT_EQ(saved->GetAprioriRadiusSource(), c.radiusSource);
    EXPECT_EQ(saved->GetAprioriRadiusSourceFile(), c.radiusFile);
    // The ground measure is the editor's only.
    EXPECT_EQ(saved->GetNumMeasures(), 2);
    EXPECT_EQ(combo(false)->count(), 3);

    closeViewport(c.file);
    EXPECT_EQ(labelText("Ground Source File:  "), "Ground Source File:  ");
    EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub"}));
    EXPECT_EQ(labelText("Number of Measures:  "), "Number of Measures:  2");
    EXPECT_FALSE(tool->serialNumberList()->hasSerialNumber(SerialNumber::Compose(c.file, true)));
    EXPECT_EQ(tool->serialNumberList()->size(), 3);
    // The saved point made the network modified: its edits are given up.
    ModalAnswerer discard;
    discard.answer("No");
    openFiles(cubeList, folder.filePath("ground.net"));
  }
}


TEST_F(PteditGroundTest, TheRadiusComesFromTheElevationModelOrElseFromTheReference) {
  openGround(baseMap);
  openDem(dem);
  EXPECT_EQ(labelText("Radius Source File: "), "Radius Source File:  dem.cub");

  struct Case {
    const char *id;
    double lat;
    double lon;
    bool onDem;
  };
  for (const Case &c : {Case{"FIX", 34.125, 237.125, true}, Case{"CON", 34.0, 237.0, true},
                        Case{"OFF", 34.0, 238.9, false}}) {
    SCOPED_TRACE(c.id);
    modify(c.id);
    ModalAnswerer answerer("ptedit-radius");
    answerer.answer("OK");
    ControlPoint *saved = saveGroundPosition(c.id);
    const SurfacePoint apriori = saved->GetAprioriSurfacePoint();
    EXPECT_NEAR(apriori.GetLatitude().degrees(), c.lat, 1e-9);
    EXPECT_NEAR(apriori.GetLongitude().degrees(), c.lon, 1e-9);
    if (c.onDem) {
      EXPECT_TRUE(answerer.seen().empty());
      EXPECT_NEAR(apriori.GetLocalRadius().meters(), demValue(c.lat, c.lon), 1e-4);
      EXPECT_EQ(saved->GetAprioriRadiusSource(), ControlPoint::RadiusSource::DEM);
    }
    else {
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, "Warning");
      EXPECT_EQ(answerer.seen()[0].text, "Could not read radius from DEM, will default to local "
                                         "radius of reference measure.");
      EXPECT_NEAR(apriori.GetLocalRadius().meters(), localRadiusOnA(c.lat, c.lon), 1e-3);
      EXPECT_EQ(saved->GetAprioriRadiusSource(), ControlPoint::RadiusSource::None);
    }
    EXPECT_EQ(saved->GetAprioriRadiusSourceFile(), dem);
    EXPECT_EQ(saved->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::Basemap);
  }

  // The labels of the moved point; its sigmas stay as they were.
  modify("FIX");
  saveGroundPosition("FIX");
  EXPECT_EQ(labelText("Apriori Latitude:  "), "Apriori Latitude:  34.125");
  EXPECT_EQ(labelText("Apriori Longitude:  "), "Apriori Longitude:  237.125");
  EXPECT_EQ(labelText("Apriori Radius:  "), "Apriori Radius:  3390485.00 <meters>");
  EXPECT_EQ(labelText("Apriori Latitude Sigma:  "), "Apriori Latitude Sigma:  10 <meters>");
  EXPECT_EQ(labelText("Apriori Longitude Sigma:  "), "Apriori Longitude Sigma:  20 <meters>");
  EXPECT_EQ(labelText("Apriori Radius Sigma:  "), "Apriori Radius Sigma:  30 <meters>");
  EXPECT_EQ(labelText("Adjusted Latitude:  "), "Adjusted Latitude:  Null");
  EXPECT_EQ(labelText("Adjusted Radius:  "), "Adjusted Radius:  Null");

  invoke("showHideTemplateEditor");
  toolWindow()->resize(1500, 1000);
  settle([&] { return loaded(); });
  GuiScreenshot::save(toolWindow(), "ground-point");
  window->resize(1000, 700);
  window->workspace()->mdiArea()->tileSubWindows();
  settle([&] { return loaded(); });
  GuiScreenshot::save(window.get(), "ground-viewport");
}


TEST_F(PteditGroundTest, TheSameSourceIsShownOnceAndAListedImageIsRefused) {
  openGround(cameraOnEllipsoid);
  const int viewports = window->workspace()->cubeViewportList()->size();
  openGround(cameraOnEllipsoid);
  EXPECT_EQ(window->workspace()->cubeViewportList()->size(), viewports);
  EXPECT_EQ(tool->serialNumberList()->size(), 4);
  EXPECT_TRUE(window->workspace()->mdiArea()->activeSubWindow()->isAncestorOf(
      shown(cameraOnEllipsoid)));

  // An image of the list: refused, nothing changed.
  ModalAnswerer answerer("ptedit-ground-refused");
  answerer.answer("OK");
  openGround(files[0]);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Cannot set ground source");
  EXPECT_TRUE(answerer.seen()[0].text.startsWith(
      "A cube in the cube list has the same serial number as this ground file.  If this "
      "ground source is a level 1, un-projected cube, it is probably included in the cube "
      "list."));
  EXPECT_TRUE(answerer.seen()[0].text.endsWith(
      "\nBecause of duplicate serial numbers this cube cannot be used as a ground "
      "source.\n\nNOTE:  If this cube is the reference cube you can select points in the "
      "Navigator window, then select the Set Apriori button to use this cube to set the "
      "apriori latitude, longitude and radius."));
  EXPECT_EQ(labelText("Ground Source File:  "), "Ground Source File:  gell.cub");

  // A copy of the open source has its serial number: it replaces the source.
  const QString copy = folder.filePath("gcopy.cub");
  QFile::copy(cameraOnEllipsoid, copy);
  openGround(copy);
  EXPECT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(labelText("Ground Source File:  "), "Ground Source File:  gcopy.cub");
  EXPECT_EQ(tool->serialNumberList()->size(), 4);
  EXPECT_TRUE(settle([&] { return shown(cameraOnEllipsoid) == nullptr; }));
}


TEST_F(PteditGroundTest, SourcesThatCannotServeGiveTheirBoxesAndLeaveNoSource) {
  struct Case {
    const char *name;
    QString file;
    QString text;
  };
  const Case cases[] = {
      {"damaged", damaged, ""},
      {"no shape model", cameraWithoutShape,
       "Cannot create either Camera or Projections for the ground source file.  Check the "
       "validity of the  cube labels.  The cube must either be projected or  run through "
       "attachnav."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    modify("FIX");
    const int before = refreshes;
    ModalAnswerer answerer("ptedit-ground-error");
    answerer.answer("OK");
    openGround(c.file);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Error");
    if (!c.text.isEmpty()) {
      EXPECT_EQ(answerer.seen()[0].text, c.text);
    }
    EXPECT_EQ(refreshes, before + 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(labelText("Ground Source File: "), QString("Ground Source File: ") +
                                                     (QString(c.name) == "damaged" ? "" : " "));
    EXPECT_EQ(tool->serialNumberList()->size(), 3);
    EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub"}));
    EXPECT_TRUE(settle([&] { return shown(c.file) == nullptr; }));
  }
  // The editor goes on: a good source opens.
  openGround(baseMap);
  EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub", "base.cub"}));
}


TEST_F(PteditGroundTest, TheRadiusSourceNeedsAGroundSourceAndAnElevationModel) {
  ModalAnswerer answerer("ptedit-radius-source");
  answerer.answer("OK").answer("OK").answer("OK");
  openDem(dem);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "You must enter a ground source before opening a Dem.");

  openGround(baseMap);
  openDem(dem);
  openDem(baseMap);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  EXPECT_EQ(answerer.seen()[1].text, "base.cub is not a DEM.");
  openDem(damaged);
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_EQ(answerer.seen()[2].title, "Error");

  // No radius source is left: a ground measure's radius comes from the reference measure.
  modify("FIX");
  ControlPoint *saved = saveGroundPosition("FIX");
  EXPECT_EQ(answerer.seen().size(), 3u);
  EXPECT_NEAR(saved->GetAprioriSurfacePoint().GetLocalRadius().meters(),
              localRadiusOnA(34.125, 237.125), 1e-3);
}


TEST_F(PteditGroundTest, AFreePointGetsItsGroundMeasureWhenItBecomesConstrained) {
  modify("FREE");
  const int before = refreshes;
  openGround(baseMap);
  EXPECT_EQ(refreshes, before + 1);
  // A free point is not reloaded: its lists keep their two entries.
  EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub"}));
  combo(false)->setCurrentIndex(0);
  invoke("setPointType", Q_ARG(int, int(ControlPoint::Constrained)));
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub", "b.cub", "base.cub"}));
  EXPECT_EQ(combo(false)->currentText(), "base.cub");
  EXPECT_TRUE(savePointIsRed());
}


TEST_F(PteditGroundTest, APointOffTheGroundSourceGetsNoGroundMeasure) {
  openGround(dem);
  ModalAnswerer answerer("ptedit-off-ground");
  answerer.answer("OK");
  modify("OFF");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Warning");
  EXPECT_EQ(answerer.seen()[0].text,
            "This point does not exist on the ground source.\nLatitude = 34  Longitude = 238.9\n "
            "A ground measure will not be created.");
  EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub"}));
}


TEST_F(PteditGroundTest, AnOpenGroundSourceJoinsTheListOfANetworkOpenedLater) {
  openGround(baseMap);
  openFiles(cubeList, folder.filePath("ground.net"));
  EXPECT_EQ(tool->serialNumberList()->size(), 4);
  // A constrained point loads with its ground measure on the right.
  modify("CON");
  EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub", "base.cub"}));
  EXPECT_EQ(combo(false)->currentIndex(), 2);
}


TEST_F(PteditGroundTest, DeletingAllOfAPointsMeasuresDeletesItThoughItHasAGroundMeasure) {
  openGround(baseMap);
  QStringList rows;
  ModalAnswerer answerer("ptedit-delete-ground");
  answerer.answer("OK", [&rows](QDialog *dialog) {
    QListWidget *list = dialog->findChild<QListWidget *>();
    // The point's own measures, on a and b, are chosen.
    for (int i = 0; i < list->count(); i++) {
      rows << FileName(list->item(i)->text()).name();
      list->item(i)->setSelected(rows.last() != "base.cub");
    }
  });
  answerer.answer("Yes");
  tool->deletePoint(tool->controlNet()->GetPoint("CON"));
  // The ground measure is not offered: a and b are all the point's measures.
  EXPECT_EQ(rows, QStringList({"a.cub", "b.cub"}));
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Delete control point");
  EXPECT_FALSE(tool->controlNet()->ContainsPoint("CON"));
}


// Sources and templates are read and written by their file names, where
// everything from the first "+", folders included, is attributes and a "$"
// starts a variable: a ground source in "a+b/" was read from "a", a template
// saved there written to "a"; one in a folder named "$HOME" went to the home
// folder. Each chooser refuses such a path in a box that names it; the
// sources stay, and nothing is written.
TEST_F(PteditGroundTest, AChosenPathThatAPlusWouldCutIsRefusedAndTheSourcesStay) {
  openGround(baseMap);
  openDem(dem);
  folder.writeFile("a", "kept\n");
  QDir(folder.path()).mkdir("a+b");
  QFile::copy(dem, folder.filePath("a+b/dem.cub"));
  QFile::copy(dem, folder.filePath("a+b.cub"));
  const QString reg = folder.writeFile("a+b/reg.def", "Object = AutoRegistration\nEnd_Object\n");
  // Read from where the variable leads, without the refusal each would open.
  auto opened = [&](const QString &name, const QString &from) {
    return expandedPathHolding(folder.path(), name, from);
  };
  const int viewports = window->workspace()->cubeViewportList()->size();
  const QString cut = folder.filePath("a");
  auto plus = [&](const char *name) { return ExpandedPath{folder.filePath(name), cut}; };
  struct Case {
    const char *slot;
    ExpandedPath path;
  };
  const std::vector<Case> cases{
      {"openGround", plus("a+b/dem.cub")},
      {"openGround", plus("a+b.cub")},
      {"openGround", opened("$base/dem.cub", dem)},
      {"openDem", plus("a+b/dem.cub")},
      {"openDem", plus("a+b.cub")},
      {"openDem", opened("c$HOME.cub", dem)},
      {"openTemplateFile", plus("a+b/reg.def")},
      {"openTemplateFile", opened("$HOME/reg.def", reg)},
      {"saveTemplateFileAs", plus("a+b/new.def")},
      {"saveTemplateFileAs", plus("a+b.def")},
      {"saveTemplateFileAs", expandedPath(folder.path(), "$HOME/new.def")},
      {"saveTemplateFileAs", expandedPath(folder.path(), "c$HOME.def")},
  };
  const QMap<QString, QByteArray> before = filesBelow(folder.path());
  for (const Case &c : cases) {
    const QString &chosen = c.path.chosen;
    SCOPED_TRACE(std::string(c.slot) + " " + chosen.toStdString());
    const std::vector<ModalAnswerer::Seen> shown =
        boxesOfAChoice({chosen}, [&] { QMetaObject::invokeMethod(tool, c.slot); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(refusalOf(chosen, c.path.taken)))
        << shown[0].text.toStdString();
    EXPECT_EQ(before, filesBelow(folder.path()));
    EXPECT_EQ(viewports, window->workspace()->cubeViewportList()->size());
  }
}
