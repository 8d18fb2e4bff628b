/*
 * Narrows the list of images to those holding a pair of network points closer than the entered
 * distance. filter() checks its input and asks holdsClosePoints() about each image. That method
 * compares the points' measures in pairs, on the image in pixels or, through the image's camera,
 * on the ground in metres. The camera holds one position at a time, so each SetImage() must be
 * followed by reading what is needed before the next one.
 */
#include "PteditCubeDistanceFilter.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PteditTool.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    //! The point's first measure in the image, unless it stands at exactly (0, 0).
    const ControlMeasure *measureIn(const ControlPoint &point, const QString &serial) {
      for (int m = 0; m < point.GetNumMeasures(); m++) {
        const ControlMeasure *measure = point[m];
        if (measure->GetCubeSerialNumber() != serial) continue;
        // The first measure with this serial number decides: when it stands at (0, 0) the point is
        // left out, even if a later measure is in the same image.
        if (measure->GetSample() == 0.0 && measure->GetLine() == 0.0) return nullptr;
        return measure;
      }
      return nullptr;
    }

    // Reads the position the camera was last set to, so a successful SetImage() has to come first.
    SurfacePoint groundAt(const Camera &camera, const Distance &radius) {
      return SurfacePoint(Latitude(camera.UniversalLatitude(), Angle::Degrees,
                                   Latitude::PermitPastPole),
                          Longitude(camera.UniversalLongitude(), Angle::Degrees,
                                    Longitude::PositiveEast, Longitude::Domain0To360),
                          radius);
    }
  }


  PteditCubeDistanceFilter::PteditCubeDistanceFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_distanceEdit(new QLineEdit),
        m_pixelsButton(new QRadioButton("pixels")), m_metersButton(new QRadioButton("meters")) {
    m_pixelsButton->setChecked(true);
    QVBoxLayout *units = new QVBoxLayout;
    units->addWidget(m_pixelsButton);
    units->addWidget(m_metersButton);
    QGridLayout *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Filter by distance between points in cube"), 0, 0, 1, 2);
    grid->addWidget(new QLabel("Contains points within "), 1, 0);
    grid->addWidget(m_distanceEdit, 1, 1);
    grid->addLayout(units, 1, 2);
    grid->addWidget(new QLabel, 2, 0);
    grid->setRowStretch(2, 50);
  }


  bool PteditCubeDistanceFilter::holdsClosePoints(int image, double limit) {
    ControlNet &net = *controlNet();
    const QString serial = serialNumberList()->serialNumber(image);
    const bool meters = m_metersButton->isChecked();
    // Without a camera for the image (its images set only in part) nothing is measured in metres.
    Camera *camera = meters ? PteditTool::networkCamera(&net, image) : nullptr;
    if (meters && !camera) return false;

    for (int a = 0; a < net.GetNumPoints(); a++) {
      const ControlMeasure *measureA = measureIn(*net[a], serial);
      if (!measureA) continue;
      Distance radiusA;
      SurfacePoint groundA;
      if (meters) {
        if (!camera->SetImage(measureA->GetSample(), measureA->GetLine())) continue;
        // Kept here because the inner loop moves the camera to the second point of each pair.
        radiusA = camera->LocalRadius();
        groundA = groundAt(*camera, radiusA);
      }
      // Starting after a compares each pair once and no point with itself.
      for (int b = a + 1; b < net.GetNumPoints(); b++) {
        const ControlMeasure *measureB = measureIn(*net[b], serial);
        if (!measureB) continue;
        double distance = 0.0;
        if (meters) {
          if (!camera->SetImage(measureB->GetSample(), measureB->GetLine())) continue;
          // The second point is also placed at the first one's radius, so a difference in local
          // radius does not add to the distance.
          distance = groundA.GetDistanceToPoint(groundAt(*camera, radiusA), radiusA).meters();
        }
        else {
          distance = std::hypot(measureB->GetLine() - measureA->GetLine(),
                                measureB->GetSample() - measureA->GetSample());
        }
        // Two points at the same place do not count as a close pair, yet the search goes on with
        // the next point.
        if (distance == 0.0) continue;
        if (distance < limit) return true;
      }
    }
    return false;
  }


  void PteditCubeDistanceFilter::filter() {
    if (!serialNumberList()) {
      message("No cubes to filter");
      return;
    }
    if (m_distanceEdit->text().isEmpty()) {
      message("Distance value must be entered");
      return;
    }
    // The distance is read as a whole decimal number. With a limit of 0 or less no image is kept,
    // since no distance lies below it.
    const double limit = m_distanceEdit->text().toInt(nullptr, 10);
    const QList<int> &images = filteredImages();
    QList<int> kept;
    for (int i = images.size() - 1; i >= 0; i--) {
      // The test for a repeated image comes first, as it is far cheaper than comparing its points
      // pair by pair.
      if (!kept.contains(images[i]) && holdsClosePoints(images[i], limit)) kept << images[i];
    }
    // The walk from the end collected the images in reverse; sorting by index restores cube-list
    // order.
    std::sort(kept.begin(), kept.end());
    // Replaced only now because the loop above was still reading this list through the images
    // reference.
    filteredImages() = kept;
    emit filteredListModified();
  }
}
