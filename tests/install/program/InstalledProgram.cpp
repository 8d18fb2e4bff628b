// What a program needs of an installed Tavi: the loader finds every library
// of it, the installation's preferences and base data area are read through
// TAVIROOT (a time converted with its leap-second kernel, in the toolkit
// layer), a threaded function-object brick run compiles and runs (the
// run's templates live in ProcessByBrick.h and need Qt Concurrent), the
// photometric plug-ins load from the installation's lib/, and a control
// point travels through its file message as bytes (the generated message
// headers are installed beside the others and need Protocol Buffers).
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <sstream>

#include "Buffer.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "LineManager.h"
#include "Photometry.h"
#include "ProcessByBrick.h"
#include "Pvl.h"
#include "iTime.h"

using namespace Tavi;

namespace {
  const int samples = 40;
  const int lines = 30;

  double rampValue(int sample, int line) {
    return 100.0 * line + sample;
  }

  void writeRamp(const QString &name) {
    Cube cube;
    cube.setDimensions(samples, lines, 1);
    cube.setPixelType(Real);
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = rampValue(i + 1, line.Line());
      }
      cube.write(line);
    }
  }

  //! Doubles every pixel through a threaded brick run of 8 x 5 bricks.
  void doubleCube(const QString &from, const QString &to) {
    ProcessByBrick process;
    process.Progress()->DisableAutomaticDisplay();
    process.SetInputCube(from, CubeAttributeInput());
    CubeAttributeOutput real;
    real.setPixelType(Real);
    process.SetOutputCube(to, real);
    process.SetBrickSize(8, 5, 1);
    process.ProcessCube([](Buffer &in, Buffer &out) {
      for (int i = 0; i < in.size(); i++) {
        out[i] = 2.0 * in[i];
      }
    });
    process.EndProcess();
  }

  //! A point of a network written to message bytes and read back; true when it comes back equal.
  bool pointTravels() {
    ControlNet net;
    ControlPoint *point = new ControlPoint("P1");
    for (const char *serial : {"A", "B"}) {
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(serial);
      measure->SetCoordinate(12.5, 40.25);
      measure->SetChooserName("installed");
      measure->SetDateTime("2020-01-01T00:00:00");
      point->Add(measure);
    }
    point->SetChooserName("installed");
    point->SetDateTime("2020-01-01T00:00:00");
    net.AddPoint(point);

    const std::string bytes = point->ToFileEntry().SerializeAsString();
    ControlPointFileEntryV0002 entry;
    if (!entry.ParseFromString(bytes)) {
      return false;
    }
    const ControlPoint back(entry, Distance(), Distance(), Distance());
    return back == *point && net.getEdgeCount() == 2;
  }

  int wrongPixels(const QString &name) {
    Cube cube;
    cube.open(name);
    LineManager line(cube);
    int wrong = 0;
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) {
        wrong += (line[i] != 2.0 * rampValue(i + 1, line.Line())) ? 1 : 0;
      }
    }
    return wrong;
  }

  //! The Lambert albedo of incidence 60 degrees through the installed plug-ins.
  double installedAlbedo() {
    Pvl definition;
    std::istringstream("Object = PhotometricModel\n  Group = Algorithm\n    Name = Lambert\n"
                       "  End_Group\nEnd_Object\nObject = NormalizationModel\n"
                       "  Group = Algorithm\n    Name = Echo\n  End_Group\nEnd_Object\nEnd\n") >>
        definition;
    Photometry photometry(definition);
    double albedo, mult, base;
    photometry.Compute(30.0, 60.0, 30.0, 1.0, albedo, mult, base);
    return albedo;
  }
}

int main() {
  try {
    const double et = iTime("2000-01-01T12:00:00").Et();
    if (std::fabs(et - 64.184) > 1.0e-3) {
      std::cerr << "Noon of 1 January 2000 became ET " << et << std::endl;
      return 1;
    }

    QTemporaryDir folder;
    const QString from = folder.filePath("ramp.cub");
    const QString to = folder.filePath("doubled.cub");
    writeRamp(from);
    doubleCube(from, to);
    const int wrong = wrongPixels(to);
    if (wrong != 0) {
      std::cerr << wrong << " pixels were not doubled" << std::endl;
      return 1;
    }

    const double albedo = installedAlbedo();
    if (std::fabs(albedo - 0.5) > 1.0e-12) {
      std::cerr << "The installed Lambert model gave " << albedo << std::endl;
      return 1;
    }
    if (!pointTravels()) {
      std::cerr << "A control point did not come back from its message" << std::endl;
      return 1;
    }
  }
  catch (IException &e) {
    std::cerr << e.toString().toStdString() << std::endl;
    return 1;
  }
  std::cout << "Installed Tavi works" << std::endl;
  return 0;
}
