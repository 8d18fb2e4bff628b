#ifndef EditorNetworks_h
#define EditorNetworks_h

#include <memory>

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! The locale the editor's tests read numbers in ("10,000.000000").
    inline void useEnglishNumbers() {
      QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    inline ControlMeasure *editorMeasure(const QString &serial, double sample, double line) {
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(serial);
      measure->SetCoordinate(sample, line, ControlMeasure::Candidate);
      return measure;
    }

    /**
     * A network of points "P1", "P2", ... with one measure per listed serial
     * number each, at (10 i + j, 20 i + j) for point i and image j. A target
     * gives the points' surface points its radii (the base data area knows
     * "Mars"), without which sigmas in meters are refused. With a digit
     * count the numbers are padded with zeros ("P01"), so that the ids sort
     * as the points are numbered.
     */
    inline std::unique_ptr<ControlNet> editorNetwork(int points, const QStringList &serials,
                                                     const QString &target = QString(),
                                                     int digits = 0) {
      std::unique_ptr<ControlNet> network(new ControlNet);
      if (!target.isEmpty()) {
        network->SetTarget(target);
      }
      for (int i = 1; i <= points; i++) {
        ControlPoint *point = new ControlPoint(QString("P%1").arg(i, digits, 10, QChar('0')));
        for (int j = 0; j < serials.size(); j++) {
          point->Add(editorMeasure(serials[j], 10.0 * i + j, 20.0 * i + j));
        }
        network->AddPoint(point);
      }
      return network;
    }

    //! Two points of three measures, on images "S1", "S2" and "S3".
    inline std::unique_ptr<ControlNet> twoPointNetwork(const QString &target = QString()) {
      return editorNetwork(2, {"S1", "S2", "S3"}, target);
    }

    /**
     * One-pixel cubes whose FRAMER labels differ in their start time, so
     * that each composes a serial number of its own from the test mission's
     * table ("TESTSAT/FRAMER/<start time>").
     */
    class FramerLabelCubes {
      public:
        FramerLabelCubes() {
          setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
        }

        //! Writes the cube and returns its path.
        QString write(const QString &name, const QString &startTime) {
          const QString path = m_folder.filePath(name);
          Cube cube;
          cube.setDimensions(1, 1, 1);
          cube.create(path);
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("SpacecraftName", "TESTSAT");
          instrument += PvlKeyword("InstrumentId", "FRAMER");
          instrument += PvlKeyword("StartTime", startTime);
          cube.putGroup(instrument);
          cube.close();
          return path;
        }

        static QString serialOf(const QString &startTime) {
          return "TESTSAT/FRAMER/" + startTime;
        }

        //! A list file of these lines, written as they stand.
        QString list(const QString &name, const QStringList &lines) {
          return m_folder.writeFile(name, lines.join("\n").toUtf8());
        }

        const TemporaryFolder &folder() const { return m_folder; }

      private:
        TemporaryFolder m_folder;
    };
  }
}

#endif
