// A control network between two images of the test mission and a bundle
// adjustment of it. The first image is the example's cube; the second is
// the same camera's exposure some seconds later (a copy of the first with a
// later StartTime), so the two see much of the same ground. Points on a grid
// of the first image are found in the second through the cameras, the
// second image's measures are moved by half a pixel as a small pointing
// error would move them, and the adjustment solves both images' pointing
// and the points, which their a priori sigmas keep near where they were
// found. Its reports land in the current folder. Run it as
//   tavi_adjust_pair FROM=framer.cub SECOND=framer_later.cub ONET=pair.net
// in the folder where tavi_example ran, with TAVIROOT set to the installation.
#include <memory>

#include "Application.h"
#include "BundleAdjust.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "IString.h"
#include "LineManager.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "UserInterface.h"
#include "iTime.h"

using namespace Tavi;

namespace {
  //! A copy of the image taken the given seconds later: its pixels, groups and a new StartTime.
  void copyLater(const QString &from, const QString &to, double seconds) {
    Cube source;
    source.open(from);
    Cube later;
    later.setDimensions(source.sampleCount(), source.lineCount(), source.bandCount());
    later.setPixelType(source.pixelType());
    later.create(to);
    LineManager line(source);
    for (line.first(); !line.atEnd(); line.advance()) {
      source.read(line);
      later.write(line);
    }
    PvlGroup instrument = source.group("Instrument");
    const iTime start = iTime(instrument["StartTime"][0]) + seconds;
    instrument.findKeyword("StartTime").setValue(start.UTC());
    later.putGroup(instrument);
    later.putGroup(source.group("Kernels"));
  }

  //! A measure of the image at (sample, line).
  ControlMeasure *measure(const QString &serialNumber, double sample, double line) {
    auto *measure = new ControlMeasure;
    measure->SetCubeSerialNumber(serialNumber);
    measure->SetCoordinate(sample, line);
    measure->SetType(ControlMeasure::RegisteredSubPixel);
    return measure;
  }

  /**
   * Points on a grid of the first image, each measured in both images where
   * the second image sees the ground the first one sees there.
   */
  ControlNet makeNetwork(const QString &first, const QString &second, double shift) {
    Cube firstCube, secondCube;
    firstCube.open(first);
    secondCube.open(second);
    Camera *firstCamera = firstCube.camera();
    Camera *secondCamera = secondCube.camera();
    const QString firstSerial = SerialNumber::Compose(firstCube);
    const QString secondSerial = SerialNumber::Compose(secondCube);

    ControlNet net;
    net.SetNetworkId("FramerPair");
    net.SetTarget(firstCamera->targetName());
    net.SetDescription("Two FRAMER images of the test mission");
    int number = 0;
    for (double line = 8.0; line <= firstCube.lineCount() - 7; line += 10.0) {
      for (double sample = 8.0; sample <= firstCube.sampleCount() - 7; sample += 8.0) {
        if (!firstCamera->SetImage(sample, line) ||
            !secondCamera->SetUniversalGround(firstCamera->UniversalLatitude(),
                                              firstCamera->UniversalLongitude(),
                                              firstCamera->LocalRadius().meters()) ||
            !secondCamera->InCube()) {
          continue;
        }
        auto *point = new ControlPoint(QString("P%1").arg(++number, 2, 10, QChar('0')));
        point->SetType(ControlPoint::Free);
        point->Add(measure(firstSerial, sample, line));
        point->Add(measure(secondSerial, secondCamera->Sample() + shift, secondCamera->Line()));
        net.AddPoint(point);
      }
    }
    return net;
  }

  void adjustPair() {
    UserInterface &ui = Application::GetUserInterface();
    const QString first = ui.GetFileName("FROM");
    const QString second = ui.GetFileName("SECOND");
    copyLater(first, second, ui.GetDouble("SECONDS"));

    ControlNet net = makeNetwork(first, second, 0.5);
    net.Write(ui.GetFileName("ONET"));
    PvlGroup network("Network");
    network += PvlKeyword("File", ui.GetFileName("ONET"));
    network += PvlKeyword("Points", toString(net.GetNumPoints()));
    network += PvlKeyword("Measures", toString(net.GetNumMeasures()));
    Application::Log(network);

    SerialNumberList images;
    images.add(first);
    images.add(second);
    SerialNumberList held;  // no image is held: the points' a priori sigmas fix the network
    BundleAdjust bundle(net, images, held, false);
    bundle.SetSolveCmatrix(BundleAdjust::CmatrixAngles);
    bundle.SetErrorPropagation(true);
    bundle.SolveCholesky();

    PvlGroup results("Adjustment");
    results += PvlKeyword("Converged", bundle.Converged() ? "Yes" : "No");
    results += PvlKeyword("Iterations", toString(bundle.Iteration()));
    results += PvlKeyword("Sigma0", toString(bundle.Sigma0(), 3));
    results += PvlKeyword("Report", "bundleout.txt");
    Application::Log(results);
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(adjustPair);
}
