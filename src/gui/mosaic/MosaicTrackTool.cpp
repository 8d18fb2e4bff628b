/*
 * Writes the pointer's position into four status-bar labels on every mouse move and hides them
 * when the pointer leaves or the scene has no triaxial projection. The labels can be destroyed
 * before the tool, so each use checks the pointer, which labelDestroyed nulls.
 */
#include "MosaicTrackTool.h"

#include <QLabel>
#include <QStatusBar>

#include "MosaicSceneWidget.h"
#include "TProjection.h"

namespace Tavi {
  MosaicTrackTool::MosaicTrackTool(MosaicSceneWidget *scene, QStatusBar *statusBar)
      : MosaicTool(scene), m_statusBar(statusBar) {
    m_latLabel = addLabel("", "Latitude");
    m_lonLabel = addLabel("", "Longitude");
    m_xLabel = addLabel("X", "X");
    m_yLabel = addLabel("Y", "Y");
    clearLabels();
  }

  // Labels that still exist are deleted once control returns to the event loop; by then the tool's
  // connections are gone, so labelDestroyed is not called on a dead tool.
  MosaicTrackTool::~MosaicTrackTool() {
    for (QLabel *label : {m_latLabel, m_lonLabel, m_xLabel, m_yLabel}) {
      if (label) {
        label->deleteLater();
      }
    }
  }

  QLabel *MosaicTrackTool::addLabel(const QString &text, const QString &toolTip) {
    QLabel *label = new QLabel(getWidget());
    label->setText(text);
    label->setToolTip(toolTip);
    label->setMinimumSize(QLabel().sizeHint());
    // The status bar becomes the label's parent here, replacing the scene widget.
    m_statusBar->addPermanentWidget(label);
    connect(label, SIGNAL(destroyed(QObject *)), this, SLOT(labelDestroyed(QObject *)));
    return label;
  }

  // Null makes the base class's addTo skip the pad.
  QAction *MosaicTrackTool::getPrimaryAction() {
    return nullptr;
  }

  void MosaicTrackTool::showLabel(QLabel *label, const QString &text) {
    if (label) {
      label->setText(text);
      label->setVisible(true);
    }
  }

  void MosaicTrackTool::mouseMove(QPointF point) {
    TProjection *triaxial = triaxialProjection();
    if (!triaxial) {
      clearLabels();
      return;
    }
    // Projection y is the negated scene y, so scene y -300 is shown as "Y 300". Numbers have six
    // significant digits: 123.456789 appears as 123.457, and 1234567.8 as 1.23457e+06.
    if (triaxial->SetCoordinate(point.x(), -point.y())) {
      showLabel(m_lonLabel, "LON " + QString::number(triaxial->Longitude()));
      showLabel(m_latLabel, "LAT " + QString::number(triaxial->Latitude()));
    }
    else {
      // Off the body there is no latitude or longitude to show.
      for (QLabel *label : {m_latLabel, m_lonLabel}) {
        if (label) {
          label->setVisible(false);
        }
      }
    }
    showLabel(m_xLabel, "X " + QString::number(point.x()));
    showLabel(m_yLabel, "Y " + QString::number(-point.y()));
  }

  void MosaicTrackTool::mouseLeave() {
    clearLabels();
  }

  // Only hides the labels; their old text stays until showLabel replaces it.
  void MosaicTrackTool::clearLabels() {
    for (QLabel *label : {m_latLabel, m_lonLabel, m_xLabel, m_yLabel}) {
      if (label) {
        label->setVisible(false);
      }
    }
  }

  // Compares addresses only, as the object is no longer a QLabel when destroyed is emitted.
  void MosaicTrackTool::labelDestroyed(QObject *object) {
    for (QLabel **label : {&m_latLabel, &m_lonLabel, &m_xLabel, &m_yLabel}) {
      if (*label == object) {
        *label = nullptr;
      }
    }
  }
}
