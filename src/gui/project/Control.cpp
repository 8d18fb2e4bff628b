/*
 * Binds a network file to the object read from it. The network may be absent: controlNet() reads
 * it on demand, closeControlNet() lets it go, and changing the path closes it first. m_modified is
 * true only while a network is held, and setModifiedState() is the one place that changes it after
 * construction. Moving to another project root takes two steps, copyToNewProjectRoot() to write
 * the file there and then updateFileName() to point at it. Failures to read or remove a file leave
 * as IException.
 */
#include "Control.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

#include "ControlDisplayProperties.h"
#include "ControlNet.h"
#include "IException.h"
#include "Project.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  // The SAX classes of Qt XML, such as QXmlAttributes, are marked deprecated; the warning is
  // silenced for this handler alone.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Fills a control from its controlNet element, reading the network it names.
  class Control::XmlHandler : public XmlStackedHandler {
    public:
      XmlHandler(Control *control, FileName cnetFolder)
          : m_control(control), m_cnetFolder(cnetFolder) {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        if (XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          if (localName == "controlNet") {
            const QString id = atts.value("id");
            const QString fileName = atts.value("fileName");
            if (!id.isEmpty()) {
              m_control->m_id = std::make_unique<QUuid>(id);
            }
            if (!fileName.isEmpty()) {
              Project::requirePlainName(fileName,
                                        m_cnetFolder.expanded() + "/controlNetworks.xml");
              m_control->m_fileName = m_cnetFolder.expanded() + "/" + fileName;
              // A save in place writes the network over its file.
              Project::requireNoLinkBelow(m_cnetFolder.expanded(), m_control->m_fileName);
              // Reads the network during the parse, so an unreadable file throws here and not at
              // the first controlNet().
              m_control->openControlNet();
            }
          }
          else if (localName == "displayProperties") {
            m_control->m_displayProperties = new ControlDisplayProperties(reader());
            // This constructor takes no parent, so ownership is given to the control separately.
            m_control->m_displayProperties->setParent(m_control);
          }
        }
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        // The checks wait for the closing tag, because only then have the attributes and a nested
        // displayProperties element been seen.
        if (localName == "controlNet") {
          // A network element without a file would be filed and saved into a list named ".",
          // which no open takes.
          if (m_control->m_fileName.isEmpty()) {
            throw IException(IException::IoError,
                             QObject::tr("A network in [%1] names no file")
                                 .arg(m_cnetFolder.expanded() + "/controlNetworks.xml"),
                             TAVI_FILEINFO);
          }
          // A project file without id or display properties still gives a whole control.
          if (!m_control->m_id) {
            m_control->m_id = std::make_unique<QUuid>(QUuid::createUuid());
          }
          if (!m_control->m_displayProperties) {
            m_control->m_displayProperties =
                new ControlDisplayProperties(FileName(m_control->m_fileName).name(), m_control);
          }
        }
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

    private:
      // Not owned; the control owns this handler.
      Control *m_control;
      FileName m_cnetFolder;
  };

  QT_WARNING_POP

  Control::Control(QString cNetFileName, QObject *parent)
      : QObject(parent), m_displayProperties(nullptr), m_fileName(cNetFileName) {
    // A file that cannot be read throws out of the constructor, before the display properties and
    // the id exist.
    openControlNet();
    m_displayProperties = new ControlDisplayProperties(FileName(m_fileName).name(), this);
    m_id = std::make_unique<QUuid>(QUuid::createUuid());
  }

  Control::Control(ControlNet *controlNet, QString cNetFileName, QObject *parent)
      : QObject(parent), m_controlNet(controlNet), m_displayProperties(nullptr),
        m_fileName(cNetFileName) {
    // Called directly, since openControlNet() returns at once when a network is already held.
    followChanges();
    m_displayProperties = new ControlDisplayProperties(FileName(m_fileName).name(), this);
    m_id = std::make_unique<QUuid>(QUuid::createUuid());
  }

  Control::Control(FileName cnetFolder, XmlStackedHandlerReader *xmlReader, QObject *parent)
      : QObject(parent), m_displayProperties(nullptr) {
    // Kept as a member because the reader is given a bare pointer: the control must stay alive
    // while its element is parsed. Until then it has no file name, id or display properties.
    m_xmlHandler = std::make_unique<XmlHandler>(this, cnetFolder);
    xmlReader->pushContentHandler(m_xmlHandler.get());
  }

  // A network adopted from the reader is also a child object of the control;
  // deleting it first takes it off the control's children.
  Control::~Control() {
    closeControlNet();
  }

  // Throws when the file cannot be read, and does not return null. The pointer holds only until
  // the next closeControlNet().
  ControlNet *Control::controlNet() {
    if (!m_controlNet) {
      openControlNet();
    }
    return m_controlNet.get();
  }

  void Control::openControlNet() {
    if (m_controlNet) {
      return;
    }
    try {
      // Assigned only once the read succeeded, so after a failure the control holds no network and
      // a later call tries again.
      m_controlNet = std::make_unique<ControlNet>(m_fileName);
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError, tr("Error opening control net."),
                       TAVI_FILEINFO);
    }
    followChanges();
  }

  void Control::followChanges() {
    // A network just read or adopted matches its file, so it starts out unmodified.
    setModifiedState(false);
    if (m_controlNet) {
      connect(m_controlNet.get(), &ControlNet::networkStructureModified, this,
              &Control::setModified);
    }
  }

  void Control::setModified() {
    // Without a network there is nothing to save, so a late call leaves the control unmodified.
    setModifiedState(m_controlNet != nullptr);
  }

  bool Control::isModified() const {
    return m_modified;
  }

  void Control::setModifiedState(bool modified) {
    // Signals only real changes: ten edits in a row emit modifiedChanged(true) once.
    if (modified != m_modified) {
      m_modified = modified;
      emit modifiedChanged(m_modified);
    }
  }

  void Control::saveChanges(const Project *project) {
    if (!m_modified) {
      return;
    }
    // The network is written to the path the project passes in, not straight to m_fileName. The
    // modified flag falls only in the second callback, so a replacement that fails before it
    // leaves the control modified. Both callbacks capture this, so the control must outlive their
    // use. A set flag implies a network, hence no null check.
    project->replaceFile(
        m_fileName,
        tr("Unable to save the control network [%1] because it could not be opened for writing")
            .arg(m_fileName),
        tr("Unable to save the control network [%1] because it could not be written").arg(m_fileName),
        [this](const QString &newFile) { m_controlNet->Write(newFile); },
        [this] { setModifiedState(false); });
  }

  // Views showing the network close on the announcement, before it is freed.
  // The trees they left listen to it until they are freed: the network then
  // goes on the pool after them, and the pool task alone touches it.
  void Control::closeControlNet() {
    if (m_controlNet) {
      emit controlNetClosing(this);
    }
    // Asked only after the signal, since views closing on it may just have left their trees here.
    if (m_controlNet && m_closedEditorTrees.holdsTrees()) {
      // Nothing the network still announces may mark this control as modified.
      disconnect(m_controlNet.get(), nullptr, this, nullptr);
      // An adopted network is a child of the control, which would otherwise delete it a second
      // time.
      m_controlNet->setParent(nullptr);
      m_closedEditorTrees.retireWith(std::move(m_controlNet));
    }
    // Frees the network at once when no trees were held.
    m_controlNet.reset();
    setModifiedState(false);
  }

  ZeruRir::ClosedEditorTrees *Control::closedEditorTrees() {
    return &m_closedEditorTrees;
  }

  ControlDisplayProperties *Control::displayProperties() {
    return m_displayProperties;
  }

  const ControlDisplayProperties *Control::displayProperties() const {
    return m_displayProperties;
  }

  QString Control::fileName() const {
    return m_fileName;
  }

  QString Control::id() const {
    // QUuid writes braces, which are stripped here, while save() keeps them in the project file.
    return (m_id ? *m_id : QUuid()).toString().remove("{").remove("}");
  }

  void Control::save(QXmlStreamWriter &stream, const Project *project,
                     FileName newProjectRoot) const {
    stream.writeStartElement("controlNet");
    stream.writeAttribute("id", (m_id ? *m_id : QUuid()).toString());
    // Only the bare name is stored; XmlHandler puts the folder back in front when it reads the
    // element.
    stream.writeAttribute("fileName", FileName(m_fileName).name());
    m_displayProperties->save(stream, project, newProjectRoot);
    stream.writeEndElement();
  }

  void Control::copyToNewProjectRoot(const Project *project, FileName newProjectRoot) {
    if (FileName(newProjectRoot) == FileName(project->projectRoot())) {
      return;
    }
    const FileName original(m_fileName);
    // The last folder and the name are kept: a file ending in net1/a.net goes to net1/a.net below
    // the new root's network folder.
    const QString destination = Project::cnetRoot(newProjectRoot.toString()) + "/" +
                                original.dir().dirName() + "/" + original.name();
    // Writes the network as it is in memory, unsaved changes included, and reads it first if it
    // was closed. The control itself keeps its old path and modified state.
    controlNet()->Write(FileName(destination).expanded());
  }

  void Control::updateFileName(Project *project) {
    // The held network belongs to the old path. The next controlNet() reads the new one, so the
    // file must be there by then.
    closeControlNet();
    const FileName original(m_fileName);
    m_fileName =
        FileName(project->cnetRoot() + "/" + original.dir().dirName() + "/" + original.name())
            .expanded();
  }

  void Control::deleteFromDisk() {
    if (!QFile::remove(m_fileName)) {
      throw IException(IException::IoError, tr("Could not remove file [%1]").arg(m_fileName),
                       TAVI_FILEINFO);
    }
    // rmdir() refuses a folder that still has entries; its result is ignored, so such a folder
    // simply stays.
    QDir().rmdir(FileName(m_fileName).path());
  }
}
