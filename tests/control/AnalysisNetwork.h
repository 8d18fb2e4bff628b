#ifndef AnalysisNetwork_h
#define AnalysisNetwork_h

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "../camera/CameraPlugins.h"
#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "FramerCube.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NetworkParts.h"
#include "PreferenceSetting.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    /**
     * A small network over three 64 x 64 FRAMER images A, B and C a second
     * apart (serial numbers TESTSAT/FRAMER/<start time>), with a fourth image
     * D that no measure lies in, and the lists "images.lis" (A, B, C) and
     * "withunused.lis" (A, B, C, D).
     *
     *   P01 Free         A(10,10) B(12,11)          adjusted ground point; residuals, shifts, fits
     *   P02 Constrained  A(50,10) B(52,12) C(20,20) point edit-locked, its C measure locked too
     *   P03 Fixed        A(30,42) C(22,20)          point ignored, its C measure ignored
     *   P04 Free         B(40,40) C(40,41)          B measure ignored, Manual
     *   P05 Free         B(5,60)  C(6,60)
     */
    class AnalysisNetwork : public ::testing::Test {
      protected:
        static constexpr int Size = 64;

        void SetUp() override {
          installCameraPlugins();
          setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
          const FramerFrame frame{Size, Size, 16, 1, 1};
          for (int i = 0; i < 4; i++) {
            PvlGroup instrument = FramerCube::instrumentGroup(frame);
            iTime start;
            start = FramerCube::ImageTime + i - FramerCube::ExposureMilliseconds / 2000.0;
            instrument.findKeyword("StartTime").setValue(start.UTC());
            m_serials << "TESTSAT/FRAMER/" + start.UTC();
            m_files << m_framer.navigation().observationCube(
                QString("image%1.cub").arg(QChar('A' + i)), instrument,
                m_framer.navigation().kernelsGroup(), frame.samples, frame.lines);
            CameraObservationCube::attachNavigation(
                m_files.last(), [](Cube &cube) { return CameraFactory::Create(cube); });
          }
          m_list = m_folder.writeFile("images.lis", m_files.mid(0, 3).join("\n").toUtf8());
          m_listWithUnused = m_folder.writeFile("withunused.lis", m_files.join("\n").toUtf8());
        }

        static ControlMeasure *measure(const QString &serial, double sample, double line) {
          return newMeasure(serial, sample, line);
        }

        static ControlPoint *point(const QString &id, ControlPoint::PointType type,
                                   const QList<ControlMeasure *> &measures) {
          return newPoint(id, type, measures);
        }

        QString serial(char image) const { return m_serials[image - 'A']; }

        void build(ControlNet &net) {
          net.SetTarget("Mars");
          ControlMeasure *a1 = measure(serial('A'), 10, 10);
          a1->SetAprioriSample(9);
          a1->SetAprioriLine(10);
          a1->SetResidual(3, -4);
          a1->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.8));
          a1->SetLogData(ControlMeasureLogData(ControlMeasureLogData::MinimumPixelZScore, -2.5));
          a1->SetLogData(ControlMeasureLogData(ControlMeasureLogData::MaximumPixelZScore, 4.0));
          ControlMeasure *b1 = measure(serial('B'), 12, 11);
          b1->SetAprioriSample(12);
          b1->SetAprioriLine(13);
          b1->SetResidual(0.6, 0.8);
          b1->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.95));
          ControlPoint *p1 = point("P01", ControlPoint::Free, {a1, b1});
          SurfacePoint ground;
          ground.SetSpherical(Latitude(10.0, Angle::Degrees), Longitude(20.0, Angle::Degrees),
                              Distance(3396190.0, Distance::Meters));
          p1->SetAdjustedSurfacePoint(ground);
          net.AddPoint(p1);

          ControlMeasure *c2 = measure(serial('C'), 20, 20);
          c2->SetEditLock(true);
          ControlPoint *p2 = point("P02", ControlPoint::Constrained,
                                   {measure(serial('A'), 50, 10), measure(serial('B'), 52, 12), c2});
          p2->SetEditLock(true);
          net.AddPoint(p2);

          ControlMeasure *c3 = measure(serial('C'), 22, 20);
          c3->SetIgnored(true);
          ControlPoint *p3 = point("P03", ControlPoint::Fixed, {measure(serial('A'), 30, 42), c3});
          p3->SetIgnored(true);
          net.AddPoint(p3);

          ControlMeasure *b4 = measure(serial('B'), 40, 40);
          b4->SetIgnored(true);
          b4->SetType(ControlMeasure::Manual);
          net.AddPoint(point("P04", ControlPoint::Free, {b4, measure(serial('C'), 40, 41)}));

          net.AddPoint(point("P05", ControlPoint::Free,
                             {measure(serial('B'), 5, 60), measure(serial('C'), 6, 60)}));
        }

        QString read(const QString &path) const {
          QFile file(path);
          if (!file.open(QIODevice::ReadOnly)) return "<missing>";
          return QString::fromUtf8(file.readAll());
        }

        TemporaryFolder m_folder;
        FramerCube m_framer{m_folder.path()};
        QStringList m_files;
        QStringList m_serials;
        QString m_list;
        QString m_listWithUnused;
    };
  }
}

#endif
