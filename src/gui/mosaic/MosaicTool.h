#ifndef MosaicTool_h
#define MosaicTool_h

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "PvlObject.h"

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolBar;
class QWidget;

namespace Tavi {
  class MosaicSceneWidget;
  class TProjection;
  class ToolPad;

  /**
   * The base of the footprint scene's tools. A tool belongs to one scene
   * widget (its QObject parent) and hears every mouse signal of it, active
   * or not; it offers a pad button (its primary action), a widget on the
   * scene's "Active Tool" bar that shows only while the tool is active, view
   * actions, and may keep state in a saved scene under its PVL object name.
   *
   * Ownership: the primary action is the tool's child; the tool-bar action
   * (which owns the tool-bar widget) is deleted with the tool unless its tool
   * bar went first, which nulls it. GUI thread only.
   */
  class MosaicTool : public QObject {
      Q_OBJECT

    public:
      explicit MosaicTool(MosaicSceneWidget *widget);
      ~MosaicTool() override;

      bool isActive() const {
        return m_active;
      }
      MosaicSceneWidget *getWidget() const {
        return m_widget;
      }

      virtual void addTo(QMenu *menu);
      virtual void addTo(ToolPad *toolPad);
      virtual void addTo(QToolBar *toolBar);
      virtual QList<QAction *> getViewActions();
      virtual PvlObject toPvl() const;
      virtual void fromPvl(const PvlObject &obj);
      virtual QString projectPvlObjectName() const;

    signals:
      void activated(bool);

    public slots:
      void activate(bool active);
      virtual void updateTool();
      virtual void mouseEnter();
      virtual void mouseMove(QPointF);
      virtual void mouseLeave();
      virtual void mouseDoubleClick(QPointF);
      virtual void mouseButtonPress(QPointF, Qt::MouseButton s);
      virtual void mouseButtonRelease(QPointF, Qt::MouseButton s);
      virtual void mouseWheel(QPointF, int delta);
      virtual void rubberBandComplete(QRectF r, Qt::MouseButton s);

    protected slots:
      void toolBarDestroyed(QObject *toolBarAction);

    protected:
      virtual QAction *getPrimaryAction() = 0;
      virtual QWidget *getToolBarWidget();
      void enableToolBar();
      void disableToolBar();
      //! A picture from the base data area's icons folder; null when missing.
      QPixmap getIcon(QString iconName) const;

      //! The scene's projection when it is a triaxial one, else null.
      TProjection *triaxialProjection() const;
      //! Whether the field's validator takes its text as it stands.
      static bool isAcceptable(const QLineEdit *field);
      //! Adds labelled latitude (-90 to 90) and longitude fields to a tool-bar layout.
      void addGroundFields(QHBoxLayout *layout, QLineEdit **latitude, QLineEdit **longitude);
      /**
       * The projection set to a left click of the active tool inside the
       * scene, or null when the click is none of that or lies off the body.
       */
      TProjection *clickedGround(QPointF point, Qt::MouseButton button) const;
      //! Puts the projection's latitude and longitude into the fields, 10 significant digits.
      static void showGround(TProjection *projection, QLineEdit *latitude, QLineEdit *longitude);

    private:
      bool m_active;
      MosaicSceneWidget *m_widget;
      QAction *m_primaryAction;
      QAction *m_toolBarAction;
  };
}

#endif
