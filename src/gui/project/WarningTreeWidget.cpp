/*
 * Shows texts as rows of a headerless tree, which owns the items added to it.
 */
#include "WarningTreeWidget.h"

namespace Tavi {
  WarningTreeWidget::WarningTreeWidget(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
  }

  WarningTreeWidget::~WarningTreeWidget() = default;

  void WarningTreeWidget::showWarning(QString text) {
    addTopLevelItem(new QTreeWidgetItem(QStringList(text)));
  }
}
