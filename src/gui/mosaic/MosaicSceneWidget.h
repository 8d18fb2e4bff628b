#ifndef MosaicSceneWidget_h
#define MosaicSceneWidget_h

#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include "ImageList.h"
#include "PvlGroup.h"

class QAction;
class QGraphicsRectItem;
class QGraphicsSceneContextMenuEvent;
class QMenu;
class QPoint;
class QRubberBand;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTransform;
class QXmlStreamWriter;

namespace Tavi {
  class Directory;
  class DisplayProperties;
  class FileName;
  class Image;
  class MosaicGraphicsScene;
  class MosaicGraphicsView;
  class MosaicSceneItem;
  class MosaicTool;
  class ProgressBar;
  class Project;
  class Projection;
  class PvlObject;
  class XmlStackedHandlerReader;
  class ToolPad;

  /**
   * The footprint scene: one graphics scene and view in which the
   * footprints of many images are drawn in one map projection, one
   * MosaicSceneItem per image. Scene coordinates are projection x and
   * negated projection y, so that north is up.
   *
   * A primary scene (withTools) has scroll bars, keeps its zoom when
   * resized and reports its visible area; a world view refits everything on
   * every resize and outline change.
   *
   * Ownership: the scene, the view and the items are children of the
   * widget. The projection is owned only while the own-projection flag is
   * set (made here from a mapping group). A projection handed in through
   * the slot is not owned by the receiving scene; when its maker shared it
   * with shareProjection(), every scene that shows it holds it and the last
   * scene to switch away from it (or to be destroyed) deletes it, so a
   * linked world view never outlives the projection it shows. Everything
   * runs on the GUI thread; the only deferral is the queued selection pass.
   */
  class MosaicSceneWidget : public QWidget {
      Q_OBJECT

    public:
      MosaicSceneWidget(QStatusBar *status, bool showTools, bool internalizeToolBarsAndProgress,
                        Directory *directory, QWidget *parent = nullptr);
      ~MosaicSceneWidget() override;

      MosaicGraphicsView *getView() const {
        return m_graphicsView;
      }
      MosaicGraphicsScene *getScene() const {
        return m_graphicsScene;
      }
      Projection *getProjection() const {
        return m_projection;
      }
      bool cubesSelectable() const {
        return m_cubesSelectable;
      }
      bool userHasTools() const {
        return m_userHasTools;
      }
      QWidget *getProgress();
      Directory *directory() const;

      void enableRubberBand(bool enable);
      void addToPermanent(QToolBar *permanentToolBar);
      void addTo(ToolPad *toolPad);
      void addTo(QMenu *menu);
      void addTo(QToolBar *toolBar);
      //! Every tool's view actions, in tool order.
      QList<QAction *> getViewActions();
      //! The tools in their fixed order: select, zoom, pan, control network, area, find,
      //! grid, and track with a status bar.
      const QList<MosaicTool *> &tools() const {
        return m_tools;
      }
      QList<QAction *> getExportActions();

      //! The new item, or null when the image already has one here.
      MosaicSceneItem *addImage(Image *image);
      MosaicSceneItem *cubeToMosaic(Image *image);
      MosaicSceneItem *cubeToMosaic(DisplayProperties *displayProperties);
      ImageList images();
      ImageList getSelectedCubes() const;
      QStringList cubeFileNames();

      QRectF cubesBoundingRect() const;
      /**
       * Sets the view's scene rectangle: the projection's ground range when
       * it lies within the largest scene (see withinLargestScene), united
       * with the footprints (whose vertices past it are not drawn) and a
       * shown outline.
       */
      void recalcSceneRect();
      /**
       * Whether the point's coordinates are finite and at most 1e10 metres
       * from the origin, as far as the zoom tool lets a view show across.
       * The view's scroll bars count pixels in ints; a scene rectangle that
       * is not finite or is astronomically wide (a damaged Mapping group: a
       * longitude near the largest double, radii of 1e300) gives them a
       * range whose span overflows an int, which Qt's style divides by.
       */
      static bool withinLargestScene(const QPointF &point);
      //! Whether both corners of the rectangle are within the largest scene.
      static bool withinLargestScene(const QRectF &rect);

      //! The actions a project offers for these images; empty unless every one is shown here.
      QList<QAction *> supportedActions(ImageList *images);
      //! The menu of several selected footprints; false when none has an image.
      bool contextMenuEvent(QGraphicsSceneContextMenuEvent *event);
      //! Adds the actions to the menu, a null one as a separator; the menu adopts those without parent.
      static void addActions(QMenu *menu, const QList<QAction *> &actions);

      PvlGroup createInitialProjection(Image *image);
      void setProjection(const PvlGroup &mapping);
      void reprojectItems();
      /**
       * Lets every scene that shows the projection hold it: the last one to
       * switch away from it, or to be destroyed, deletes it. For the maker
       * of a projection that it hands to setProjection(Projection *) and
       * keeps no pointer to.
       */
      static void shareProjection(Projection *projection);

      double moveToTop(MosaicSceneItem *item);
      double moveToBottom(MosaicSceneItem *item);
      double moveUpOne(MosaicSceneItem *item);
      double moveDownOne(MosaicSceneItem *item);
      double moveZ(MosaicSceneItem *item, double newZ, bool shiftOthers);
      double moveToTop(Image *image);
      double moveToBottom(Image *image);
      double moveUpOne(Image *image);
      double moveDownOne(Image *image);
      double moveZ(Image *image, double newZ, bool shiftOthers);
      QList<double> moveToTop(ImageList *images);
      QList<double> moveToBottom(ImageList *images);
      QList<double> moveUpOne(ImageList *images);
      QList<double> moveDownOne(ImageList *images);
      //! The nearest overlapping item above (up) or below, or null.
      MosaicSceneItem *getNextItem(MosaicSceneItem *item, bool up);
      double minimumZ() const {
        return m_minimumZ;
      }
      double maximumZ() const {
        return m_maximumZ;
      }
      static bool zOrderGreaterThan(MosaicSceneItem *first, MosaicSceneItem *second);

      //! Sets whether scene selection changes are ignored; the previous value.
      bool blockSelectionChange(bool block);

      //! The footprint2DView element of a project's directory.xml; nothing without a projection.
      void save(QXmlStreamWriter &stream, Project *project, FileName newProjectRoot) const;
      //! Reads this scene back from the "footprint2DView" element the reader is at.
      void load(XmlStackedHandlerReader *xmlReader);
      //! The "MosaicScene" object; a user error without a projection.
      PvlObject toPvl() const;
      //! Restores projection and tools at once; z values and view wait for their images.
      void fromPvl(const PvlObject &project);
      //! The view transform as the hexadecimal text of its Qt 4.8 stream bytes.
      static QString encodeTransform(const QTransform &transform);
      /**
       * The transform the text encodes. False, with the transform untouched,
       * when the text is no 72-byte encoding or the transform has no inverse:
       * such a view would be blank and its zoom would divide by zero.
       */
      static bool decodeTransform(const QString &text, QTransform *transform);
      //! Whether a SceneVisiblePosition holds a transform that decodes and two integer scroll values.
      static bool viewStateReadable(const PvlObject &position);
      //! Whether the transform is affine and keeps the scene within a billion view pixels, as the scroll bars' ints need.
      bool viewFits(const QTransform &transform) const;

      //! Help pages, each a new parentless scroll area; the widget, when given, is pictured.
      static QWidget *getPreviewHelp(QWidget *worldView = nullptr);
      static QWidget *getLongHelp(QWidget *sceneWidget = nullptr);
      static QWidget *getMapHelp(QWidget *mapHelp = nullptr);
      static QWidget *getControlNetHelp(QWidget *unused = nullptr);
      static QWidget *getGridHelp(QWidget *unused = nullptr);

    signals:
      void mouseEnter();
      void mouseMove(QPointF);
      void mouseLeave();
      void mouseDoubleClick(QPointF);
      void mouseButtonPress(QPointF, Qt::MouseButton);
      void mouseButtonRelease(QPointF, Qt::MouseButton);
      void mouseWheel(QPointF, int delta);
      void projectionChanged(Projection *);
      void rubberBandComplete(QRectF r, Qt::MouseButton s);
      void visibleRectChanged(QRectF);
      void cubesChanged();
      void queueSelectionChanged();

    public slots:
      void addImages(ImageList images);
      void refit();
      void setOutlineRect(QRectF outline);
      void setCubesSelectable(bool selectable);
      void setProjection(Projection *projection);

    protected:
      bool eventFilter(QObject *watched, QEvent *event) override;

    private slots:
      //! Runs the projection dialog; the quick form opens a map file at once.
      void configProjectionParameters();
      void quickConfigProjectionParameters();
      void exportView();
      void saveList();
      void removeMosItem(QObject *item);
      void fitInView();
      void sendVisibleRectChanged();
      void moveUpOne();
      void moveDownOne();
      void moveToTop();
      void moveToBottom();
      void onSelectionChanged();
      void onQueuedSelectionChanged();

    private:
      //! Moves the item of the image whose display properties sent the signal, if it has one here.
      void moveSenderItem(double (MosaicSceneWidget::*move)(MosaicSceneItem *));
      //! Widens the rectangle by the fraction of its size on each side.
      static QRectF widened(const QRectF &rect, double fraction);
      //! The item of an image that has none here: a warning and null.
      MosaicSceneItem *itemForZMove(Image *image);
      //! A move of the image's item; 0 and nothing done without an item.
      double moveImage(Image *image, double (MosaicSceneWidget::*move)(MosaicSceneItem *));
      QList<double> moveImages(ImageList *images, double (MosaicSceneWidget::*move)(MosaicSceneItem *));
      //! The z value a new item gets (a pending one when restored).
      double takeNewItemZ(Image *image);
      //! Lets this scene stop holding a shared projection, deleting it when no scene holds it.
      static void releaseSharedProjection(Projection *projection);
      static void holdSharedProjection(Projection *projection);
      void applyPendingView();

      Directory *m_directory;
      bool m_cubesSelectable;
      bool m_rubberBandEnabled;
      QRubberBand *m_rubberBand;
      std::unique_ptr<QPoint> m_rubberBandOrigin;
      MosaicGraphicsScene *m_graphicsScene;
      MosaicGraphicsView *m_graphicsView;
      Projection *m_projection;
      QList<MosaicSceneItem *> m_items;
      QMap<DisplayProperties *, MosaicSceneItem *> m_itemsByProperties;
      QGraphicsRectItem *m_outlineRect;
      QPointer<QToolButton> m_mapButton;
      QPointer<QAction> m_quickMapAction;
      QList<MosaicTool *> m_tools;
      QPointer<ToolPad> m_toolPad;
      QPointer<QToolBar> m_permanentToolBar;
      QPointer<QToolBar> m_activeToolBar;
      //! A status bar the widget made for itself and did not place.
      std::unique_ptr<QStatusBar> m_unplacedStatusBar;
      QPointer<ProgressBar> m_progress;
      /**
       * The restored z values of images yet to arrive, by image id, in the
       * saved order: a project holding one image twice lists its id twice,
       * and each arriving image of that id takes the next value. An id is
       * dropped once its values are taken.
       */
      std::unique_ptr<QHash<QString, QList<double>>> m_pendingZValues;
      bool m_selectionBlocked;
      bool m_userHasTools;
      bool m_ownProjection;
      bool m_selectionQueued;
      bool m_selectionChangedAgain;
      double m_minimumZ;
      double m_maximumZ;
      std::unique_ptr<PvlObject> m_pendingViewState;
      /**
       * The images of the restored state that the project did not hold (a
       * list the open could not read): id and z value as read, written back
       * after the view's own images so that it shows them again once the
       * list reads.
       */
      QList<QPair<QString, QString>> m_imagesNotHeld;
      class XmlHandler;
      std::vector<std::unique_ptr<XmlHandler>> m_xmlHandlers;
  };
}

#endif
