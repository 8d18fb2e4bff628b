/*
 * Runs the cube drivers as a program would, with files and settings named by parameters.
 * SmoothProgram writes a parameter description, builds an argument list and creates the
 * Application; the drivers then turn "FROM", "MATCH" and "TO" into cubes through its user
 * interface. The application therefore has to exist before a driver looks up a parameter, and each
 * test declares it first. The pixel work is done by halve and average, and the tests compare the
 * output pixels, the history entries or the error raised.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "History.h"
#include "IException.h"
#include "ProcessByLine.h"
#include "ProcessByQuickFilter.h"
#include "ProcessCubes.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "QuickFilter.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"
#include "UserInterface.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Parameters with an internal default of None may be left out of the arguments. SAMPLES and
  // LINES default to a window of 3 by 1, and TO is declared real, which sets the pixel type of
  // outputs created by parameter.
  const char *description =
      "<application name=\"smooth\"><brief>Smooths a cube</brief><groups>"
      "<group name=\"Files\">"
      "<parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode></parameter>"
      "<parameter name=\"MATCH\"><type>cube</type><fileMode>input</fileMode>"
      "<internalDefault>None</internalDefault></parameter>"
      "<parameter name=\"TO\"><type>cube</type><fileMode>output</fileMode>"
      "<pixelType>real</pixelType></parameter>"
      "</group><group name=\"Window\">"
      "<parameter name=\"SAMPLES\"><type>integer</type><default><item>3</item></default></parameter>"
      "<parameter name=\"LINES\"><type>integer</type><default><item>1</item></default></parameter>"
      "<parameter name=\"LOW\"><type>double</type><internalDefault>None</internalDefault></parameter>"
      "<parameter name=\"HIGH\"><type>double</type><internalDefault>None</internalDefault></parameter>"
      "<parameter name=\"MINIMUM\"><type>integer</type><internalDefault>None</internalDefault>"
      "</parameter></group></groups></application>";

  //! The application object of a program "smooth" run with the given arguments.
  class SmoothProgram {
    public:
      // The version file and smooth.xml are written before the Application is created. The first
      // argument is the program's path in the same folder, next to its description.
      SmoothProgram(const TemporaryFolder &folder, const QStringList &arguments) {
        // History entries name the installation's version.
        QFile version(TestEnvironment::instance().taviRoot() + "/version");
        // An existing version file is left as it is.
        if (!version.exists() && version.open(QIODevice::WriteOnly)) {
          version.write("9.1.0 | 2026-12-01\n");
        }
        folder.writeFile("smooth.xml", description);
        m_arguments.push_back(folder.filePath("smooth").toLocal8Bit());
        for (const QString &argument : arguments) {
          m_arguments.push_back(argument.toLocal8Bit());
        }
        // Pointers are taken in a second pass, when m_arguments no longer grows, so they stay
        // valid for the application's lifetime.
        for (QByteArray &argument : m_arguments) {
          m_argv.push_back(argument.data());
        }
        // By C convention the list ends with a null pointer that the count leaves out: one
        // argument gives a count of 2 and three pointers.
        m_argv.push_back(nullptr);
        m_argc = int(m_arguments.size());
        m_application.reset(new Application(m_argc, m_argv.data()));
      }

    private:
      // Members are destroyed in reverse order, so the application goes before the argument
      // storage it was given.
      std::vector<QByteArray> m_arguments;
      std::vector<char *> m_argv;
      int m_argc = 0;
      std::unique_ptr<Application> m_application;
  };

  void halve(Buffer &in, Buffer &out) {
    for (int i = 0; i < in.size(); i++) {
      out[i] = in[i] / 2.0;
    }
  }

  // The input buffer gives only the number of pixels; the averages come from the filter, which
  // holds the window around pixel i.
  void average(Buffer &in, Buffer &out, QuickFilter &filter) {
    for (int i = 0; i < in.size(); i++) {
      out[i] = filter.Average(i);
    }
  }

  // Gives the object names of a history blob in stored order, one for each recorded run.
  std::vector<QString> historyEntries(const QString &cubeName, const QString &historyName) {
    Cube cube{FileName(cubeName)};
    History history(historyName);
    cube.read(history);
    Pvl entries = history.ReturnHist();
    std::vector<QString> names;
    for (int o = 0; o < entries.objects(); o++) {
      names.push_back(entries.object(o).name());
    }
    return names;
  }
}


TEST(ProgramDriversTest, CubesNamedByParameterAndOneHistoryEntryPerRun) {
  TemporaryFolder folder;
  const QString from = folder.filePath("from.cub");
  makeCube(from, 6, 4, 2);
  const QString first = folder.filePath("first.cub");
  const QString second = folder.filePath("second.cub");
  {
    // "+2" picks band 2 of the input, so the output has one band. The expected values below take
    // band 2 for that reason, whatever band they are asked for.
    SmoothProgram smooth(folder, {"FROM=" + from + "+2", "TO=" + first});
    ProcessByLine p;
    Cube *in = p.SetInputCube("FROM");
    EXPECT_EQ(in->bandCount(), 1);
    // No size is passed, so the output takes the size of the first input.
    p.SetOutputCube("TO");
    p.StartProcess(halve);
    p.EndProcess();
  }
  EXPECT_EQ(cubePixels(first), expectedPixels(6, 4, 1, [](int s, int l, int) {
              return countingValue(s, l, 2) / 2.0;
            }));
  EXPECT_EQ(historyEntries(first, "TaviCube"), (std::vector<QString>{"smooth"}));

  {
    // The input now brings the entry of the first run, and this run adds its own after it. The
    // earlier application ended with its block.
    SmoothProgram smooth(folder, {"FROM=" + first, "TO=" + second});
    ProcessByLine p;
    p.SetInputCube("FROM");
    p.SetOutputCube("TO");
    p.StartProcess(halve);
    p.EndProcess();
  }
  EXPECT_EQ(historyEntries(second, "TaviCube"), (std::vector<QString>{"smooth", "smooth"}));

  // Without the history switch nothing is written, even from an input with history.
  const QString third = folder.filePath("third.cub");
  {
    SmoothProgram smooth(folder, {"FROM=" + second, "TO=" + third});
    ProcessByLine p;
    p.PropagateHistory(false);
    p.SetInputCube("FROM");
    // No pixels are processed, as creating the output is enough here. The driver goes out of scope
    // before the file is opened below.
    p.SetOutputCube("TO");
  }
  Cube plain{FileName(third)};
  EXPECT_FALSE(plain.label()->hasObject("History"));
}


TEST(ProgramDriversTest, LineDriverParameterInputsMatchOrAreOne) {
  TemporaryFolder folder;
  const QString from = folder.filePath("from.cub");
  const QString point = folder.filePath("point.cub");
  const QString other = folder.filePath("other.cub");
  makeCube(from, 8, 6, 3);
  makeCube(point, 1, 1, 1);
  makeCube(other, 8, 5, 3);
  SmoothProgram smooth(folder, {"FROM=" + from, "MATCH=" + point});
  ProcessByLine p;
  p.SetInputCube("FROM");
  // A cube of one sample, line and band passes against 8 by 6 by 3, because a size of exactly one
  // fits any primary input.
  EXPECT_NE(p.SetInputCube("MATCH"), nullptr);

  ProcessByLine q;
  q.SetInputCube("FROM");
  // The old value is cleared before the new one is put in its place. A second driver is used
  // because the first already holds its MATCH cube, and the new one has 5 lines against 6.
  Application::GetUserInterface().Clear("MATCH");
  Application::GetUserInterface().PutAsString("MATCH", other);
  expectError([&]() { q.SetInputCube("MATCH"); }, IException::UserError,
              "The number of lines in the secondary input cubes must match the primary input "
              "cube or be exactly one");
}


TEST(ProgramDriversTest, OutputByParameterNeedsAnInputOrSizes) {
  TemporaryFolder folder;
  const QString to = folder.filePath("to.cub");
  // FROM is left out, so no input can supply the size.
  SmoothProgram smooth(folder, {"TO=" + to});
  Process p;
  expectError([&]() { p.SetOutputCube("TO"); }, IException::ProgrammerError,
              "No input images have been selected ... therefore"
              "the output image size can not be determined");
  expectError([&]() { p.SetOutputCube("TO", 5, 0, 1); }, IException::ProgrammerError,
              "Invalid cube size specifications [ns=5,nl=0,nb=1]");
  EXPECT_FALSE(QFile::exists(to));
  // The same Process still works after two refusals. With no input loaded, the pixel type comes
  // from the description of TO.
  Cube *out = p.SetOutputCube("TO", 5, 4, 1);
  EXPECT_EQ(out->pixelType(), Real);
}


TEST(ProgramDriversTest, QuickFilterReadsItsWindowFromTheParameters) {
  TemporaryFolder folder;
  const QString from = folder.filePath("from.cub");
  makeCube(from, 3, 2, 1, [](int s, int l, int) { return 3.0 * (l - 1) + s; });
  const QString to = folder.filePath("to.cub");
  SmoothProgram smooth(folder, {"FROM=" + from, "TO=" + to, "LOW=2"});
  ProcessByQuickFilter p;
  p.SetInputCube("FROM");
  p.SetOutputCube("TO");
  p.StartProcess(average);
  p.EndProcess();
  // A 3 x 1 window; 1 lies below LOW and does not count.
  EXPECT_EQ(cubePixels(to),
            (std::vector<double>{2.0, 2.5, float(7.0 / 3.0), float(14.0 / 3.0), 5.0,
                                 float(16.0 / 3.0)}));
}
