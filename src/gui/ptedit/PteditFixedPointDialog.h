#ifndef PteditFixedPointDialog_h
#define PteditFixedPointDialog_h

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Tavi {
  class PteditTool;

  /**
   * Asks for the id and the type (fixed or constrained) of a new ground
   * point and the cubes that get its measures. OK waits for an edit of the
   * id; an id the network holds already is refused by the tool afterwards.
   */
  class PteditFixedPointDialog : public QDialog {
      Q_OBJECT

    public:
      PteditFixedPointDialog(PteditTool *pteditTool, QString defaultPointId,
                             QWidget *parent = nullptr);

      void setFiles(QStringList pointFiles);
      QString pointId() const;
      bool isFixed() const;
      bool isConstrained() const;
      QStringList selectedFiles() const;

    private slots:
      void enableOkButton(const QString &text);

    private:
      PteditTool *m_pteditTool;
      QLabel *m_pointIdLabel;
      QLineEdit *m_pointIdEdit;
      QRadioButton *m_fixedButton;
      QRadioButton *m_constrainedButton;
      QListWidget *m_fileList;
      QPushButton *m_okButton;
  };
}

#endif
