#ifndef ProjectFixtures_h
#define ProjectFixtures_h

#include <QDir>
#include <QString>
#include <QStringList>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include "Control.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "Directory.h"
#include "FileName.h"
#include "FootprintText.h"
#include "Image.h"
#include "ImageList.h"
#include "LineManager.h"
#include "Project.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"
#include "WorkOrder.h"

namespace Tavi {
  namespace Testing {
    /**
     * Points TMPDIR (and so every temporary project) at a private, empty
     * folder while it lives; the folder is removed afterwards.
     */
    class PrivateTemp {
      public:
        PrivateTemp() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_folder.path().toUtf8()); }
        ~PrivateTemp() {
          if (m_previous.isNull()) {
            qunsetenv("TMPDIR");
          }
          else {
            qputenv("TMPDIR", m_previous);
          }
        }
        QString path() const { return m_folder.path(); }

      private:
        TemporaryFolder m_folder;
        QByteArray m_previous;
    };

    //! A small square footprint, in the coordinates of the footprint blob.
    const char SquareFootprint[] = "MULTIPOLYGON (((10 20, 11 20, 11 21, 10 21, 10 20)))";

    //! The camera statistics of the fixture cubes: name and average, one record Null.
    struct StatisticsRecord {
      const char *name;
      double average;
    };

    inline QList<StatisticsRecord> cameraStatistics() {
      return {{"AspectRatio", 1.5},      {"Resolution", 250.0},   {"EmissionAngle", 30.0},
              {"IncidenceAngle", 45.0},  {"LineResolution", Null}, {"LocalRadius", 3396000.0},
              {"NorthAzimuth", 270.0},   {"PhaseAngle", 60.0},    {"SampleResolution", 240.0},
              {"Unrelated", 7.0}};
    }

    /**
     * Writes an 8 x 8 cube of real pixels, optionally with a camera
     * statistics table and a stored footprint, and returns its path.
     */
    inline QString writeImageCube(const QString &path, bool withStatistics, bool withFootprint) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      Cube cube;
      cube.setDimensions(8, 8, 1);
      cube.create(path);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = line.Line(i) * 10 + i;
        }
        cube.write(line);
      }
      if (withStatistics) {
        TableRecord record;
        record += TableField("Name", TableField::Text, 20);
        record += TableField("Average", TableField::Double);
        Table table("CameraStatistics", record);
        for (const StatisticsRecord &statistic : cameraStatistics()) {
          record["Name"] = statistic.name;
          record["Average"] = statistic.average;
          table += record;
        }
        cube.write(table);
      }
      cube.close();
      if (withFootprint) {
        storeFootprint(path, SquareFootprint);
      }
      return path;
    }

    /**
     * Writes an external label at labelPath whose DN data are the cube at
     * dnPath; with a DN file in the label's folder the label names it by its
     * bare name, as a project's copies do.
     */
    inline QString writeExternalLabel(const QString &labelPath, const QString &dnPath) {
      Cube source(dnPath, "r");
      std::unique_ptr<Cube> label(source.copy(FileName(labelPath), CubeAttributeOutput(FileName("+External"))));
      if (QFileInfo(labelPath).absolutePath() == QFileInfo(dnPath).absolutePath()) {
        label->relocateDnData(FileName(QFileInfo(dnPath).fileName()));
      }
      label->close();
      return labelPath;
    }

    //! Writes a network of two points with two measures each, binary or as PVL text.
    inline QString writeNetwork(const QString &path, bool pvl = false, const QString &id = "Twin") {
      QDir().mkpath(QFileInfo(path).absolutePath());
      ControlNet net;
      net.SetNetworkId(id);
      net.SetTarget("Mars");
      for (const char *pointId : {"P01", "P02"}) {
        ControlPoint *point = new ControlPoint(pointId);
        for (const char *serial : {"Left", "Right"}) {
          ControlMeasure *measure = new ControlMeasure;
          measure->SetCubeSerialNumber(serial);
          measure->SetCoordinate(10, 20);
          point->Add(measure);
        }
        net.AddPoint(point);
      }
      net.Write(path, pvl);
      return path;
    }

    //! Waits until every work order of the project's history has settled; false after 10 s.
    inline bool settleHistory(Project *project) {
      return QTest::qWaitFor([&] {
        for (WorkOrder *workOrder : project->workOrderHistory()) {
          if (workOrder && !workOrder->isInStableState()) return false;
        }
        return true;
      }, 10000);
    }

    //! Two images (cubes with statistics, footprints as asked) in import1 and one network in controlNetworks1.
    inline void fill(Project *project, bool withFootprints = true) {
      const QString images = project->imageDataRoot() + "/import1";
      ImageList batch;
      for (const char *name : {"a", "b"}) {
        writeImageCube(images + "/" + name + ".cub", true, withFootprints);
        batch.append(new Image(writeExternalLabel(images + "/" + name + ".ecub",
                                                  images + "/" + name + ".cub")));
      }
      project->addImages(batch);
      project->addControl(new Control(writeNetwork(project->cnetRoot() + "/controlNetworks1/a.net")));
    }

    //! Saves at root a project filled as fill() fills it, with those warnings, from a window then gone.
    inline void saveFilledProject(const QString &root, const QStringList &warnings = {}) {
      Directory first;
      fill(first.project());
      for (const QString &warning : warnings) first.project()->warn(warning);
      first.project()->save(FileName(root), true);
    }

    //! Removes the temporary folder an opened project leaves; this process makes the next one there.
    inline void removeOwnTemporaryFolders() {
      for (const QString &entry : QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.endsWith("_" + QString::number(QCoreApplication::applicationPid()))) {
          QDir(QDir::tempPath() + "/" + entry).removeRecursively();
        }
      }
    }
  }
}

#endif
