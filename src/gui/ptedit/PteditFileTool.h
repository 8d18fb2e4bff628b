#ifndef PteditFileTool_h
#define PteditFileTool_h

#include <QPointer>
#include <QString>

#include "FileTool.h"

class QAction;
class QMenu;
class QWidget;

namespace Tavi {
  class ControlNet;
  class ControlPoint;
  class PteditTool;
  class SerialNumberList;

  /**
   * The control point editor's File menu: it opens a cube list and then a
   * control network (or starts a new network for the listed cubes), saves
   * the network, asks before a modified network would be lost, opens the
   * cubes the navigator asks for, and carries the ground and radius source
   * entries, which it passes on as signals.
   *
   * The network and the list belong to the point editor tool; they are
   * filled here in place, by assignment, so that every pointer to them stays
   * valid. Networks are always written in the default binary form.
   */
  class PteditFileTool : public FileTool {
      Q_OBJECT

    public:
      PteditFileTool(PteditTool *pteditTool, QWidget *parent);
      ~PteditFileTool() override;

      void addTo(QMenu *menu) override;
      using FileTool::addTo;

      SerialNumberList *serialNumberList();
      ControlNet *controlNet();
      /**
       * Opens the cube list and the network (a new one for an empty name) as
       * open() does once they are chosen, its errors in its boxes: the
       * editor program's command line.
       */
      void openFiles(const QString &listFile, const QString &netFile);
      /**
       * True when the network may be left: it has no unsaved changes, or the
       * user chose not to save them, or saved them through Save As when asked.
       */
      bool mayLeaveNetwork();

    signals:
      void serialNumberListUpdated();
      void controlNetworkUpdated(QString cNetName);
      void newControlNetwork(ControlNet *net);
      void newGroundFile();
      void newDemFile();

    public slots:
      void open() override;
      void exit() override;
      void save() override;
      void saveAs() override;
      void loadPointImages(ControlPoint *point);
      void loadImage(QString serialNumber);
      void setDirty();

    private:
      QWidget *parentWidget() const;
      void error(const QString &text);
      //! Asks whether to save the modified network: Yes, No or Cancel as the box's buttons.
      int askToSave(const QString &title);
      //! False, after its error box, when the list cannot be read.
      bool readCubeList(const QString &listFile, SerialNumberList &cubes);
      //! Reads the network (a new one for an empty name) for the cubes and puts both in place.
      void openNetwork(SerialNumberList &cubes, const QString &netFile);
      //! Save As, true when the network was written.
      bool saveNetworkAs();

      QString m_cnetFileName;
      bool m_isDirty;
      QPointer<QAction> m_openGround;
      QPointer<QAction> m_openDem;
      PteditTool *m_pteditTool;
  };
}

#endif
