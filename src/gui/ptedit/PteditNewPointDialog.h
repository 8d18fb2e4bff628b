#ifndef PteditNewPointDialog_h
#define PteditNewPointDialog_h

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Tavi {
  class PteditTool;

  /**
   * Asks for the id of a new free control point and the cubes that get its
   * measures. OK is offered only for an id the network does not hold yet.
   * Made per use by the point editor tool, filled, run modally and read.
   */
  class PteditNewPointDialog : public QDialog {
      Q_OBJECT

    public:
      PteditNewPointDialog(PteditTool *pteditTool, QString defaultPointId,
                           QWidget *parent = nullptr);

      void setFiles(QStringList pointFiles);
      QString pointId() const;
      QStringList selectedFiles() const;

    private slots:
      void enableOkButton(const QString &text);

    private:
      PteditTool *m_pteditTool;
      QLabel *m_pointIdLabel;
      QLineEdit *m_pointIdEdit;
      QListWidget *m_fileList;
      QPushButton *m_okButton;
  };
}

#endif
