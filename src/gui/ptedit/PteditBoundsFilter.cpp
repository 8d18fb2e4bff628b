/*
 * Lays out a panel with two optional bounds and filters the network's points by a measure's error.
 * Ticking or unticking a box goes through clearEdit(), which keeps each field in step with its
 * box. filterByError() reads the fields, tests each listed point with within(), rewrites the list
 * in place in order of error and then signals the change.
 */
#include "PteditBoundsFilter.h"

#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMultiMap>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Statistics.h"

namespace Tavi {
  PteditBoundsFilter::PteditBoundsFilter(PteditNavTool *navTool, QWidget *parent,
                                         const QString &title, const QString &lessText,
                                         const QString &greaterText, const QString &unit,
                                         bool greaterTicked)
      : PteditFilter(navTool, parent), m_lessBox(new QCheckBox(lessText)),
        m_greaterBox(new QCheckBox(greaterText)), m_lessEdit(new QLineEdit),
        m_greaterEdit(new QLineEdit) {
    QGridLayout *grid = new QGridLayout(this);
    if (!title.isEmpty()) grid->addWidget(new QLabel(title), 0, 0, 1, 2);
    grid->addWidget(m_lessBox, 1, 0, 1, 2);
    grid->addWidget(m_lessEdit, 2, 0);
    grid->addWidget(m_greaterBox, 3, 0, 1, 2);
    grid->addWidget(m_greaterEdit, 4, 0);
    if (!unit.isEmpty()) {
      // One label serves both fields: placed again, it ends beside the second.
      QLabel *units = new QLabel(unit);
      grid->addWidget(units, 2, 1);
      grid->addWidget(units, 4, 1);
    }
    grid->addWidget(new QLabel, 5, 0);
    grid->setRowStretch(5, 50);

    m_greaterBox->setChecked(greaterTicked);
    connect(m_lessBox, &QCheckBox::clicked, this, &PteditBoundsFilter::clearEdit);
    connect(m_greaterBox, &QCheckBox::clicked, this, &PteditBoundsFilter::clearEdit);
    // The clicked signal comes from the user's clicks and not from setChecked(), so the fields are
    // matched to the starting ticks by hand.
    clearEdit();
  }


  void PteditBoundsFilter::clearEdit() {
    for (const auto &[box, edit] : {std::make_pair(m_lessBox, m_lessEdit),
                                    std::make_pair(m_greaterBox, m_greaterEdit)}) {
      if (box->isChecked()) {
        edit->setEnabled(true);
      }
      else {
        // Unticking discards the typed bound; ticking the box again starts with an empty field.
        edit->clear();
        edit->setEnabled(false);
      }
    }
  }


  // The less box goes with upper and the greater box with lower. With both ticked, lower 2 and
  // upper 5, a value of 3 passes while 2 and 5 fail. If lower is not below upper, nothing passes.
  bool PteditBoundsFilter::within(double lower, double upper, double value) const {
    const bool less = m_lessBox->isChecked();
    const bool greater = m_greaterBox->isChecked();
    if (less && greater) return lower < value && value < upper;
    if (less) return value < upper;
    if (greater) return value > lower;
    return true;
  }


  void PteditBoundsFilter::filterByError(double (ControlMeasure::*getter)() const) {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    if ((m_lessBox->isChecked() && m_lessEdit->text().isEmpty()) ||
        (m_greaterBox->isChecked() && m_greaterEdit->text().isEmpty())) {
      message("Error value must be entered");
      return;
    }
    // The field of an unticked box is empty and reads as 0, a value within() does not look at.
    const double upper = m_lessEdit->text().toDouble();
    const double lower = m_greaterEdit->text().toDouble();
    const bool bounded = m_lessBox->isChecked() || m_greaterBox->isChecked();

    ControlNet &net = *controlNet();
    QList<int> &points = filteredPoints();
    // A passing point goes before those of an equal error already there, so
    // that, walking from the end, equal errors keep their order.
    QMultiMap<double, int> byError;
    // With no box ticked the list keeps its points and their order: the map stays empty, the loop
    // below writes nothing, and the signal is still sent.
    if (bounded) {
      removeFailing(points, [&](int position) {
        const double error = net[position]->GetStatistic(getter).Maximum();
        if (!within(lower, upper, error)) return false;
        // QMultiMap gives the latest insertion first among equal keys. If points 4 and 7 have the
        // same error, the walk inserts 7 and then 4, and reading the map gives 4, 7 again.
        byError.insert(error, position);
        return true;
      });
    }
    // The map holds one entry for each point that stayed, so writing from index 0 replaces the
    // whole list, smallest error first.
    int next = 0;
    for (auto entry = byError.constBegin(); entry != byError.constEnd(); ++entry) {
      points[next++] = entry.value();
    }
    emit filteredListModified();
  }
}
