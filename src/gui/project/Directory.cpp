#include "Directory.h"

#include <iostream>

#include "IException.h"
#include "Project.h"

namespace Tavi {
  Directory::Directory(QObject *parent) : QObject(parent) {
    try {
      m_project = new Project(*this, this);
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError,
                       "Could not create directory because Project could not be created.",
                       TAVI_FILEINFO);
    }
  }

  Directory::~Directory() {
    delete m_project;
  }

  Project *Directory::project() const {
    return m_project;
  }

  void Directory::showWarning(QString text) {
    std::cerr << text.toStdString() << std::endl;
  }
}
