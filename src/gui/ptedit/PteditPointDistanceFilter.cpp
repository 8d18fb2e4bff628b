/*
 * Compares the ground position of each listed point with those of the whole network and keeps the
 * listed ones that have a neighbour nearer than the typed limit. Positions come from
 * groundPosition and are cached by network index for one run of filter. The result is gathered
 * apart and replaces the filtered list at the end, since the scan still reads that list.
 */
#include "PteditPointDistanceFilter.h"

#include <algorithm>
#include <vector>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "PteditTool.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

namespace Tavi {
  PteditPointDistanceFilter::PteditPointDistanceFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_distanceEdit(new QLineEdit) {
    QGridLayout *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Filter points that are within given distance of another point."),
                    0, 0, 1, 2);
    grid->addWidget(new QLabel("Distance to another point is less than"), 1, 0);
    grid->addWidget(m_distanceEdit, 1, 1);
    grid->addWidget(new QLabel("meters"), 1, 2);
    grid->addWidget(new QLabel, 2, 0);
    grid->setRowStretch(2, 50);
  }


  // A valid best surface point is used as it is and needs no camera. Otherwise the reference
  // measure's sample and line are set on its image's camera, which gives the ground point. That
  // result is returned with true without a validity test; the Null check in filter deals with a
  // position that gives no distance.
  bool PteditPointDistanceFilter::groundPosition(ControlPoint &point, SurfacePoint &ground) {
    ground = point.GetBestSurfacePoint();
    if (ground.Valid()) return true;
    const ControlMeasure *reference = point.GetRefMeasure();
    const int image = serialNumberList()->serialNumberIndex(reference->GetCubeSerialNumber());
    // After images that were set only in part, a later image has no camera: no position.
    Camera *camera = PteditTool::networkCamera(controlNet(), image);
    if (!camera) return false;
    camera->SetImage(reference->GetSample(), reference->GetLine());
    ground = camera->GetSurfacePoint();
    return true;
  }


  void PteditPointDistanceFilter::filter() {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    if (m_distanceEdit->text().isEmpty()) {
      message("Distance value must be entered");
      return;
    }
    const double limit = m_distanceEdit->text().toDouble();
    ControlNet &net = *controlNet();
    const QList<int> &points = filteredPoints();

    // Each point's position is found once, when the scan first needs it, so
    // that an error comes where it would without keeping them.
    std::vector<SurfacePoint> grounds(net.GetNumPoints());
    // 0 means not looked up yet, 1 a position was found, 2 there is none. The third state keeps a
    // failed lookup from being repeated for each pair.
    std::vector<char> found(net.GetNumPoints(), 0);
    auto groundOf = [&](int position) -> const SurfacePoint * {
      if (!found[position]) {
        found[position] = groundPosition(*net[position], grounds[position]) ? 1 : 2;
      }
      return found[position] == 1 ? &grounds[position] : nullptr;
    };

    QList<int> kept;
    for (int i = points.size() - 1; i >= 0; i--) {
      const SurfacePoint *groundA = groundOf(points[i]);
      if (!groundA) continue;
      const Distance radius = groundA->GetLocalRadius();
      for (int b = 0; b < net.GetNumPoints(); b++) {
        if (b == points[i]) continue;
        const SurfacePoint *groundB = groundOf(b);
        if (!groundB) continue;
        // The limit itself is excluded. With points at 0, 50 and 500 metres along a line and a
        // limit of 100, the first two keep each other and the third goes.
        const double meters = groundA->GetDistanceToPoint(*groundB, radius).meters();
        // A pair without a distance (a position that is not valid) is no pair.
        if (meters != Null && meters < limit) {
          if (!kept.contains(points[i])) kept << points[i];
          break;
        }
      }
    }
    // The scan ran from the back of a list that may stand in another order: 5, 2, 9 would arrive
    // here as 9, 2, 5 and leave as 2, 5, 9.
    std::sort(kept.begin(), kept.end());
    filteredPoints() = kept;
    emit filteredListModified();
  }
}
