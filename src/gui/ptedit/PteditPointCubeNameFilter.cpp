/*
 * Maps list rows to cubes by position and drops the points not measured in all the selected ones.
 * createCubeList writes the rows in the order of the serial number list, and filter turns a
 * selected row straight back into a serial number, so the two must be in step whenever filter
 * runs.
 */
#include "PteditPointCubeNameFilter.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

#include "ControlNet.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "SerialNumberList.h"

namespace Tavi {
  PteditPointCubeNameFilter::PteditPointCubeNameFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_cubeList(new QListWidget) {
    m_cubeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QGridLayout *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Select cube(s) from the list:"), 0, 0);
    grid->addWidget(m_cubeList, 1, 0);
  }


  void PteditPointCubeNameFilter::createCubeList() {
    m_cubeList->setCurrentRow(-1);
    m_cubeList->clear();
    SerialNumberList *cubes = serialNumberList();
    if (!cubes) return;
    for (int i = 0; i < cubes->size(); i++)
      m_cubeList->addItem(FileName(cubes->fileName(i)).name());
  }


  void PteditPointCubeNameFilter::filter() {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    if (!serialNumberList()) {
      message("No cubes to filter");
      return;
    }
    if (m_cubeList->currentRow() < 0) {
      // The navigator's busy cursor goes before the box.
      QApplication::restoreOverrideCursor();
      message("No file selected to filter");
      return;
    }
    QStringList serials;
    for (QListWidgetItem *item : m_cubeList->selectedItems()) {
      // The row serves as the cube's index. The item's text is the file name without its folder,
      // which two cubes may share, so it could not identify the cube.
      serials << serialNumberList()->serialNumber(m_cubeList->row(item));
    }
    ControlNet &net = *controlNet();
    removeFailing(filteredPoints(), [&](int position) {
      // One missing serial number is enough to drop a point: with cubes A and B selected, a point
      // measured in A alone goes.
      for (const QString &serial : serials) {
        if (!net[position]->HasSerialNumber(serial)) return false;
      }
      return true;
    });
    emit filteredListModified();
  }
}
