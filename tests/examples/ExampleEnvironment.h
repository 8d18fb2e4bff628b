#ifndef ExampleEnvironment_h
#define ExampleEnvironment_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include "CameraPlugins.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    /**
     * The environment a run of the example gets from its tests: the tests'
     * root with the camera plug-ins and a version file, and a home whose
     * preferences are the text given.
     */
    inline QProcessEnvironment exampleEnvironment(const TemporaryFolder &home,
                                                  const QByteArray &preferences) {
      installCameraPlugins();
      const QString root = TestEnvironment::instance().taviRoot();
      QFile version(root + "/version");
      if (!version.exists() && version.open(QIODevice::WriteOnly)) {
        version.write("7.1.0\nstable\nnotes\n2024-05-06\n");
      }
      QDir().mkpath(home.filePath(".Tavi"));
      home.writeFile(".Tavi/TaviPreferences", preferences);
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("HOME", home.path());
      environment.insert("TAVIROOT", root);
      return environment;
    }
  }
}

#endif
