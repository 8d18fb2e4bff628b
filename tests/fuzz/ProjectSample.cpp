/*
 * Builds a small project through the library's own classes, saves it as a folder, and reads back
 * the XML files of such a folder. The cubes and the control network are written straight into the
 * temporary project's data folders, then added to it, so the images exist on disk before an Image
 * is made from them. Two work orders follow, and saving waits until both have settled. The list of
 * expected paths and the map of files found use the same relative form, so a caller can compare
 * them.
 */
#include "ProjectSample.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include "Control.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Blob.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "Directory.h"
#include "FileName.h"
#include "IException.h"
#include "Image.h"
#include "ImageList.h"
#include "ImageListActionWorkOrder.h"
#include "LineManager.h"
#include "Project.h"
#include "RenameProjectWorkOrder.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "WorkOrder.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      //! The footprint blob of a cube, stored as WKT text.
      class FootprintBlob : public Blob {
        public:
          explicit FootprintBlob(const QByteArray &wkt) : Blob("Footprint", "Polygon"), m_wkt(wkt) {}

        protected:
          void WriteInit() override {
            // Freeing the old buffer first lets a repeated call replace it without a leak. The new
            // one holds just the text's bytes, with no terminating null, and p_nbytes is that
            // count.
            delete[] p_buffer;
            p_buffer = new char[size_t(m_wkt.size())];
            std::copy(m_wkt.constData(), m_wkt.constData() + m_wkt.size(), p_buffer);
            p_nbytes = int(m_wkt.size());
          }

        private:
          QByteArray m_wkt;
      };

      //! A 4 x 4 cube with camera statistics and an external label beside it; the label's path.
      QString writeImage(const QString &folder, const QString &name) {
        QDir().mkpath(folder);
        Cube cube;
        cube.setDimensions(4, 4, 1);
        cube.create(folder + "/" + name + ".cub");
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) line[i] = line.Line(i) * 4 + i;
          cube.write(line);
        }
        TableRecord record;
        // Twenty characters hold the longest name stored below, SampleResolution with 16.
        record += TableField("Name", TableField::Text, 20);
        record += TableField("Average", TableField::Double);
        Table table("CameraStatistics", record);
        const QList<QPair<QString, double>> statistics = {
            {"AspectRatio", 1.5},     {"Resolution", 250.0},  {"EmissionAngle", 30.0},
            {"IncidenceAngle", 45.0}, {"LocalRadius", 3.396e6}, {"NorthAzimuth", 270.0},
            {"PhaseAngle", 60.0},     {"SampleResolution", 240.0}};
        for (const QPair<QString, double> &statistic : statistics) {
          record["Name"] = statistic.first;
          record["Average"] = statistic.second;
          table += record;
        }
        cube.write(table);
        // The ring repeats its first corner at the end, as WKT requires of a closed polygon.
        FootprintBlob footprint("MULTIPOLYGON (((10 20, 11 20, 11 21, 10 21, 10 20)))");
        cube.write(footprint);
        const QString label = folder + "/" + name + ".ecub";
        std::unique_ptr<Cube> external(
            cube.copy(FileName(label), CubeAttributeOutput(FileName("+External"))));
        // The bare file name points the label at the cube beside it, without naming the temporary
        // project's folder.
        external->relocateDnData(FileName(name + ".cub"));
        external->close();
        cube.close();
        return label;
      }

      QString writeNetwork(const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ControlNet net;
        net.SetNetworkId("Sample");
        net.SetTarget("Mars");
        ControlPoint *point = new ControlPoint("P01");
        for (const char *serial : {"Left", "Right"}) {
          ControlMeasure *measure = new ControlMeasure;
          measure->SetCubeSerialNumber(serial);
          measure->SetCoordinate(2, 3);
          point->Add(measure);
        }
        net.AddPoint(point);
        net.Write(path);
        return path;
      }

      //! Runs the event loop until every work order of the history has settled.
      void settle(Project *project) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
          bool busy = false;
          // A null entry in the history counts as settled; one unsettled order is enough for
          // another pass.
          for (WorkOrder *workOrder : project->workOrderHistory()) {
            busy = busy || (workOrder && !workOrder->isInStableState());
          }
          if (!busy) return;
          // Tested after the busy check, so orders that settle during the last pass still count.
          // The limit is 30 seconds.
          if (clock.elapsed() > 30000) {
            throw IException(IException::ProgrammerError, "The sample's work orders never settled",
                             TAVI_FILEINFO);
          }
          // Events are handled for at most about 10 ms a pass, so the states and the clock are
          // looked at again soon.
          QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
      }
    }

    QStringList ProjectSample::xmlFiles() {
      // The order is part of the input format: the fuzz target takes the first byte modulo the
      // list's size, so 8 picks index 2, warnings.xml. Inserting or moving an entry changes what
      // existing inputs mean. The numbered folders must match those write() fills.
      return {"project.xml",
              "history.xml",
              "warnings.xml",
              "directory.xml",
              "images/import1/images.xml",
              "cnets/controlNetworks1/controlNetworks.xml"};
    }

    void ProjectSample::write(const QString &folder) {
      Directory directory;
      Project *project = directory.project();
      const QString images = project->imageDataRoot() + "/import1";
      ImageList batch;
      for (const char *name : {"a", "b"}) {
        batch.append(new Image(writeImage(images, name)));
      }
      project->addImages(batch);
      project->addControl(
          new Control(writeNetwork(project->cnetRoot() + "/controlNetworks1/a.net")));
      project->warn("A sample warning");
      project->addToProject(new RenameProjectWorkOrder("Sample", project));
      ImageListActionWorkOrder *toggle =
          new ImageListActionWorkOrder(ImageListActionWorkOrder::ToggleShowOutline, project);
      toggle->setData(project->images().first());
      project->addToProject(toggle);
      // Saving before the orders settle could store a history that is still changing.
      settle(project);
      directory.addImageFileListView();
      project->save(FileName(folder), true);
    }

    QMap<QString, QByteArray> ProjectSample::xmlContents(const QString &folder) {
      QMap<QString, QByteArray> contents;
      const QDir root(folder);
      QDirIterator files(folder, {"*.xml"}, QDir::Files, QDirIterator::Subdirectories);
      while (files.hasNext()) {
        QFile file(files.next());
        file.open(QFile::ReadOnly);
        // Keys relative to the root let two folders be compared, and QMap keeps them sorted,
        // whatever order the iterator finds the files in.
        contents.insert(root.relativeFilePath(file.fileName()), file.readAll());
      }
      return contents;
    }
  }
}
