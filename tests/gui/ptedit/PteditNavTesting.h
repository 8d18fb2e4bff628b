#ifndef PteditNavTesting_h
#define PteditNavTesting_h

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "ControlMeasureLogData.h"
#include "PteditFilter.h"
#include "PteditTesting.h"

namespace Tavi {
  namespace Testing {
    /**
     * The navigator over a network of thirteen points on a, b and c, made to
     * meet every filter's branches (positions in brackets):
     *
     * | point | type, flags | measures (sample, line) | errors, logs |
     * |---|---|---|---|
     * | [0] AP10 | free | a (10, 10), b (12, 10) | a: residual (1, 1), goodness 0.9,
     * RegisteredSubPixel | | [1] P1 | free | a (20, 20), b (22, 20), c (10, 10) | all Manual | |
     * [2] P2 | fixed, a priori 34 N 237.8 E | a (30, 30), b (32, 30) ignored | a: residual (3, 4),
     * shift 1; b: residual (10, 0), shift 12 | | [3] p1 | constrained, a priori 34.2 N 237.5 E | a
     * (40, 40), b (42, 40) | a: residual (3, 4) | | [4] X9 | free, ignored | a (50, 50) | | | [5]
     * LOCK | free, edit-locked, reference a | a (15, 45), b (17, 45) | | | [6] ALLIGN | free | a
     * (45, 15), b (47, 15), both ignored | | | [7] NEAR1, [8] NEAR2 | free, a priori 34.1 N 237.6 E
     * | a (25, 35) and a (26, 35) | | | [9] SEAM1, [10] SEAM2 | free, a priori 10 N, 359.5 E and
     * 0.5 E | a (5, 5) and a (6, 5) | | | [11] C3 | free | c (13, 10) | goodness 0.2 | | [12] ZERO
     * | free | c (0, 0), a (60, 60) | |
     */
    class PteditNavWindow : public PteditWindow {
      protected:
        PteditNavWindow() : PteditWindow(true) {
          makeCubes();
          ControlNet net;
          net.SetTarget("Mars");

          ControlMeasure *ap10 = at(0, 10, 10);
          ap10->SetResidual(1, 1);
          ap10->SetType(ControlMeasure::RegisteredSubPixel);
          ap10->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.9));
          net.AddPoint(newPoint("AP10", ControlPoint::Free, {ap10, at(1, 12, 10)}));

          QList<ControlMeasure *> manual = {at(0, 20, 20), at(1, 22, 20), at(2, 10, 10)};
          for (ControlMeasure *m : manual) m->SetType(ControlMeasure::Manual);
          net.AddPoint(newPoint("P1", ControlPoint::Free, manual));

          ControlMeasure *shifted = at(0, 30, 30);
          shifted->SetResidual(3, 4);
          shifted->SetAprioriSample(29);
          shifted->SetAprioriLine(30);
          ControlMeasure *ignored = at(1, 32, 30);
          ignored->SetResidual(10, 0);
          ignored->SetAprioriSample(20);
          ignored->SetAprioriLine(30);
          ignored->SetIgnored(true);
          net.AddPoint(withApriori(newPoint("P2", ControlPoint::Fixed, {shifted, ignored}), 34.0,
                                   237.8));

          ControlMeasure *same = at(0, 40, 40);
          same->SetResidual(3, 4);
          net.AddPoint(withApriori(newPoint("p1", ControlPoint::Constrained, {same, at(1, 42, 40)}),
                                   34.2, 237.5));

          ControlPoint *x9 = newPoint("X9", ControlPoint::Free, {at(0, 50, 50)});
          x9->SetIgnored(true);
          net.AddPoint(x9);

          ControlPoint *lock = newPoint("LOCK", ControlPoint::Free, {at(0, 15, 45), at(1, 17, 45)});
          lock->SetRefMeasure(serial[0]);
          lock->SetEditLock(true);
          net.AddPoint(lock);

          ControlMeasure *i1 = at(0, 45, 15), *i2 = at(1, 47, 15);
          i1->SetIgnored(true);
          i2->SetIgnored(true);
          net.AddPoint(newPoint("ALLIGN", ControlPoint::Free, {i1, i2}));

          net.AddPoint(withApriori(newPoint("NEAR1", ControlPoint::Free, {at(0, 25, 35)}), 34.1,
                                   237.6));
          net.AddPoint(withApriori(newPoint("NEAR2", ControlPoint::Free, {at(0, 26, 35)}), 34.1,
                                   237.6));
          net.AddPoint(withApriori(newPoint("SEAM1", ControlPoint::Free, {at(0, 5, 5)}), 10,
                                   359.5));
          net.AddPoint(withApriori(newPoint("SEAM2", ControlPoint::Free, {at(0, 6, 5)}), 10, 0.5));

          ControlMeasure *c3 = at(2, 13, 10);
          c3->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.2));
          net.AddPoint(newPoint("C3", ControlPoint::Free, {c3}));
          net.AddPoint(newPoint("ZERO", ControlPoint::Free, {at(2, 0, 0), at(0, 60, 60)}));

          netFile = writeNet(net, "navigator.net");
          openFiles(cubeList, netFile);
        }

        ControlMeasure *at(int image, double sample, double line) {
          return newMeasure(serial[image], sample, line);
        }

        static ControlPoint *withApriori(ControlPoint *point, double lat, double lon) {
          point->SetAprioriSurfacePoint(SurfacePoint(Latitude(lat, Angle::Degrees),
                                                     Longitude(lon, Angle::Degrees),
                                                     Distance(3390000, Distance::Meters)));
          return point;
        }

        QDialog *navWindow() const {
          for (QDialog *d : window->findChildren<QDialog *>()) {
            if (d->windowTitle() == "Control Network Navigator") return d;
          }
          return nullptr;
        }

        template <typename W> W *navWidget(const QString &key = QString()) const {
          for (W *w : navWindow()->findChildren<W *>()) {
            if (key.isEmpty() || w->property("text").toString() == key || w->toolTip() == key) {
              return w;
            }
          }
          return nullptr;
        }

        QListWidget *rows() const {
          return navWindow()->findChildren<QListWidget *>().first();
        }

        QStringList rowTexts() const {
          QStringList texts;
          for (int i = 0; i < rows()->count(); i++) texts << rows()->item(i)->text();
          return texts;
        }

        QString countText() const {
          for (QLabel *l : navWindow()->findChildren<QLabel *>()) {
            if (l->text().startsWith("Filter Count: ")) return l->text();
          }
          return QString();
        }

        QTabWidget *tabs(int page) const {
          return qobject_cast<QTabWidget *>(navWidget<QStackedWidget>()->widget(page));
        }

        //! Picks a mode as the user does: Points 0, Cubes 1.
        void chooseMode(int mode) {
          QComboBox *box = navWidget<QComboBox>();
          box->setCurrentIndex(mode);
          emit box->activated(mode);
        }

        //! Shows a tab of the mode's filters and returns its panel.
        template <typename F> F *showTab(int page, int index) {
          tabs(page)->setCurrentIndex(index);
          return qobject_cast<F *>(tabs(page)->widget(index));
        }

        void pressFilter() {
          navWidget<QPushButton>("&Filter")->click();
        }

        void showAll() {
          navWidget<QPushButton>("&Show All")->click();
        }

        //! Selects the rows of those texts only, the first of them current.
        void select(const QStringList &texts) {
          rows()->clearSelection();
          bool first = true;
          for (int i = 0; i < rows()->count(); i++) {
            if (!texts.contains(rows()->item(i)->text())) continue;
            if (first) rows()->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            else rows()->item(i)->setSelected(true);
            first = false;
          }
        }

        QString netFile;
    };
  }
}

#endif
