#ifndef MosaicControlNetTool_h
#define MosaicControlNetTool_h

#include <QString>

#include "MosaicTool.h"

class QLabel;
class QPushButton;

namespace Tavi {
  class ControlNet;
  class ControlNetGraphicsItem;
  class Image;
  class ImageList;

  /**
   * Lays one control network over the footprint scene: opens it (from the
   * project's networks or a file), hands it to a ControlNetGraphicsItem,
   * recolours footprints by the network's islands or at random, and holds
   * the movement-arrow settings, which apply to the next network too.
   *
   * Ownership: the tool owns the network and deletes the graphics item when
   * it closes the network; on its own destruction it leaves the item to the
   * scene. Its widgets belong to the tool-bar widget once placed; every
   * widget and the item tell objectDestroyed() when they go, which nulls the
   * pointer, and every use tests it first. GUI thread only.
   */
  class MosaicControlNetTool : public MosaicTool {
      Q_OBJECT

    public:
      enum MovementColorSource {
        ArrowsHidden = 0,
        ArrowsBlack = 1,
        ArrowsByMeasureCount = 2,
        ArrowsByResidualMagnitude = 3
      };

      explicit MosaicControlNetTool(MosaicSceneWidget *scene);
      ~MosaicControlNetTool() override;

      PvlObject toPvl() const override;
      void fromPvl(const PvlObject &obj) override;
      QString projectPvlObjectName() const override;

      MovementColorSource movementArrowColorSource() const;
      //! The brightest measure count, -1 when unset.
      int maxMovementColorMeasureCount() const;
      //! The brightest residual magnitude, Null when unset.
      double maxMovementColorResidualMagnitude() const;
      void setMovementArrowColorSource(MovementColorSource source, int brightestMeasureCount,
                                       double brightestResidualMagnitude);

      static QString toString(MovementColorSource source);
      static MovementColorSource fromMovementColorSourceString(QString string);

      //! The network shown, or null.
      ControlNet *controlNet() const {
        return m_controlNet;
      }
      ControlNetGraphicsItem *graphicsItem() const {
        return m_controlNetGraphics;
      }
      QString controlNetFile() const {
        return m_controlNetFile;
      }

    public slots:
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;

    protected:
      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

    private slots:
      void configMovement();
      void updateTool() override;
      void openControlNet();
      void displayConnectivity();
      void displayControlNet();
      void closeNetwork();
      void loadNetwork();
      void randomizeColors();
      void objectDestroyed(QObject *object);

    private:
      //! Takes the image of the serial number out of the list; null when none is there.
      Image *takeImage(QString serialNumber, ImageList &images);
      QPushButton *makeButton(const QString &text, const QString &toolTip, const char *slot);
      //! Offers the project's networks; nothing without a control list.
      void chooseProjectNetwork();
      //! Offers a file chooser starting in the current folder.
      void chooseNetworkFile();
      //! Checks Display after an opener's load; the new marks are visible already.
      void checkDisplayWhenOpen();

      QPushButton *m_loadControlNetButton;
      QPushButton *m_displayControlNetButton;
      QPushButton *m_displayConnectivity;
      QPushButton *m_configMovement;
      QPushButton *m_closeNetwork;
      QPushButton *m_randomizeColors;
      ControlNet *m_controlNet;
      ControlNetGraphicsItem *m_controlNetGraphics;
      QLabel *m_controlNetFileLabel;
      QString m_controlNetFile;
      MovementColorSource m_movementArrowColorSource;
      int m_measureCount;
      double m_residualMagnitude;
  };
}

#endif
