/*
 * Checks that navigation tables survive the way through a cube file. Positions and rotations are
 * cached from kernels, written as tables and read back after the pool has been cleared; the
 * restored objects must then give the same numbers as the originals, compared without tolerance.
 */
#include <gtest/gtest.h>

#include "Cube.h"
#include "NavigationFixture.h"
#include "Pvl.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"

using namespace Tavi;

class NavigationTablesInCubeTest : public NavigationFixture {};

// The tables a kernel-attaching program writes, read back from the cube
// without kernels: every evaluation is the one the writer made, to the bit.
TEST_F(NavigationTablesInCubeTest, ACubeReopenedWithoutKernelsEvaluatesWhatWasWritten) {
  SpicePosition instrument(NavigationKernels::Craft, NavigationKernels::Mars);
  instrument.LoadCache(1000.0, 1600.0, 61);
  // Converted so that one of the two position tables is in spline form; the sun keeps its two
  // plain samples.
  instrument.Memcache2HermiteCache(0.001);
  SpicePosition sun(NavigationKernels::Sun, NavigationKernels::Mars);
  sun.LoadCache(1000.0, 1600.0, 2);
  SpiceRotation pointing(NavigationKernels::Camera);
  pointing.MinimizeCache(SpiceRotation::Wanted);
  pointing.LoadCache(1000.0, 1600.0, 61);
  SpiceRotation body(NavigationKernels::MarsFrame);
  body.LoadCache(1000.0, 1600.0, 2);

  const QString file = QString::fromStdString(path("attached.cub"));
  Table tables[] = {instrument.Cache("InstrumentPosition"), sun.Cache("SunPosition"),
                    pointing.Cache("InstrumentPointing"), body.Cache("BodyRotation")};
  {
    // The block ends the writing cube's life before the file is opened again for reading.
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(file);
    for (Table &table : tables) cube.write(table);
  }
  // From here on neither side can ask the toolkit: the originals answer from their caches and the
  // restored ones from the tables.
  kclear_c();

  Cube cube;
  cube.open(file, "r");
  // Finds each table by name through the label of the reopened cube, then reads its data from the
  // same file.
  auto read = [&](const QString &name) { return Table(name, file, *cube.label()); };
  Table instrumentTable = read("InstrumentPosition"), sunTable = read("SunPosition");
  Table pointingTable = read("InstrumentPointing"), bodyTable = read("BodyRotation");
  SpicePosition instrumentBack(NavigationKernels::Craft, NavigationKernels::Mars);
  instrumentBack.LoadCache(instrumentTable);
  SpicePosition sunBack(NavigationKernels::Sun, NavigationKernels::Mars);
  sunBack.LoadCache(sunTable);
  SpiceRotation pointingBack(NavigationKernels::Camera), bodyBack(NavigationKernels::MarsFrame);
  pointingBack.LoadCache(pointingTable);
  bodyBack.LoadCache(bodyTable);
  // The same tables read from memory, for the whole rotation (its constant part is kept in 14 digits).
  SpiceRotation pointingFromMemory(NavigationKernels::Camera);
  pointingFromMemory.LoadCache(tables[2]);

  EXPECT_EQ(instrumentBack.GetSource(), SpicePosition::HermiteCache);
  EXPECT_EQ(pointingBack.ConstantFrameChain(), pointing.ConstantFrameChain());
  // The times cover both ends, points between samples, and 995 and 1610 outside the cached range,
  // so extrapolation has to agree as well.
  for (double t : {995.0, 1000.0, 1123.4, 1300.0, 1599.9, 1600.0, 1610.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(instrumentBack.SetEphemerisTime(t), instrument.SetEphemerisTime(t));
    EXPECT_EQ(instrumentBack.Velocity(), instrument.Velocity());
    EXPECT_EQ(sunBack.SetEphemerisTime(t), sun.SetEphemerisTime(t));
    // Rotations are all moved to the time first, because their matrices and angular velocities are
    // read separately below.
    for (SpiceRotation *r : {&pointing, &pointingBack, &pointingFromMemory, &body, &bodyBack}) r->SetEphemerisTime(t);
    EXPECT_EQ(pointingBack.TimeBasedMatrix(), pointing.TimeBasedMatrix());
    EXPECT_EQ(pointingBack.AngularVelocity(), pointing.AngularVelocity());
    EXPECT_EQ(pointingBack.Matrix(), pointingFromMemory.Matrix());
    EXPECT_EQ(bodyBack.Matrix(), body.Matrix());
  }
}
