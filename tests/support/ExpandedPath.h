#ifndef ExpandedPath_h
#define ExpandedPath_h

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    //! A path as a file dialog gives it, and the path a file name would take it as.
    struct ExpandedPath {
      QString chosen;
      QString taken;
    };

    /**
     * The path of a name holding "$HOME" or "$base" in a folder, with the
     * folders of both the path and its expansion made (the expansion in the
     * same folder, as the dialog's path is absolute), so that a file read
     * or written in the expansion's place is one the test sees.
     */
    inline ExpandedPath expandedPath(const QString &folder, const QString &name) {
      const TestEnvironment &environment = TestEnvironment::instance();
      QString taken = name;
      taken.replace("$HOME", environment.home()).replace("$base", environment.baseDataDirectory());
      const ExpandedPath path{folder + "/" + name, folder + "/" + taken};
      for (const QString &made : {path.chosen, path.taken}) {
        if (!QDir().mkpath(QFileInfo(made).path())) {
          ADD_FAILURE() << "no folder can be made for " << made.toStdString();
        }
      }
      return path;
    }

    /**
     * The path of a name holding "$HOME" or "$base", as expandedPath()
     * makes it, with a copy of the file from at both the path and its
     * expansion, so that what is read from either is one the test knows.
     */
    inline ExpandedPath expandedPathHolding(const QString &folder, const QString &name,
                                            const QString &from) {
      const ExpandedPath path = expandedPath(folder, name);
      for (const QString &copy : {path.chosen, path.taken}) {
        if (!QFile::copy(from, copy)) {
          ADD_FAILURE() << from.toStdString() << " cannot be copied to " << copy.toStdString();
        }
      }
      return path;
    }

    /**
     * The words with which a chooser refuses a path its file name would take
     * as another: for its "$" where it holds one, else for its "+".
     */
    inline QString refusalOf(const QString &chosen, const QString &taken) {
      const QString why = chosen.contains('$') ? "a \"$\" starts a file name's variable"
                                               : "a \"+\" starts a file name's attributes";
      return "The path [" + chosen + "] cannot be used: " + why + ", so it would be taken as [" +
             taken + "]";
    }
  }
}

#endif
