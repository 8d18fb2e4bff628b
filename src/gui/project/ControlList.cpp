/*
 * Holds a named group of control networks and moves it between memory and disk. Reading goes in
 * two stages with one handler class: the outer handler takes name and path from project.xml, then
 * starts a nested one that fills the same list from controlNetworks.xml. Saving copies the network
 * files in a thread pool, waits for them, and then writes the list file. The list's path names its
 * folder below the network root, so reading, saving and deleting all depend on it.
 */
#include "ControlList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QXmlStreamWriter>
#include <QtConcurrentMap>

#include "Control.h"
#include "IException.h"
#include "ListEntryReading.h"
#include "PoolTaskError.h"
#include "Project.h"
#include "SavingProgress.h"
#include "UnreadList.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Reads the controlList element of project.xml and then the list's controlNetworks.xml.
  class ControlList::XmlHandler : public XmlStackedHandler {
    public:
      /**
       * The handler of project.xml's controlList element reads the list's
       * controlNetworks.xml at its end; the handler of that file reads no further
       * file, so that a damaged controlNetworks.xml holding a controlList element
       * (of its own folder or of another list's) never reads itself again.
       */
      XmlHandler(ControlList *controlList, Project *project, bool readsListFile)
          : m_controlList(controlList), m_project(project), m_readsListFile(readsListFile),
            m_entries("controlList") {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        if (XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          if (localName == "controlList") {
            if (m_readsListFile) {
              m_entries.start(atts);
              // Marks where this list's networks begin, because one ControlList can take in
              // several controlList elements in turn. The rollback in endElement cuts back to this
              // count.
              m_firstOfList = m_controlList->count();
            }
            const QString name = atts.value("name");
            const QString path = atts.value("path");
            if (!name.isEmpty()) {
              m_controlList->setName(name);
            }
            if (!path.isEmpty()) {
              const auto usePath = [&] {
                // Checked before setPath, so a name that makes the check throw does not become the
                // list's folder.
                Project::requirePlainName(path, m_project->projectRoot() + "/project.xml");
                m_controlList->setPath(path);
              };
              if (m_readsListFile) {
                m_entries.attempt(usePath);
              }
              else {
                // The nested handler records no entry of its own; an exception here is left to its
                // caller.
                usePath();
              }
            }
          }
          else if (localName == "controlNet" && !m_entries.failed()) {
            // The folder is built from the list's current path, so the path attribute of the
            // enclosing controlList must have been taken over before its networks are read. The
            // control gets the reader too, to read on from this element.
            m_controlList->append(new Control(FileName(listFolder()), reader()));
          }
        }
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        if (localName == "controlList" && m_readsListFile) {
          // A list that does not read stays out of the project whole, its entry kept as read;
          // the lists read before it in the same element stay.
          m_entries.attempt([&] { readNetworksFile(); });
          m_entries.end([&] {
            // Cuts back from the tail: with 3 networks before this list and 2 read from it, the
            // count goes from 5 to 3. takeLast removes the pointer and emits countChanged before
            // the delete, so a receiver finds no dead network in the list.
            while (m_controlList->count() > m_firstOfList) {
              delete m_controlList->takeLast();
            }
          });
        }
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

      QList<UnreadList> unreadLists() const {
        return m_entries.unreadLists();
      }

    private:
      QString listFolder() const {
        return m_project->cnetRoot() + "/" + m_controlList->path();
      }

      void readNetworksFile() {
        const QString path = listFolder() + "/controlNetworks.xml";
        // Works on the same list as the outer handler, so the networks it reads follow those
        // already there. It lives on the stack, for the length of this call.
        XmlHandler networksHandler(m_controlList, m_project, false);
        ListEntryReading::readListFile(m_project->projectRoot(), path, networksHandler,
                                       QObject::tr("Failed to open control list XML [%1]").arg(path));
      }

      ControlList *m_controlList;
      Project *m_project;
      bool m_readsListFile;
      //! The count of networks before the list being read, whose own follow.
      int m_firstOfList = 0;
      ListEntryReading m_entries;
  };

  QT_WARNING_POP

  ControlList::ControlList(QString name, QString path, QObject *parent)
      : QObject(parent), m_name(name), m_path(path) {}

  ControlList::ControlList(QList<Control *> controls, QObject *parent) : QObject(parent) {
    append(controls);
  }

  ControlList::ControlList(QObject *parent) : QObject(parent) {}

  ControlList::ControlList(QStringList &fileNames) : QObject(nullptr) {
    for (const QString &fileName : fileNames) {
      try {
        // A constructor that throws does so before append is reached, so the list gets no entry
        // for that file.
        append(new Control(fileName));
      }
      catch (IException &) {
      }
    }
  }

  ControlList::ControlList(Project *project, XmlStackedHandlerReader *xmlReader, QObject *parent)
      : QObject(parent) {
    // Kept as a member because the reader is given a bare pointer, and because unreadLists() asks
    // the handler for its result after reading is done.
    m_xmlHandler = std::make_unique<XmlHandler>(this, project, true);
    xmlReader->pushContentHandler(m_xmlHandler.get());
  }

  // Copies the pointers, not the networks, so both lists refer to the same controls. The parent
  // and the XML handler are not carried over, so unreadLists() of a copy is empty.
  ControlList::ControlList(const ControlList &other)
      : QObject(nullptr), CountedList<ControlList, Control *>(other), m_name(other.m_name),
        m_path(other.m_path) {}

  ControlList::~ControlList() {
    // Emitted while name, path and items can still be read. QObject's destroyed() comes later,
    // when they are gone.
    emit deletingList(this);
  }

  QList<UnreadList> ControlList::unreadLists() const {
    return m_xmlHandler ? m_xmlHandler->unreadLists() : QList<UnreadList>();
  }

  QString ControlList::name() const {
    return m_name;
  }

  QString ControlList::path() const {
    return m_path;
  }

  void ControlList::setName(QString newName) {
    m_name = newName;
  }

  void ControlList::setPath(QString newPath) {
    m_path = newPath;
  }

  ControlList &ControlList::operator=(const ControlList &rhs) {
    const int before = count();
    // assignItems changes the items silently. The signal waits until name and path are set as
    // well, so that a receiver of countChanged sees the list in its new state. Going from 2
    // networks to 3 announces; replacing 2 by 2 others does not.
    assignItems(rhs);
    m_name = rhs.m_name;
    m_path = rhs.m_path;
    announceIfChanged(before);
    return *this;
  }

  ControlList::CopyControlDataFunctor::CopyControlDataFunctor(const Project *project,
                                                              FileName newProjectRoot)
      : m_project(project), m_newProjectRoot(newProjectRoot) {}

  // Runs in a pool thread. The null result holds no data: the future serves to follow progress and
  // to bring errors back.
  void *ControlList::CopyControlDataFunctor::operator()(Control *const &controlToCopy) {
    m_handOver.takeOver();
    return PoolTaskError::carry([&]() -> void * {
      controlToCopy->copyToNewProjectRoot(m_project, m_newProjectRoot);
      return nullptr;
    });
  }

  // Writes one controlList element to the project's stream, and between its start and end does the
  // work on disk. The folder must exist before the networks are copied into it, and the list file
  // comes last, after the copies have been waited for and changed networks written.
  void ControlList::save(QXmlStreamWriter &stream, const Project *project,
                         FileName newProjectRoot) const {
    stream.writeStartElement("controlList");
    stream.writeAttribute("name", m_name);
    stream.writeAttribute("path", m_path);

    const FileName folder(Project::cnetRoot(newProjectRoot.toString()) + "/" + m_path);
    if (!QDir().mkpath(folder.expanded())) {
      throw IException(IException::IoError,
                       tr("Failed to create directory [%1]").arg(folder.original()),
                       TAVI_FILEINFO);
    }
    const FileName networksFile(folder.original() + "/controlNetworks.xml");
    SavingProgress progress(count());
    // mapped() keeps a copy of the sequence it is given. A plain QList of the pointers is cheap to
    // copy, whereas copying this object would make another QObject.
    const QList<Control *> controls = *this;
    QFuture<void *> copies =
        QtConcurrent::mapped(controls, CopyControlDataFunctor(project, newProjectRoot));
    progress.waitForCopies(copies, tr("Saving Control Information for [%1] - %L2/%L3 done"), m_name, 0);
    progress.finalize();
    // Saved in place, the list's own networks that changed are written over their files.
    if (FileName(newProjectRoot) == FileName(project->projectRoot())) {
      for (Control *control : *this) {
        // absolutePath() gives the directory of the file, so a file in a subfolder of the list's
        // folder does not match. deleteFromDisk uses the same test.
        if (QFileInfo(control->fileName()).absolutePath() == QFileInfo(folder.expanded()).absoluteFilePath()) {
          control->saveChanges(project);
        }
      }
    }

    // The list file replaces its old one whole, or not at all.
    project->writeDocument(
        networksFile.expanded(),
        tr("Unable to save control information for [%1] because [%2] could not be opened for writing")
            .arg(m_name)
            .arg(networksFile.original()),
        tr("Unable to save control information for [%1] because [%2] could not be written")
            .arg(m_name)
            .arg(networksFile.original()),
        [&](QXmlStreamWriter &networksStream) {
          networksStream.writeStartElement("controls");
          for (Control *control : *this) {
            control->save(networksStream, project, newProjectRoot);
          }
          networksStream.writeEndElement();
        });
    stream.writeEndElement();
  }

  void ControlList::deleteFromDisk(Project *project) {
    const QString folder = project->cnetRoot() + "/" + m_path;
    for (Control *control : *this) {
      // Only the list's own files go; a network whose file lies elsewhere is not the project's.
      if (QFileInfo(control->fileName()).absolutePath() == QFileInfo(folder).absoluteFilePath()) {
        control->deleteFromDisk();
      }
    }
    // With an empty path the folder would be the network root itself, which other lists share. The
    // list file has to go before rmdir, which removes empty directories only: a folder that still
    // holds another file stays.
    if (!m_path.isEmpty()) {
      QFile::remove(folder + "/controlNetworks.xml");
      QDir().rmdir(folder);
    }
  }
}
