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
      ControlList(Project *project, XmlStackedHandlerReader *xmlReader, QObject *parent = nullptr);
      ControlList(const ControlList &other);
      ~ControlList() override;

      QString name() const;
      QString path() const;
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
