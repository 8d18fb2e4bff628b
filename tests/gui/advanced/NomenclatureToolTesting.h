#ifndef NomenclatureToolTesting_h
#define NomenclatureToolTesting_h

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FeatureNomenclatureTool.h"
#include "LoopbackHttpService.h"
#include "MappingLabels.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "NomenclatureReplies.h"
#include "UniversalGroundMap.h"
#include "Workspace.h"

namespace Tavi {
  namespace Testing {
    /**
     * A viewer window with the nomenclature tool on its pad and page, its
     * "&Options" menu entry, and the loopback service as the nomenclature
     * host. Each case starts from an empty settings file; every box is
     * answered from the answerer's queue or rejected and reported.
     */
    class NomenclatureWindow : public ToolWindowTest {
      protected:
        NomenclatureWindow() : ToolWindowTest(QSize(900, 640)) {
          installCameraPlugins();
          service.useAsService();
          setPreference("Nomenclature", "Website", "https://planets.example/nomenclature");
          clearSettings();
          tool = addTool(new FeatureNomenclatureTool(workspace));
          tool->addTo(&menu);
          page = tool->toolBarWidget();
          box = page->findChild<QCheckBox *>();
          combo = page->findChild<QComboBox *>();
          busy = page->findChild<QProgressBar *>("nomenclatureQueryProgress");
          for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (button->text() == "Center on Feature") center = button;
          }
          window->show();
        }

        void TearDown() override {
          EXPECT_TRUE(answerer.unanswered().isEmpty())
              << answerer.unanswered().join(", ").toStdString();
          // Viewports close only once their data has arrived.
          settle([this] {
            for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
              if (!loaded(vp)) return false;
            }
            return true;
          });
        }

        static void clearSettings() {
          QSettings settings(FeatureNomenclatureTool::settingsFileName(), QSettings::NativeFormat);
          settings.clear();
          settings.sync();
        }

        //! An equirectangular map of the body: 0.5 degrees a pixel, longitude 130 at its middle.
        QString mapCube(const QString &name, const QString &target, int samples = 240,
                        int lines = 120) {
          const QString path = writeCube(folder.filePath(name), samples, lines, 1, Real,
                                         [](int s, int l, int) { return (s + 2 * l) % 200; });
          PvlGroup mapping = triaxialMapping(
              "Equirectangular",
              {{"CenterLongitude", "130.0"},
               {"CenterLatitude", "0.0"},
               {"PixelResolution", "29640.0"},
               {"UpperLeftCornerX", QString::number(-samples / 2 * 29640.0, 'f', 1)},
               {"UpperLeftCornerY", QString::number(lines / 2 * 29640.0, 'f', 1)},
               {"MinimumLatitude", "-30.0"},
               {"MaximumLatitude", "30.0"},
               {"MinimumLongitude", "100.0"},
               {"MaximumLongitude", "160.0"}});
          if (!target.isEmpty()) mapping += PvlKeyword("TargetName", target);
          Cube cube;
          cube.open(path, "rw");
          cube.putGroup(mapping);
          cube.close();
          return path;
        }

        //! Opens the cube at the scale in a sub-window of the size and waits for its lines.
        MdiCubeViewport *open(const QString &path, double scale = 1.0, QSize size = QSize(300, 220)) {
          workspace->addCubeViewport(path);
          MdiCubeViewport *vp = workspace->cubeViewportList()->last();
          // The sub-window holds the viewport above its progress bar.
          vp->parentWidget()->parentWidget()->resize(size);
          QCoreApplication::processEvents();
          vp->setScale(scale, vp->cubeSamples() / 2.0 + 0.5, vp->cubeLines() / 2.0 + 0.5);
          EXPECT_TRUE(settle([vp] { return loaded(vp); }));
          return vp;
        }

        //! A feature of the reply centred on the cube position of the viewport.
        static ReplyFeature featureAtCube(MdiCubeViewport *vp, double sample, double line,
                                          const QString &name, double diameter = 10.0,
                                          const QString &target = "Mars") {
          return featureAtCube(vp->universalGroundMap(), sample, line, name, diameter, target);
        }

        //! The same, through the cube file's own ground map.
        static ReplyFeature featureAtCube(const QString &path, double sample, double line,
                                          const QString &name, double diameter = 10.0,
                                          const QString &target = "Mars") {
          Cube cube;
          cube.open(path, "r");
          UniversalGroundMap map(cube);
          return featureAtCube(&map, sample, line, name, diameter, target);
        }

        static ReplyFeature featureAtCube(UniversalGroundMap *map, double sample, double line,
                                          const QString &name, double diameter,
                                          const QString &target) {
          EXPECT_TRUE(map->SetImage(sample, line));
          ReplyFeature feature;
          feature.id = name;
          feature.name = feature.cleanName = name;
          feature.target = target;
          feature.diameter = QString::number(diameter);
          feature.centerLatitude = QString::number(map->UniversalLatitude(), 'g', 17);
          feature.centerLongitude = QString::number(map->UniversalLongitude(), 'g', 17);
          return feature;
        }

        //! A feature centred on the viewport pixel.
        static ReplyFeature featureAtPixel(MdiCubeViewport *vp, QPoint pixel, const QString &name,
                                           double diameter = 10.0) {
          double sample = 0, line = 0;
          vp->viewportToCube(pixel.x(), pixel.y(), sample, line);
          return featureAtCube(vp, sample, line, name, diameter);
        }

        //! Every search is answered with these features.
        void answerWith(const QList<ReplyFeature> &features) {
          service.respondWith([features](const LoopbackHttpService::Request &) {
            return LoopbackHttpService::Reply(200, searchResults(features));
          });
        }

        //! Activates the tool, which checks "Name Features", answering the disclaimer.
        void enable() {
          answerer.answer("OK");
          tool->activate(true);
          EXPECT_TRUE(box->isChecked());
        }

        //! No query is out. The page counts, not its ancestors: an inactive tool's page is off.
        bool idle() const {
          return box->isEnabledTo(page) && !busy->isVisibleTo(page);
        }

        //! Until no query is out.
        void waitIdle() {
          EXPECT_TRUE(QTest::qWaitFor([this] { return idle(); }, 20000));
        }

        QStringList comboTexts() const {
          QStringList texts;
          for (int i = 0; i < combo->count(); i++) texts << combo->itemText(i);
          return texts;
        }

        LoopbackHttpService service;
        ModalAnswerer answerer{"nomenclature-tool"};
        FeatureNomenclatureTool *tool;
        QMenu menu{"&Options"};
        QWidget *page;
        QCheckBox *box;
        QComboBox *combo;
        QProgressBar *busy;
        QPushButton *center = nullptr;
    };
  }
}

#endif
