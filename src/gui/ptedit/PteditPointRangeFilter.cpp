/*
 * Checks the four typed limits, turns them into latitude and longitude bounds in degrees and drops
 * the points whose best surface point lies outside. Each failed check shows a message and returns
 * before the list is touched, so refused input changes nothing. The signal goes out after a
 * completed run, even if no point was dropped.
 */
#include "PteditPointRangeFilter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ControlNet.h"
#include "ControlPoint.h"
#include "Latitude.h"
#include "Longitude.h"
#include "SurfacePoint.h"

namespace Tavi {
  PteditPointRangeFilter::PteditPointRangeFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_minLatitudeEdit(new QLineEdit),
        m_maxLatitudeEdit(new QLineEdit), m_minLongitudeEdit(new QLineEdit),
        m_maxLongitudeEdit(new QLineEdit) {
    QGridLayout *grid = new QGridLayout(this);
    const QStringList labels = {"Minimum Latitude", "Maximum Latitude", "Minimum Longitude",
                                "Maximum Longitude"};
    // Labels and fields are paired by index, so both lists must keep the same order.
    const QList<QLineEdit *> fields = {m_minLatitudeEdit, m_maxLatitudeEdit, m_minLongitudeEdit,
                                       m_maxLongitudeEdit};
    for (int row = 0; row < 4; row++) {
      grid->addWidget(new QLabel(labels[row]), row, 0);
      grid->addWidget(fields[row], row, 1);
    }
    grid->addWidget(new QLabel, 4, 0);
    grid->setRowStretch(4, 50);
  }


  void PteditPointRangeFilter::filter() {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    for (QLineEdit *field : {m_minLatitudeEdit, m_maxLatitudeEdit, m_minLongitudeEdit,
                             m_maxLongitudeEdit}) {
      if (field->text().isEmpty()) {
        message("All lat/lon range values must be entered");
        return;
      }
    }
    const double minLat = m_minLatitudeEdit->text().toDouble();
    const double maxLat = m_maxLatitudeEdit->text().toDouble();
    const double minLon = m_minLongitudeEdit->text().toDouble();
    const double maxLon = m_maxLongitudeEdit->text().toDouble();
    // Equal limits pass, which leaves a range of a single latitude.
    if (minLat > maxLat) {
      message("The minimum latitude value must be less than the maximum latitude value");
      return;
    }
    // The typed numbers are compared before they become longitudes, so a range over the 0/360 seam
    // is entered as -10 to 10; 350 to 10 stops here.
    if (minLon > maxLon) {
      message("The minimum longitude value must be less than the maximum longitude value");
      return;
    }
    // PermitPastPole lets a limit beyond 90 degrees be built, so a generous range such as -100 to
    // 100 is accepted.
    const Latitude minimumLatitude(minLat, Angle::Degrees, Latitude::PermitPastPole);
    const Latitude maximumLatitude(maxLat, Angle::Degrees, Latitude::PermitPastPole);
    const Longitude minimumLongitude(minLon, Angle::Degrees, Longitude::PositiveEast,
                                     Longitude::Domain0To360);
    const Longitude maximumLongitude(maxLon, Angle::Degrees, Longitude::PositiveEast,
                                     Longitude::Domain0To360);

    ControlNet &net = *controlNet();
    removeFailing(filteredPoints(), [&](int position) {
      const SurfacePoint ground = net[position]->GetBestSurfacePoint();
      // Valid comes first because a point without a position has no latitude or longitude to
      // compare; the && then skips both range tests.
      return ground.Valid() && ground.GetLatitude().inRange(minimumLatitude, maximumLatitude) &&
             ground.GetLongitude().inRange(minimumLongitude, maximumLongitude);
    });
    emit filteredListModified();
  }
}
