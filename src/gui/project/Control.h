#ifndef Control_h
#define Control_h

#include <memory>

#include <QObject>
#include <QString>
#include <QUuid>

#include "ClosedEditorTrees.h"
#include "FileName.h"

class QXmlStreamWriter;

namespace Tavi {
  class ControlDisplayProperties;
  class ControlNet;
  class Project;
  class XmlStackedHandlerReader;

  /**
   * A project's handle on one control network file: where it lies, the
   * network once read, a project-wide id and the display properties through
   * which views show it. The control owns its network; closing the network
   * or moving the file deletes it, and the next controlNet() reads it again.
   * It notes whether the network it holds was changed since it was read or
   * last written (the network's own announcements and those of the views
   * that edit it, through setModified()), so that a save in place writes
   * exactly the networks that changed.
   *
   * The control outlives the views of its network: they close on
   * controlNetClosing(), before the network goes. A view that closes leaves
   * its trees, still being freed on the pool, to the control
   * (closedEditorTrees()), whose items listen to the network until they are
   * freed: the control keeps them, the views of the network await them
   * before they delete anything of it, and when the network goes while the
   * control holds any, it goes on the pool after them (NetworkRetirement)
   * instead of here; from then on nothing of the control's reaches it. So
   * neither a view's close nor the network's waits for the trees. GUI
   * thread only, once the control is handed over from the thread that made
   * it.
   */
  class Control : public QObject {
      Q_OBJECT

    public:
      //! Reads the network at once.
      Control(QString cNetFileName, QObject *parent = nullptr);
      //! Adopts a network already read from that file.
      Control(ControlNet *controlNet, QString cNetFileName, QObject *parent = nullptr);
      //! Reads itself from the controlNet element the reader stands at; files resolve against cnetFolder.
      Control(FileName cnetFolder, XmlStackedHandlerReader *xmlReader, QObject *parent = nullptr);
      ~Control() override;

      ControlNet *controlNet();
      void openControlNet();
      void closeControlNet();

      ControlDisplayProperties *displayProperties();
      const ControlDisplayProperties *displayProperties() const;
      QString fileName() const;
      //! The id without braces.
      QString id() const;

      void save(QXmlStreamWriter &stream, const Project *project, FileName newProjectRoot) const;
      void copyToNewProjectRoot(const Project *project, FileName newProjectRoot);
      //! Has a changed network written over its file with the other files of the project's save.
      void saveChanges(const Project *project);
      //! Removes the network file and then its folder when that is empty.
      void deleteFromDisk();
      //! Whether the network held was changed since it was read or last written.
      bool isModified() const;
      //! Where the network's views leave their trees when they close.
      ZeruRir::ClosedEditorTrees *closedEditorTrees();

    signals:
      //! The network is about to be deleted (closed, moved or its control destroyed).
      void controlNetClosing(Control *control);
      //! The network held became changed, or no longer is (written, closed or read again).
      void modifiedChanged(bool modified);

    public slots:
      void updateFileName(Project *project);
      //! The network held was changed (by a view that edits it, say).
      void setModified();

    private:
      class XmlHandler;

      //! Watches the network for changes it announces itself.
      void followChanges();
      void setModifiedState(bool modified);

      std::unique_ptr<ControlNet> m_controlNet;
      bool m_modified = false;
      ControlDisplayProperties *m_displayProperties;
      QString m_fileName;
      std::unique_ptr<QUuid> m_id;
      std::unique_ptr<XmlHandler> m_xmlHandler;
      //! The trees of the network's closed views, until the network goes with them.
      ZeruRir::ClosedEditorTrees m_closedEditorTrees;
  };
}

#endif
