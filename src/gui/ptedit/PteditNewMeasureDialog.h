#ifndef PteditNewMeasureDialog_h
#define PteditNewMeasureDialog_h

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace Tavi {
  class ControlPoint;
  class PteditTool;

  /**
   * Asks which cubes get new measures in the point being edited; the cubes
   * the point is measured in already are not offered.
   */
  class PteditNewMeasureDialog : public QDialog {
      Q_OBJECT

    public:
      PteditNewMeasureDialog(PteditTool *pteditTool, QWidget *parent = nullptr);

      void setFiles(ControlPoint point, QStringList pointFiles);
      QStringList selectedFiles() const;

    private slots:
      void enableOkButton(const QString &text);

    private:
      PteditTool *m_pteditTool;
      QListWidget *m_fileList;
      QPushButton *m_okButton;
  };
}

#endif
