#ifndef ControlList_h
#define ControlList_h

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "CountedList.h"
#include "FileName.h"
#include "HandedOverCopy.h"

class QXmlStreamWriter;

namespace Tavi {
  class Control;
  class Project;
  class UnreadList;
  class XmlStackedHandlerReader;

  /**
   * A named group of a project's control networks with a folder of its own
   * below the network root, reporting its size after every change. It saves
   * itself as a controlList element in project.xml and a
   * controlNetworks.xml in its folder, copying the network files in
   * parallel when the project is saved under a new root. It never owns its
   * controls.
   */
  class ControlList : public QObject, public CountedList<ControlList, Control *> {
      Q_OBJECT

    public:
      ControlList(QString name, QString path, QObject *parent = nullptr);
      ControlList(QList<Control *> controls, QObject *parent = nullptr);
      explicit ControlList(QObject *parent = nullptr);
      //! A control for every file that reads as a network; the others are skipped.
      explicit ControlList(QStringList &fileNames);
      /**
       * Reads the controlNets element of project.xml that starts in the
       * reader: the networks of each controlList element in it and its
       * controlNetworks.xml. A list that does not read (its file missing,
       * cut short or a link, a name that is not plain, a network that does
       * not read) keeps none of its networks, and its entry is among
       * unreadLists().
       */
      ControlList(Project *project, XmlStackedHandlerReader *xmlReader, QObject *parent = nullptr);
      ControlList(const ControlList &other);
      ~ControlList() override;

      QString name() const;
      QString path() const;
      //! The entries of the lists the reading constructor could not read; empty for a list made otherwise.
      QList<UnreadList> unreadLists() const;
      void setName(QString newName);
      void setPath(QString newPath);

      using CountedList<ControlList, Control *>::operator=;
      ControlList &operator=(const ControlList &rhs);

      void save(QXmlStreamWriter &stream, const Project *project, FileName newProjectRoot) const;
      void deleteFromDisk(Project *project);

    signals:
      void countChanged(int newCount);
      void deletingList(ControlList *list);

    private:
      class XmlHandler;

      //! Writes one network below a new project root; errors cross the future in a PoolTaskError.
      class CopyControlDataFunctor {
        public:
          typedef void *result_type;

          CopyControlDataFunctor(const Project *project, FileName newProjectRoot);
          void *operator()(Control *const &controlToCopy);

        private:
          const Project *m_project;
          FileName m_newProjectRoot;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      QString m_name;
      QString m_path;
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };
}

#endif
