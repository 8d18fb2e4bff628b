#ifndef SpecialPixelTool_h
#define SpecialPixelTool_h

#include <memory>

#include <QColor>

#include "Tool.h"

class QAction;
class QDialog;
class QMenu;
class QSettings;
class QToolBar;
class QToolButton;

namespace Tavi {
  class Workspace;

  /**
   * The viewer tool that chooses the display colours of the special
   * pixels (Null, the instrument and representation saturations), of the
   * values beyond a stretch's pairs and of the viewport background, and
   * pushes them into every viewport of the workspace, also into each new
   * one. The colours chosen live in the dialog's swatches; the colour
   * scheme is kept in "$HOME/.Tavi/<parent's title>/Special Pixel Tool.config"
   * and is saved only after "Default Color" was pressed.
   *
   * Ownership: the action and the dialog belong to the parent widget, the
   * swatches to the dialog, the settings object to the tool. GUI thread
   * only.
   */
  class SpecialPixelTool : public Tool {
      Q_OBJECT

    public:
      explicit SpecialPixelTool(QWidget *parent);
      ~SpecialPixelTool() override;

      QString menuName() const override;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolBar) override;
      void addTo(Workspace *workspace) override;
      using Tool::addTo;

      //! The settings file, under the parent's current window title.
      QString settingsFileName() const;

    public slots:
      void updateTool() override;

    signals:
      void setDefaultColors();

    private slots:
      void apply();
      void setNullColor();
      void setLisColor();
      void setLrsColor();
      void setLdsColor();
      void setHisColor();
      void setHrsColor();
      void setHdsColor();
      void setBgColor();
      void defaultBW();
      void defaultColor();

    private:
      void setColor(QToolButton *button);
      static void paintSwatch(QToolButton *button, const QColor &color);
      static QColor swatchColor(const QToolButton *button);
      void readSettings();
      void writeSettings();

      QAction *m_action;
      QWidget *m_parent;
      QDialog *m_dialog;
      QColor m_nullColor;
      QColor m_lisColor;
      QColor m_lrsColor;
      QColor m_ldsColor;
      QColor m_hisColor;
      QColor m_hrsColor;
      QColor m_hdsColor;
      QColor m_bgColor;
      QToolButton *m_nullButton;
      QToolButton *m_lisButton;
      QToolButton *m_lrsButton;
      QToolButton *m_ldsButton;
      QToolButton *m_hisButton;
      QToolButton *m_hrsButton;
      QToolButton *m_hdsButton;
      QToolButton *m_bgButton;
      std::unique_ptr<QSettings> m_settings;
      bool m_useColorScheme;
  };
}

#endif
