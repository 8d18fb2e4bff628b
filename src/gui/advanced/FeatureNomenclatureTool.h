#ifndef FeatureNomenclatureTool_h
#define FeatureNomenclatureTool_h

#include <memory>
#include <vector>

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPointF>
#include <QRect>

#include "FeatureNomenclature.h"
#include "Tool.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace Tavi {
  class MdiCubeViewport;
  class UniversalGroundMap;

  /**
   * The viewer tool that labels the named surface features of a body on
   * every georeferenced viewport. It asks the nomenclature service once per
   * viewport for the features inside its cube's ground range, projects them
   * into the cube once, lists them in a combo box of its page and draws
   * their names, and optionally marks of their extents, over the image;
   * the user can centre a viewport on a feature, see its details, open its
   * page or copy its address.
   *
   * One flag, nomenclature enabled (the "Name Features" box), switches the
   * whole display; searching is the state in which queries are out. A
   * query always ends its viewport, failed or not, so the tool never stays
   * busy. Settings live in "$HOME/.Tavi/cubescope/nomenclature.config",
   * whatever the application's name.
   *
   * Ownership: the tool owns its query objects (one per viewport being
   * searched) and its displays (at most one per viewport); a display
   * refers to its viewport through a guarded pointer, and a display whose
   * viewport is gone is left alone until it is removed. The page's widgets
   * belong to the page and are held through guarded pointers. GUI thread
   * only.
   */
  class FeatureNomenclatureTool : public Tool {
      Q_OBJECT

    public:
      //! Which marks of a feature's extent are drawn around its label.
      enum VectorType {
        None = 0,
        Arrows4 = 1,
        Arrows8 = 2,
        Box = 3
      };

      /**
       * One feature projected into one viewport's cube: the image position
       * of its centre and of the points of its extent.
       */
      class FeaturePosition {
        public:
          FeaturePosition();
          FeaturePosition(MdiCubeViewport *viewport, FeatureNomenclature::Feature feature,
                          VectorType vectorType);
          FeaturePosition(const FeaturePosition &other);
          ~FeaturePosition();

          FeaturePosition &operator=(const FeaturePosition &other);
          void swap(FeaturePosition &other);

          bool isValid() const;
          QPair<double, double> center() const;
          QList<QPair<double, double>> edges() const;
          FeatureNomenclature::Feature &feature();
          const FeatureNomenclature::Feature &feature() const;

          void applyExtentType(VectorType vectorType);

        private:
          double m_centerLine;
          double m_centerSample;
          //! The viewport's ground map; not owned, shared by copies.
          UniversalGroundMap *m_groundMap;
          QList<QPair<double, double>> m_featureEdgeLineSamples;
          FeatureNomenclature::Feature m_feature;
      };

      //! Where one feature's label and marks fall on the screen in the current view.
      class FeatureDisplayPosition {
        public:
          FeatureDisplayPosition();
          FeatureDisplayPosition(QRect textArea, QRect fullDisplayArea,
                                 QList<QPoint> edgePoints);
          FeatureDisplayPosition(const FeatureDisplayPosition &other);
          ~FeatureDisplayPosition();

          FeatureDisplayPosition &operator=(const FeatureDisplayPosition &other);
          void swap(FeatureDisplayPosition &other);

          QRect textArea() const;
          QRect displayArea() const;
          QList<QPoint> edgePoints() const;

        private:
          QRect m_textArea;
          QRect m_fullDisplayArea;
          QList<QPoint> m_edgePoints;
      };

      /**
       * The features of one viewport with their screen layout: labels are
       * laid out in list order and one that would overlap an earlier one is
       * dropped, so larger features win. A layout holds only for the cube
       * range it was made for; painting checks the range first and draws
       * nothing while the view has moved on.
       */
      class ViewportFeatureDisplay {
        public:
          ViewportFeatureDisplay();
          ViewportFeatureDisplay(FeatureNomenclatureTool *tool, MdiCubeViewport *sourceViewport,
                                 QList<FeatureNomenclature::Feature> features,
                                 VectorType vectorType);
          ViewportFeatureDisplay(const ViewportFeatureDisplay &other);
          ~ViewportFeatureDisplay();

          ViewportFeatureDisplay &operator=(const ViewportFeatureDisplay &other);
          void swap(ViewportFeatureDisplay &other);

          //! The viewport; null once it is gone.
          MdiCubeViewport *sourceViewport() const;
          QList<FeatureNomenclature::Feature> features();
          QList<FeaturePosition> featurePositions();
          QList<FeatureDisplayPosition> displayPositions() const;
          QPair<QPointF, QPointF> viewportCubeRange() const;

          void applyExtentType(VectorType vectorType);
          void handleViewChanged(FeatureNomenclatureTool *tool);
          void paint(QPainter *painter, bool showVectors, VectorType vectorType,
                     bool approvedOnly) const;
          void handleMouseClicked(FeatureNomenclatureTool *tool, QPoint mouseClickPos,
                                  Qt::MouseButton mouseButton);
          void centerFeature(FeatureNomenclature::Feature feature);

        private:
          void paintArrows(QPainter *painter, const QRect &textArea,
                           const QList<QPoint> &edgePoints) const;

          QPointer<MdiCubeViewport> m_sourceViewport;
          QList<FeaturePosition> m_featurePositions;
          QList<FeatureDisplayPosition> m_featureScreenAreas;
          QPair<QPointF, QPointF> m_viewportCubeRange;
      };

      explicit FeatureNomenclatureTool(QWidget *parent);
      ~FeatureNomenclatureTool() override;

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void paintViewport(MdiCubeViewport *vp, QPainter *painter) override;

      bool defaultEnabled() const;
      QColor fontColor() const;
      int fontSize() const;
      bool showApprovedOnly() const;
      VectorType vectorType() const;

      void setDefaultEnabled(bool defaultEnabled);
      void setFontColor(QColor color);
      void setFontSize(int newFontSize);
      void setShowApprovedOnly(bool approvedOnly);
      void setVectorType(VectorType vectorType);

      void showFeatureDetails(FeatureNomenclature::Feature feature);
      void showFeatureWebsite(FeatureNomenclature::Feature feature);
      void centerOnFeature(MdiCubeViewport *viewport, FeatureNomenclature::Feature feature);

      ViewportFeatureDisplay *viewportFeatureDisplay(MdiCubeViewport *viewport);
      const ViewportFeatureDisplay *viewportFeatureDisplay(MdiCubeViewport *viewport) const;
      bool viewportFeaturesFound(MdiCubeViewport *viewport) const;
      //! The live viewports that have a display, in display order.
      QList<MdiCubeViewport *> viewportsWithFoundNomenclature();

      //! The settings file, "$HOME/.Tavi/cubescope/nomenclature.config" expanded.
      static QString settingsFileName();

    public slots:
      void updateTool() override;

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void findNomenclatureStateChanged(int state);
      void onToolActivated();
      void configure();
      void showDisclaimer();
      void featureSelected();
      void centerOnSelectedFeature();
      void featuresIdentified(FeatureNomenclature *searcher);
      void nomenclaturePositionsOutdated();

    private:
      QWidget *dialogParent() const;
      void repaintViewports();
      void repaintViewport(MdiCubeViewport *viewport);
      bool isOpen(MdiCubeViewport *viewport);
      void findMissingNomenclature();
      void findMissingNomenclature(MdiCubeViewport *viewport);
      void viewportDone(MdiCubeViewport *viewport);
      void featuresForViewportFound(MdiCubeViewport *viewport);
      //! Inserts the feature's item; cubeName is the viewport's cube file name without folder.
      void insertFeature(MdiCubeViewport *viewport, const QString &cubeName,
                         const FeatureNomenclature::Feature &feature);
      void rebuildFeaturesCombo();
      void removeFeatureDisplay(MdiCubeViewport *viewport);
      void removeClosedDisplays();
      void clearSearchers();
      void toolStateChanged();
      void readSettings();
      void writeSettings();

      QPointer<QAction> m_nomenclatureAction;
      QPointer<QCheckBox> m_nomenclatureEnabledCheckBox;
      QPointer<QComboBox> m_foundFeaturesCombo;
      QPointer<QPushButton> m_nomenclatureCenterButton;
      QPointer<QPushButton> m_nomenclatureOptionsButton;
      QPointer<QPushButton> m_disclaimerButton;
      QPointer<QProgressBar> m_queryingProgress;
      //! A query under way, by the viewport it is for (null once that viewport is gone).
      struct Searcher {
        QPointer<MdiCubeViewport> viewport;
        FeatureNomenclature *query;
      };

      std::vector<Searcher>::iterator findSearcher(MdiCubeViewport *viewport);

      std::vector<std::unique_ptr<ViewportFeatureDisplay>> m_foundNomenclature;
      std::vector<Searcher> m_nomenclatureSearchers;
      bool m_nomenclatureEnabled;
      QString m_disclaimerText;
      int m_fontSize;
      QColor m_fontColor;
      bool m_defaultEnabled;
      bool m_disclaimedAlready;
      VectorType m_extentType;
      bool m_showApprovedOnly;
  };
}

#endif
