#ifndef PteditTesting_h
#define PteditTesting_h

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include "Camera.h"
#include "ChipCubes.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "ElevationCube.h"
#include "FileName.h"
#include "FramerCube.h"
#include "GuiServiceRecorder.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "MeasuringCubes.h"
#include "NetworkParts.h"
#include "PteditFileTool.h"
#include "PteditJoins.h"
#include "PteditNavTool.h"
#include "PteditTool.h"
#include "SpotTexture.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace Tavi {
  namespace Testing {
    /**
     * The point editor as the editor program puts it together, in a viewer
     * window: the point editor tool and its file tool, joined as the program
     * joins them. Cubes are FRAMER images of Mars made in a temporary
     * folder: images taken ten seconds apart overlap by most of their 64 x 64
     * pixels; each is textured so that the viewports and chips show it.
     */
    class PteditWindow : public ::testing::Test {
      protected:
        static void SetUpTestSuite() {
          installMeasuringPlugins();
        }

        //! With the navigator too when asked, made as the editor's workspace makes it.
        explicit PteditWindow(bool withNavigator = false)
            : window(new ViewportMainWindow("ptedit")), framer(folder.path()) {
          tool = new PteditTool(window.get());
          list.append(tool);
          tool->addTo(window.get());
          fileTool = new PteditFileTool(tool, window.get());
          list.append(fileTool);
          fileTool->addTo(window.get());
          if (withNavigator) navTool = new PteditNavTool(tool, window.get());
          PteditJoins::join(tool, fileTool, navTool);
        }

        ~PteditWindow() override {
          // Closing a viewport under a read of its data thread is not this tool's to test.
          EXPECT_TRUE(settle([this] { return loaded(); }));
          window.reset();
        }

        //! A textured FRAMER image taken offset seconds after the mission's image time.
        QString framerCube(const QString &name, double offset, QString *serial = nullptr) {
          QString composed;
          const QString path = framer.timedStoredCube(name, FramerFrame{64, 64, 16, 1, 1},
                                                      offset, &composed);
          fillCube(path, [](int s, int l) { return spotTexture((s - 32) / 4.0, (l - 32) / 4.0); });
          if (serial) *serial = composed;
          return path;
        }

        //! The three images a, b and c, 0, 10 and 20 seconds in, and their list file.
        void makeCubes() {
          for (int i = 0; i < 3; i++) {
            files << framerCube(QString("%1.cub").arg(QChar('a' + i)), 10.0 * i, &serial[i]);
          }
          cubeList = writeList("cubes.lis", files);
        }

        QString writeList(const QString &name, const QStringList &names) {
          const QString path = folder.filePath(name);
          QFile file(path);
          file.open(QIODevice::WriteOnly | QIODevice::Text);
          QTextStream out(&file);
          for (const QString &n : names) out << n << "\n";
          return path;
        }

        //! The image position of a ground position on a cube, through its camera or map.
        static QPointF imagePosition(const QString &cubeFile, double lat, double lon) {
          Cube cube;
          cube.open(cubeFile, "r");
          UniversalGroundMap groundMap(cube);
          EXPECT_TRUE(groundMap.SetUniversalGround(lat, lon)) << cubeFile.toStdString();
          return QPointF(groundMap.Sample(), groundMap.Line());
        }

        //! Opens a ground source through the tool's chooser.
        void openGround(const QString &file) {
          GuiServiceRecorder recorder;
          recorder.choose(file);
          invoke("openGround");
        }

        //! Opens a radius source through the tool's chooser.
        void openDem(const QString &file) {
          GuiServiceRecorder recorder;
          recorder.choose(file);
          invoke("openDem");
        }

        //! A measure of cube i (of a, b and c) at the ground position.
        ControlMeasure *groundMeasure(int i, double lat, double lon) {
          const QPointF p = imagePosition(files[i], lat, lon);
          return newMeasure(serial[i], p.x(), p.y());
        }

        //! Makes the network one of Mars with P1 on a, b and c and P2 on a and b.
        void addTwoPoints(ControlNet &net) {
          net.SetTarget("Mars");
          net.AddPoint(newPoint("P1", ControlPoint::Free,
                                {groundMeasure(0, 34.0, 237.8), groundMeasure(1, 34.0, 237.8),
                                 groundMeasure(2, 34.0, 237.8)}));
          net.AddPoint(newPoint("P2", ControlPoint::Free,
                                {groundMeasure(0, 34.3, 237.3), groundMeasure(1, 34.3, 237.3)}));
        }

        //! The local radius, in metres, of the elevation models of the tests: linear in latitude
        //! and longitude.
        static double demValue(double lat, double lon) {
          return 3390000.0 + 400.0 * (lon - 236.0) + 40.0 * (35.0 - lat);
        }

        /**
         * A map of Mars at 4 pixels per degree over the range, its pixels the
         * test radius at their centres; with the statistics table an
         * elevation model, without it a plain projected cube. The pixel
         * centres hold whole metres, so the Real pixels store them exactly.
         */
        QString mapOfMars(const QString &name, double minLat, double maxLat, double minLon,
                          double maxLon, bool elevationModel) {
          ElevationCube map("Equirectangular", 4.0);
          map.range(minLat, maxLat, minLon, maxLon);
          if (elevationModel) map.statistics(3389.0, 3392.0);
          const QString path = map.write(folder.filePath(name), demValue);
          Cube cube;
          cube.open(path, "rw");
          cube.group("Mapping") += PvlKeyword("TargetName", "Mars");
          cube.close();
          return path;
        }

        //! A FRAMER image taken offset seconds in whose Kernels group names a shape model.
        QString framerWithShape(const QString &name, double offset, const QString &shapeModel) {
          const QString path = framerCube(name, offset);
          Cube cube;
          cube.open(path, "rw");
          cube.group("Kernels") += PvlKeyword("ShapeModel", shapeModel);
          cube.close();
          return path;
        }

        //! Writes the network in the default form or as PVL; returns its path.
        QString writeNet(ControlNet &net, const QString &name, bool pvl = false) {
          const QString path = folder.filePath(name);
          net.Write(path, pvl);
          return path;
        }

        //! Opens the list and the network (a new network for an empty name) with the file tool.
        void openFiles(const QString &listFile, const QString &netFile) {
          GuiServiceRecorder recorder;
          recorder.choose(listFile).choose(netFile);
          fileTool->open();
        }

        /**
         * Runs the event loop until the condition holds (false after 20 s),
         * waking at each event: the viewports load one line per round trip
         * to the data thread, so a pause between passes would add up.
         */
        static bool settle(const std::function<bool()> &condition) {
          QElapsedTimer clock;
          clock.start();
          QTimer tick;
          tick.start(20);
          while (!condition()) {
            if (clock.elapsed() > 20000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
          }
          return true;
        }

        bool loaded() const {
          if (!window) return true;
          for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
            for (ViewportBuffer *buffer :
                 {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(), vp->blueBuffer()}) {
              if (buffer && buffer->working()) return false;
            }
          }
          return true;
        }

        MainWindow *toolWindow() const {
          return window->findChild<MainWindow *>("PteditTool");
        }

        //! The tool window's widget of that class whose text or tool tip is key.
        template <typename W> W *widget(const QString &key, int index = 0) const {
          int seen = 0;
          for (W *w : toolWindow()->findChildren<W *>()) {
            if (w->toolTip() != key && w->property("text").toString() != key) continue;
            if (seen++ == index) return w;
          }
          return nullptr;
        }

        //! The tool window's label whose text starts so, the index-th of them.
        QLabel *labelStarting(const QString &start, int index = 0) const {
          int seen = 0;
          for (QLabel *label : toolWindow()->findChildren<QLabel *>()) {
            if (label->text().startsWith(start) && seen++ == index) return label;
          }
          return nullptr;
        }

        QString labelText(const QString &start, int index = 0) const {
          QLabel *label = labelStarting(start, index);
          return label ? label->text() : QString("(no label " + start + ")");
        }

        QComboBox *combo(bool left) const {
          return widget<QComboBox>(left ? "Choose left control measure"
                                        : "Choose right control measure. <strong>Shortcuts: "
                                          "PageUp/PageDown</strong>");
        }

        static QStringList entries(QComboBox *box) {
          QStringList texts;
          for (int i = 0; i < box->count(); i++) texts << box->itemText(i);
          return texts;
        }

        QCheckBox *checkBox(const QString &text, int index = 0) const {
          return widget<QCheckBox>(text, index);
        }

        bool savePointIsRed() const {
          return widget<QPushButton>("Save Point")->palette().color(QPalette::ButtonText) ==
                 QColor(Qt::red);
        }

        //! Runs a slot of the tool by name (private slots included).
        template <typename... Args> void invoke(const char *slot, Args... args) {
          ASSERT_TRUE(QMetaObject::invokeMethod(tool, slot, Qt::DirectConnection, args...))
              << slot;
        }

        TemporaryFolder folder;
        std::unique_ptr<ViewportMainWindow> window;
        FramerCube framer;
        PteditTool *tool;
        PteditFileTool *fileTool;
        PteditNavTool *navTool = nullptr;
        ToolList list;
        QStringList files;
        QString serial[3];
        QString cubeList;
    };
  }
}

#endif
