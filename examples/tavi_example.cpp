// A first look at the library: how numbers become label text, and how a
// failure deep inside gathers context on its way up to the program.
#include <iostream>

#include <QFileInfo>
#include <QTemporaryDir>

#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  void readPixels(const QString &dataFile) {
    throw IException(IException::IoError, "Unable to read [" + dataFile + "].", TAVI_FILEINFO);
  }

  void openCube(const QString &cubeFile) {
    try {
      readPixels("a.dat");
    }
    catch (IException &e) {
      throw IException(e, IException::UserError, "Cannot open [" + cubeFile + "]", TAVI_FILEINFO);
    }
  }

  void runProgram() {
    try {
      openCube("a.cub");
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError, "The program stopped", TAVI_FILEINFO);
    }
  }

  void showNumbers() {
    const double values[] = {0.0, 1.0, 0.5, 1.0 / 3.0, 123.456, 1e13, 1e14, 6.02214076e23};
    std::cout << "Numbers as they appear in labels (14 and 17 significant digits):" << std::endl;
    for (double value : values) {
      std::cout << "  " << toString(value) << "    " << toString(value, 17) << std::endl;
    }
    std::cout << "  booleans: " << toString(true) << ", " << toString(false)
              << "; \"on\" reads back as " << toString(toBool("on")) << std::endl;
  }

  //! Creates a small cube, writes a ramp into it line by line, and reads it back.
  void showCube() {
    QTemporaryDir folder;
    const QString name = folder.filePath("ramp.cub");
    Cube cube;
    cube.setDimensions(64, 48, 2);
    cube.setPixelType(SignedWord);
    cube.setMinMax(0.0, 1000.0);
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = (i == 0) ? Null : 10.0 * line.Line() + 0.5 * line.Band();
      }
      cube.write(line);
    }
    cube.close();

    cube.open(name);
    std::cout << "A cube of " << cube.sampleCount() << " x " << cube.lineCount() << " x "
              << cube.bandCount() << " " << pixelTypeText(cube.pixelType()) << " pixels, "
              << QFileInfo(name).size() << " bytes on disk:" << std::endl;
    for (int band = 1; band <= cube.bandCount(); band++) {
      line.SetLine(48, band);
      cube.read(line);
      std::cout << "  band " << band << ", line 48: " << PixelToString(line[0]) << ", "
                << PixelToString(line[1]) << " ... " << PixelToString(line[63]) << std::endl;
    }
    cube.close();
  }
}

int main() {
  showNumbers();

  std::cout << std::endl;
  try {
    showCube();
  }
  catch (IException &e) {
    std::cout << e.toString() << std::endl;
    return 1;
  }

  std::cout << std::endl << "An error with its context, newest first:" << std::endl;
  try {
    runProgram();
  }
  catch (IException &e) {
    std::cout << e.toString(true) << std::endl;
    std::cout << std::endl << "The same without source files and lines:" << std::endl;
    std::cout << e.toString(false) << std::endl;
    return 0;
  }
  return 1;
}
