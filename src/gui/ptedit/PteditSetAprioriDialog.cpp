/*
 * Edits the a priori position and sigmas of the points whose ids it holds, directly in the tool's
 * network. setPoints must run first: it stores the ids, fills the fields for a single point and
 * lists the locked points. setApriori then reads the fields, and walks the ids to replace position
 * and sigmas point by point, while unlockPoint answers a box being unticked in the list. Both
 * report through signals, so that views of the network can follow.
 */
#include "PteditSetAprioriDialog.h"

#include <vector>

#include <QListWidget>
#include <QMessageBox>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PteditTool.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    /**
     * The field's number when its group applies and it holds text; Null otherwise. False,
     * after a box naming the field, when its text is not a number: a slip of the keyboard
     * must not become a position or a sigma of 0.
     */
    bool fieldValue(bool applies, const QLineEdit *field, const QLabel *label, double &value) {
      // Null is set before the early return, so a field that does not apply, or is empty, gives
      // Null and not an undefined number.
      value = Null;
      if (!applies || field->text().isEmpty()) return true;
      bool isNumber = false;
      // The flag tells a typed 0 from a failed conversion, which also yields 0: "12x" gives 0 with
      // isNumber false and ends in the box.
      value = field->text().toDouble(&isNumber);
      if (isNumber) return true;
      QMessageBox::warning(field->window(), "Error",
                           label->text().remove(':') + " \"" + field->text() +
                               "\" is not a number.  Nothing was set.",
                           QMessageBox::Ok);
      return false;
    }

    void showValue(QLineEdit *field, double value) {
      // A Null value leaves the field empty, which fieldValue reads back as Null.
      if (value != Null) field->setText(QString::number(value, 'g', 6));
    }

    //! The network's three target radii; invalid distances where it has none.
    std::vector<Distance> targetRadii(ControlNet &net) {
      std::vector<Distance> radii = net.GetTargetRadii();
      // The callers index 0 to 2, so a shorter list is filled up with default distances.
      radii.resize(3);
      return radii;
    }
  }


  PteditSetAprioriDialog::PteditSetAprioriDialog(PteditTool *pteditTool, QWidget *parent)
      : QDialog(parent), m_pteditTool(pteditTool) {
    setupUi(this);
    connect(editLockPointsListBox, &QListWidget::itemChanged, this,
            &PteditSetAprioriDialog::unlockPoint);
    connect(setAprioriButton, &QPushButton::clicked, this, &PteditSetAprioriDialog::setApriori);
  }


  PteditSetAprioriDialog::~PteditSetAprioriDialog() = default;


  void PteditSetAprioriDialog::setPoints(QList<QListWidgetItem *> selectedPoints) {
    editLockPointsListBox->clear();
    clearLineEdits();
    m_points.clear();
    for (QListWidgetItem *row : selectedPoints) m_points << row->text();

    // Typed coordinates would put several points at one place, so the fields are filled for a
    // single point and the typed choice is switched off otherwise.
    if (m_points.size() == 1) {
      fillLineEdits();
    }
    else {
      userEnteredRadioButton->setEnabled(false);
    }

    ControlNet &net = *m_pteditTool->controlNet();
    for (QListWidgetItem *row : selectedPoints) {
      if (!net.GetPoint(row->text())->IsEditLocked()) continue;
      // Checked before it joins the list, so that filling the list changes no point.
      QListWidgetItem *copy = new QListWidgetItem(*row);
      copy->setCheckState(Qt::Checked);
      editLockPointsListBox->addItem(copy);
    }
  }


  void PteditSetAprioriDialog::fillLineEdits() {
    ControlNet &net = *m_pteditTool->controlNet();
    SurfacePoint apriori = net.GetPoint(m_points.first())->GetAprioriSurfacePoint();
    const std::vector<Distance> radii = targetRadii(net);
    // The radii go in before the sigmas are read, because sigmas in metres are angles scaled by
    // them.
    apriori.SetRadii(radii[0], radii[1], radii[2]);
    showValue(aprioriLatEdit, apriori.GetLatitude().degrees());
    showValue(latSigmaEdit, apriori.GetLatSigmaDistance().meters());
    showValue(aprioriLonEdit, apriori.GetLongitude().degrees());
    showValue(lonSigmaEdit, apriori.GetLonSigmaDistance().meters());
    showValue(aprioriRadiusEdit, apriori.GetLocalRadius().meters());
    showValue(radiusSigmaEdit, apriori.GetLocalRadiusSigma().meters());
  }


  void PteditSetAprioriDialog::clearLineEdits() {
    for (QLineEdit *field : {aprioriLatEdit, aprioriLonEdit, aprioriRadiusEdit, latSigmaEdit,
                             lonSigmaEdit, radiusSigmaEdit}) {
      field->setText("");
    }
  }


  void PteditSetAprioriDialog::setApriori() {
    const bool userEntered = userEnteredRadioButton->isChecked();
    const bool latitudes = latitudeConstraintsGroupBox->isChecked();
    const bool longitudes = longitudeConstraintsGroupBox->isChecked();
    const bool radii = radiusConstraintsGroupBox->isChecked();
    double latitude, latSigma, longitude, lonSigma, radius, radiusSigma;
    // Every field is read before a point is touched, and the first bad one stops the chain with a
    // single box. Coordinates count only when typed values are chosen, sigmas whenever their group
    // is ticked: with the reference measure chosen and the latitude group on, latitude stays Null
    // while latSigma is read.
    if (!fieldValue(latitudes && userEntered, aprioriLatEdit, aprioriLatLabel, latitude) ||
        !fieldValue(latitudes, latSigmaEdit, latSigmaLabel, latSigma) ||
        !fieldValue(longitudes && userEntered, aprioriLonEdit, aprioriLonLabel, longitude) ||
        !fieldValue(longitudes, lonSigmaEdit, longSigmaLabel, lonSigma) ||
        !fieldValue(radii && userEntered, aprioriRadiusEdit, aprioriRadiusLabel, radius) ||
        !fieldValue(radii, radiusSigmaEdit, radiusSigmaLabel, radiusSigma)) {
      return;
    }

    ControlNet &net = *m_pteditTool->controlNet();
    SerialNumberList &cubes = *m_pteditTool->serialNumberList();
    for (const QString &id : m_points) {
      ControlPoint *point = net.GetPoint(id);
      if (point->IsEditLocked()) continue;
      if (!point->HasAprioriCoordinates()) {
        QMessageBox::warning(parentWidget(), "Warning",
                             "Point [" + id + "] does not have an Apriori coordinate.  Make sure "
                             "to save the ground source measurement then the Point before "
                             "setting the sigmas.  The sigmas for this point will not be set.",
                             QMessageBox::Ok);
        continue;
      }

      if (pointSourceGroupBox->isChecked()) {
        if (referenceMeasureRadioButton->isChecked()) {
          const ControlMeasure *reference = point->GetRefMeasure();
          Camera *camera =
              net.Camera(cubes.serialNumberIndex(reference->GetCubeSerialNumber()));
          // The camera must be set to the measure's sample and line first; the surface point it
          // then returns belongs to that pixel.
          camera->SetImage(reference->GetSample(), reference->GetLine());
          point->SetAprioriSurfacePoint(camera->GetSurfacePoint());
          point->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Reference);
        }
        else if (averageMeasuresRadioButton->isChecked()) {
          point->ComputeApriori();
        }
        else if (userEntered) {
          point->SetAprioriSurfacePoint(
              SurfacePoint(Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
                           Longitude(longitude, Angle::Degrees),
                           Distance(radius, Distance::Meters)));
          point->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::User);
          point->SetAprioriRadiusSource(ControlPoint::RadiusSource::User);
        }
      }

      try {
        SurfacePoint apriori = point->GetAprioriSurfacePoint();
        const std::vector<Distance> targetRadius = targetRadii(net);
        // As in fillLineEdits, the radii must be in place before sigmas in metres are set.
        apriori.SetRadii(targetRadius[0], targetRadius[1], targetRadius[2]);
        apriori.SetSphericalSigmasDistance(Distance(latSigma, Distance::Meters),
                                           Distance(lonSigma, Distance::Meters),
                                           Distance(radiusSigma, Distance::Meters));
        point->SetAprioriSurfacePoint(apriori);
        emit pointChanged(id);
        emit netChanged();
      }
      catch (IException &e) {
        QMessageBox::critical(parentWidget(), "Error", "Error setting sigmas. \n" + e.toString(),
                              QMessageBox::Ok);
        // The position may already have been replaced when the sigmas fail, so the change is
        // announced here as well. The return leaves the remaining ids as they were.
        emit pointChanged(id);
        emit netChanged();
        return;
      }
    }
  }


  void PteditSetAprioriDialog::unlockPoint(QListWidgetItem *item) {
    ControlPoint *point = m_pteditTool->controlNet()->GetPoint(item->text());
    // itemChanged reports other changes of a row too, so the lock is released only for a locked
    // point whose box is now unticked.
    if (!point->IsEditLocked() || item->checkState() != Qt::Unchecked) return;
    point->SetEditLock(false);
    editLockPointsListBox->removeItemWidget(item);
    item->setHidden(true);
    editLockPointsListBox->repaint();
    repaint();
    emit netChanged();
  }
}
