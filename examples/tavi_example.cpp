// A small program on the application framework: its parameters come from
// the command line (tavi_example TO=ramp.cub SAMPLES=64 LINES=48 BANDS=2),
// its description tavi_example.xml lies beside the executable, its results
// go to the session log and the terminal, and a failure ends it with the
// error's type as exit status.
#include <QFileInfo>

#include "Application.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

using namespace Tavi;

namespace {
  //! Writes a ramp (10 per line, 0.5 per band) with the first sample of each line Null.
  void writeRamp(Cube &cube) {
    Progress progress;
    progress.SetText("Writing");
    progress.SetMaximumSteps(cube.lineCount() * cube.bandCount());
    progress.CheckStatus();
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = (i == 0) ? Null : 10.0 * line.Line() + 0.5 * line.Band();
      }
      cube.write(line);
      progress.CheckStatus();
    }
  }

  PvlGroup lastLineOf(Cube &cube, int band) {
    LineManager line(cube);
    line.SetLine(cube.lineCount(), band);
    cube.read(line);
    PvlGroup group("Band" + toString(band));
    PvlKeyword values("LastLine");
    values.addValue(PixelToString(line[0]));
    values.addValue(PixelToString(line[1]));
    values.addValue(PixelToString(line[line.size() - 1]));
    group += values;
    return group;
  }

  void rampCube() {
    UserInterface &ui = Application::GetUserInterface();
    const QString name = ui.GetFileName("TO");

    Cube cube;
    cube.setDimensions(ui.GetInteger("SAMPLES"), ui.GetInteger("LINES"), ui.GetInteger("BANDS"));
    cube.setPixelType(SignedWord);
    cube.setMinMax(0.0, 10.0 * ui.GetInteger("LINES") + 0.5 * ui.GetInteger("BANDS"));
    cube.create(name);
    writeRamp(cube);
    cube.close();

    cube.open(name);
    PvlGroup results("Results");
    results += PvlKeyword("Cube", name);
    results += PvlKeyword("Samples", toString(cube.sampleCount()));
    results += PvlKeyword("Lines", toString(cube.lineCount()));
    results += PvlKeyword("Bands", toString(cube.bandCount()));
    results += PvlKeyword("PixelType", pixelTypeText(cube.pixelType()));
    results += PvlKeyword("FileSize", toString(static_cast<BigInt>(QFileInfo(name).size())), "bytes");
    Application::Log(results);
    for (int band = 1; band <= cube.bandCount(); band++) {
      Application::Log(lastLineOf(cube, band));
    }
    cube.close();
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(rampCube);
}
