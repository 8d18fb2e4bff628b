#ifndef SceneSample_h
#define SceneSample_h

#include <memory>

#include <QString>
#include <QStringList>

#include "ImageList.h"

namespace Tavi {
  class Directory;
  class MosaicSceneWidget;

  namespace Fuzzing {
    /**
     * The footprint scene's sample: three map-projected 10 x 10 cubes with
     * square footprints of 5 degrees, filed in a directory's project under
     * fixed ids (so that a saved scene state names them in every process),
     * and scenes made as the project window makes its footprint views. The
     * fuzz targets restore inputs into such scenes; the seed program saves
     * an arranged one. Needs a QApplication on the GUI thread.
     */
    class SceneSample {
      public:
        //! Writes the three cubes into the folder (scene0.cub to scene2.cub); their paths.
        static QStringList writeCubes(const QString &folder);
        //! Writes the cubes below the project's image folder and adds their images to it.
        static ImageList addImages(Directory &directory);
        //! A shown 600 x 400 scene with its tools, reading image ids through the directory.
        static std::unique_ptr<MosaicSceneWidget> makeScene(Directory *directory);
        //! The id the sample gives its image of that index.
        static QString imageId(int index);
        /**
         * Writes the network the arranged seed's overlay shows: four points
         * over the images, measured on them, with a priori and adjusted
         * ground positions a little apart. Its name, under the private HOME.
         */
        static QString writeNetwork();
        //! The network's name as a saved scene state names it.
        static QString networkName();
    };
  }
}

#endif
