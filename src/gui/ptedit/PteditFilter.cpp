/*
 * Gives the filter panels their access to the navigator's data and the shared way of shortening a
 * list. The navigator is held by a QPointer, so the list and network getters return null once it
 * is gone.
 */
#include "PteditFilter.h"

#include <vector>

#include <QMessageBox>

#include "ControlNet.h"
#include "PteditNavTool.h"

namespace Tavi {
  PteditFilter::PteditFilter(PteditNavTool *navTool, QWidget *parent)
      : QWidget(parent), m_navTool(navTool) {
  }


  PteditFilter::~PteditFilter() = default;


  SerialNumberList *PteditFilter::serialNumberList() {
    return m_navTool ? m_navTool->serialNumberList() : nullptr;
  }


  const SerialNumberList *PteditFilter::serialNumberList() const {
    return m_navTool ? m_navTool->serialNumberList() : nullptr;
  }


  ControlNet *PteditFilter::controlNet() {
    return m_navTool ? m_navTool->controlNet() : nullptr;
  }


  const ControlNet *PteditFilter::controlNet() const {
    return m_navTool ? m_navTool->controlNet() : nullptr;
  }


  // References cannot be null, so this and the three getters below need a living navigator; a
  // non-null serialNumberList() proves there is one.
  QList<int> &PteditFilter::filteredPoints() {
    return m_navTool->filteredPoints();
  }


  const QList<int> &PteditFilter::filteredPoints() const {
    return m_navTool->filteredPoints();
  }


  QList<int> &PteditFilter::filteredImages() {
    return m_navTool->filteredImages();
  }


  const QList<int> &PteditFilter::filteredImages() const {
    return m_navTool->filteredImages();
  }


  void PteditFilter::filter() {
  }


  // With 4, 7, 9, 12 and a test that fails for 7, kept is 1, 0, 1, 1; the second loop writes 4, 9,
  // 12 to the front and the erase drops the left-over last entry.
  void PteditFilter::removeFailing(QList<int> &list, const std::function<bool(int)> &passes) {
    std::vector<char> kept(list.size());
    for (int i = list.size() - 1; i >= 0; i--) kept[i] = passes(list[i]);
    int next = 0;
    for (int i = 0; i < list.size(); i++) {
      if (kept[i]) list[next++] = list[i];
    }
    list.erase(list.begin() + next, list.end());
  }


  void PteditFilter::message(const QString &text, const QString &title) {
    QMessageBox::information(parentWidget(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
  }
}
