#ifndef ProjectionConfigDialog_h
#define ProjectionConfigDialog_h

#include <memory>

#include <QDialog>
#include <QPointer>

#include "Pvl.h"

class QLabel;
class QPushButton;
class QShowEvent;
class QTextEdit;

namespace Tavi {
  class MosaicSceneWidget;
  class Projection;

  /**
   * Shows the scene projection's Mapping group as PVL text to view, edit,
   * load and save, says after every edit whether the text makes a
   * projection, and on Ok or Apply gives the scene a projection made from
   * it. In quick configuration it opens the file chooser as soon as it is
   * shown and, when the file makes a projection, applies it and closes.
   *
   * The dialog owns no projection: those made for checking are deleted at
   * once, the one made on apply is shared with the scenes that show it. The
   * scene widget is not owned and may go first. GUI thread only.
   */
  class ProjectionConfigDialog : public QDialog {
      Q_OBJECT

    public:
      ProjectionConfigDialog(MosaicSceneWidget *scene, QWidget *parent);
      ~ProjectionConfigDialog() override;

      void setQuickConfig(bool quickConfig);

    signals:
      void shown();

    public slots:
      void applySettings();
      void readSettings();

    protected:
      void showEvent(QShowEvent *event) override;

    private slots:
      void beginQuickLoad();
      void loadFromFile();
      void saveToFile();
      void refreshWidgetStates();
      void showErrors(int state);

    private:
      //! A projection made from the editor's text; throws when the text is no valid map.
      std::unique_ptr<Projection> createProjection();
      //! The label with the range keywords its Mapping group lacks.
      static Pvl addMissingKeywords(Pvl label);
      static QPushButton *button(const QString &text, const QString &iconName);

      QPointer<QLabel> m_statusLabel;
      QPointer<QLabel> m_errorLabel;
      QPointer<QTextEdit> m_mapTextEdit;
      QPointer<QPushButton> m_loadButton;
      QPointer<QPushButton> m_applyButton;
      QPointer<QPushButton> m_okButton;
      QPointer<MosaicSceneWidget> m_scene;
      bool m_dirty;
      bool m_quickConfig;
  };
}

#endif
