#ifndef FilterFixtures_h
#define FilterFixtures_h

#include <functional>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include "AbstractFilter.h"
#include "AbstractFilterSelector.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "EditorNetworks.h"
#include "Latitude.h"
#include "Longitude.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace Testing {
    using ZeruRir::AbstractFilter;
    using ZeruRir::AbstractFilterSelector;

    /**
     * The network the filters are tried on, over Mars:
     * - "xxABCxx": Fixed, ignored, chooser "surveyor", an a priori point at
     *   latitude 10, longitude -10 and 3,396,190 m with sigmas of 100, 200
     *   and 300 m; measures on S1 (line 4.9, a priori line 4, a goodness of
     *   fit of 0.8, Candidate) and S2 (line 5, Manual);
     * - "abc": Free, edit-locked, no chooser stored, no a priori point;
     *   measures on S1 (line 5.1, ignored, Candidate) and S3 (line Null,
     *   Candidate);
     * - "xyz": Constrained, no measures.
     * Images S1, S2, S3, and "empty", an image node of no measures.
     */
    class FilterNetwork {
      public:
        FilterNetwork() : m_network(new ControlNet), m_empty("empty") {
          m_network->SetTarget("Mars");
          ControlPoint *first = new ControlPoint("xxABCxx");
          first->Add(measure("S1", 4.9, ControlMeasure::Candidate));
          first->Add(measure("S2", 5.0, ControlMeasure::Manual));
          m_network->AddPoint(first);
          first->SetType(ControlPoint::Fixed);
          first->SetChooserName("surveyor");
          first->SetAprioriSurfacePoint(
              SurfacePoint(Latitude(10.0, Angle::Degrees), Longitude(-10.0, Angle::Degrees),
                           Distance(3396190.0, Distance::Meters)));
          SurfacePoint apriori = first->GetAprioriSurfacePoint();
          apriori.SetSphericalSigmasDistance(Distance(100.0, Distance::Meters),
                                             Distance(200.0, Distance::Meters),
                                             Distance(300.0, Distance::Meters));
          first->SetAprioriSurfacePoint(apriori);
          first->GetMeasure(0)->SetAprioriLine(4.0);
          first->GetMeasure(0)->SetLogData(
              ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.8));
          first->SetIgnored(true);

          ControlPoint *second = new ControlPoint("abc");
          second->Add(measure("S1", 5.1, ControlMeasure::Candidate));
          second->Add(measure("S3", Null, ControlMeasure::Candidate));
          m_network->AddPoint(second);
          second->SetType(ControlPoint::Free);
          second->GetMeasure(0)->SetIgnored(true);
          second->SetEditLock(true);

          ControlPoint *third = new ControlPoint("xyz");
          m_network->AddPoint(third);
          third->SetType(ControlPoint::Constrained);
        }

        ControlNet &network() { return *m_network; }
        const ControlPoint *point(const QString &id) { return m_network->GetPoint(id); }
        const ControlMeasure *measure(const QString &id, const QString &serial) {
          return m_network->GetPoint(id)->GetMeasure(serial);
        }
        const ControlCubeGraphNode *image(const QString &serial) {
          return serial == "empty" ? &m_empty : m_network->getGraphNode(serial);
        }

        /**
         * The filter's answer for an object named "point <id>", "measure
         * <id> <serial>" or "image <serial>".
         */
        bool evaluate(const AbstractFilter *filter, const QString &object) {
          const QStringList words = object.split(' ');
          if (words[0] == "point") return filter->evaluate(point(words[1]));
          if (words[0] == "measure") return filter->evaluate(measure(words[1], words[2]));
          return filter->evaluate(image(words[1]));
        }

        //! The same for a whole filter widget (or anything with the three answers).
        template <typename Filter>
        bool passes(const Filter &filter, const QString &object) {
          const QStringList words = object.split(' ');
          if (words[0] == "point") return filter.evaluate(point(words[1]));
          if (words[0] == "measure") return filter.evaluate(measure(words[1], words[2]));
          return filter.evaluate(image(words[1]));
        }

        //! Every object of the network, in the naming of evaluate().
        static QStringList objects() {
          return {"point xxABCxx",  "point abc",      "point xyz",      "measure xxABCxx S1",
                  "measure xxABCxx S2", "measure abc S1", "measure abc S3", "image S1",
                  "image S2",        "image S3",       "image empty"};
        }

      private:
        static ControlMeasure *measure(const QString &serial, double line,
                                       ControlMeasure::MeasureType type) {
          ControlMeasure *m = new ControlMeasure;
          m->SetCubeSerialNumber(serial);
          m->SetCoordinate(1.0, line, type);
          return m;
        }

        std::unique_ptr<ControlNet> m_network;
        ControlCubeGraphNode m_empty;
    };

    //! One change a user makes to a filter's controls; nothing where it has no such control.
    using FilterStep = std::function<void(AbstractFilter *)>;

    template <typename Widget>
    Widget *childOf(QWidget *parent, std::function<bool(Widget *)> which) {
      for (Widget *child : parent->findChildren<Widget *>()) {
        if (which(child)) return child;
      }
      return nullptr;
    }

    //! Clicks the radio button or check box of that text.
    inline FilterStep click(const QString &text) {
      return [text](AbstractFilter *filter) {
        QAbstractButton *button = childOf<QAbstractButton>(
            filter, [&](QAbstractButton *b) { return b->text() == text; });
        if (button) button->click();
      };
    }

    //! Types into the threshold or fragment editor.
    inline FilterStep type(const QString &text) {
      return [text](AbstractFilter *filter) {
        if (QLineEdit *editor = filter->findChild<QLineEdit *>()) editor->setText(text);
      };
    }

    //! Chooses the entry of the choice filter's list.
    inline FilterStep choose(const QString &text) {
      return [text](AbstractFilter *filter) {
        QComboBox *combo = filter->findChild<QComboBox *>();
        if (combo && combo->findText(text) >= 0) combo->setCurrentIndex(combo->findText(text));
      };
    }

    //! Sets the "Min Count" spin box (the one that starts at 1).
    inline FilterStep minimum(int value) {
      return [value](AbstractFilter *filter) {
        QSpinBox *spin = childOf<QSpinBox>(filter, [](QSpinBox *s) { return s->minimum() == 1; });
        if (spin) spin->setValue(value);
      };
    }

    //! Sets the measure count's spin box (the one that starts at 0).
    inline FilterStep count(int value) {
      return [value](AbstractFilter *filter) {
        QSpinBox *spin = childOf<QSpinBox>(filter, [](QSpinBox *s) { return s->minimum() == 0; });
        if (spin) spin->setValue(value);
      };
    }

    //! Chooses the entry of the selector's list, which makes its filter.
    inline AbstractFilter *chooseKind(AbstractFilterSelector &selector, const QString &entry) {
      selector.getSelector()->setCurrentIndex(selector.getSelector()->findText(entry));
      return selector.getFilter();
    }

    inline void apply(AbstractFilter *filter, const std::vector<FilterStep> &steps) {
      for (const FilterStep &step : steps) step(filter);
    }
  }
}

#endif
