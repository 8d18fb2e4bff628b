#ifndef ProjectSample_h
#define ProjectSample_h

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Fuzzing {
    /**
     * A project folder written by the library itself: a temporary project
     * with one image list of two images (external labels over cubes with
     * camera statistics), one network list of one network, a rename and a
     * display work order in its history, a warning and one file list view,
     * saved by Project::save. The fuzz target opens copies of it with one
     * XML file replaced; the seed program writes its XML files as seeds.
     * Needs a QApplication on the GUI thread.
     */
    class ProjectSample {
      public:
        //! The folder's XML files, relative to its root, in the order inputs choose them.
        static QStringList xmlFiles();
        //! Builds the sample project and saves it into folder, which must not exist.
        static void write(const QString &folder);
        //! The XML files of a project folder by relative path (every *.xml below it).
        static QMap<QString, QByteArray> xmlContents(const QString &folder);
    };
  }
}

#endif
