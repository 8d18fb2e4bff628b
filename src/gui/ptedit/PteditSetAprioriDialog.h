#ifndef PteditSetAprioriDialog_h
#define PteditSetAprioriDialog_h

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui_PteditSetAprioriDialog.h"

class QListWidgetItem;

namespace Tavi {
  class PteditTool;

  /**
   * The navigator's dialog for the selected points: "Set Apriori" replaces
   * the a priori ground point of every selected point that is not
   * edit-locked and has a priori coordinates (from values typed, the
   * reference measure's ground position or the average of the measures)
   * and sets its a priori sigmas; the edit-locked points are listed, and
   * unchecking one releases its lock.
   *
   * It works on the point editor tool's network directly and tells of each
   * change. It keeps the ids of the points it was given, not the rows of the
   * navigator's list, which the navigator may rebuild while it is open.
   */
  class PteditSetAprioriDialog : public QDialog, public Ui::PteditSetAprioriDialog {
      Q_OBJECT

    public:
      PteditSetAprioriDialog(PteditTool *pteditTool, QWidget *parent = nullptr);
      ~PteditSetAprioriDialog() override;

      void setPoints(QList<QListWidgetItem *> selectedPoints);

    signals:
      void pointChanged(QString pointId);
      void netChanged();

    private slots:
      void setApriori();
      void unlockPoint(QListWidgetItem *item);

    private:
      void fillLineEdits();
      void clearLineEdits();

      QStringList m_points;
      PteditTool *m_pteditTool;
  };
}

#endif
