#ifndef Control_h
#define Control_h

#include <memory>

#include <QObject>
#include <QString>
#include <QUuid>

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
      //! Removes the network file and then its folder when that is empty.
      void deleteFromDisk();

    signals:
      //! The network is about to be deleted (closed, moved or its control destroyed).
      void controlNetClosing(Control *control);

    public slots:
      void updateFileName(Project *project);

    private:
      class XmlHandler;

      std::unique_ptr<ControlNet> m_controlNet;
      ControlDisplayProperties *m_displayProperties;
      QString m_fileName;
      std::unique_ptr<QUuid> m_id;
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };
}

#endif
