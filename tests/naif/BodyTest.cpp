/*
 * Checks the translation between body names and integer codes, and the reading of body constants,
 * against the built-in table and text kernels written by the tests. Kernel definitions go into the
 * kernel pool, which the lookups consult ahead of the built-in names. The error state is shared by
 * all toolkit calls, so it is cleared with reset_c between expected failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "ToolkitFixture.h"

namespace {

class BodyTest : public ToolkitFixture {
 protected:
  // Returns whether the name was found; value keeps what the caller put there when it was not,
  // which the tests rely on.
  bool code(const char *name, int &value) {
    SpiceBoolean found = SPICEFALSE;
    bodn2c_c(name, &value, &found);
    return found;
  }

  // A marker text stands for a code without a name, so the buffer's content counts only after a
  // successful lookup.
  std::string name(int value) {
    char buffer[40] = "untouched";
    SpiceBoolean found = SPICEFALSE;
    bodc2n_c(value, sizeof(buffer), buffer, &found);
    return found ? buffer : "<not found>";
  }
};

TEST_F(BodyTest, BuiltInNamesAndCodes) {
  struct Case {
    const char *name;
    int code;
  };
  // Case, outer blanks and the number of blanks between words do not matter, and several names may
  // share one code.
  const Case cases[] = {
    {"MARS", 499},       {"mars", 499},       {"  Phobos ", 401},     {"SSB", 0},
    {"Solar  System barycenter", 0}, {"solar_system_barycenter", 0}, {"EARTH MOON BARYCENTER", 3},
    {"Sun", 10},         {"MOON", 301},       {"Enceladus", 602},     {"CASSINI", -82},
    {"MRO", -74},        {"Mars Recon Orbiter", -74}, {"VESTA", 2000004}, {"TEMPEL 1", 1000093},
    {"GASPRA", 9511010}, {"CHARON", 901},     {"MESSENGER", -236},
  };
  for (const Case &c : cases) {
    int value = -999999;
    EXPECT_TRUE(code(c.name, value)) << c.name;
    EXPECT_EQ(value, c.code) << c.name;
  }
  int value = 17;
  // Blanks between words cannot be left out, and bodn2c_c does not read a number as a code;
  // bods2c_c below does. Both failures leave the 17 in place.
  EXPECT_FALSE(code("SolarSystemBarycenter", value));
  EXPECT_FALSE(code("-82", value));
  EXPECT_EQ(value, 17);
  SpiceBoolean found = SPICEFALSE;
  bods2c_c(" -82 ", &value, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(value, -82);

  EXPECT_EQ(name(499), "MARS");
  EXPECT_EQ(name(0), "SOLAR SYSTEM BARYCENTER");
  // Of the names sharing a code one is given back: EARTH MOON BARYCENTER also means 3.
  EXPECT_EQ(name(3), "EARTH BARYCENTER");
  EXPECT_EQ(name(-82), "CASSINI");
  EXPECT_EQ(name(-12345), "<not found>");
}

TEST_F(BodyTest, KernelNamesTakePrecedenceUntilUnloaded) {
  // Names and codes pair up by position across the += lines, so OTHER NAME is a second name for
  // -999. Being the later one, it is what the code translates to, while MY_PROBE still leads to
  // -999.
  std::string kernel = writeKernel("names.tk",
                                   "\\begindata\n"
                                   "NAIF_BODY_NAME += ( 'MY_PROBE', 'Probe Camera', 'MARS' )\n"
                                   "NAIF_BODY_CODE += ( -999, -999001, -998 )\n"
                                   "NAIF_BODY_NAME += ( 'OTHER NAME' )\n"
                                   "NAIF_BODY_CODE += ( -999 )\n");
  furnsh_c(kernel.c_str());
  int value = 0;
  EXPECT_TRUE(code("my_probe", value));
  EXPECT_EQ(value, -999);
  EXPECT_TRUE(code("PROBE   CAMERA", value));
  EXPECT_EQ(value, -999001);
  EXPECT_TRUE(code("Mars", value));
  EXPECT_EQ(value, -998);
  EXPECT_EQ(name(-999), "OTHER NAME");
  EXPECT_EQ(name(-999001), "Probe Camera");
  EXPECT_EQ(name(499), "MARS");

  unload_c(kernel.c_str());
  EXPECT_FALSE(code("MY_PROBE", value));
  EXPECT_TRUE(code("MARS", value));
  EXPECT_EQ(value, 499);

  // Two names cannot be paired with one code. The error is checked after a lookup, whose own
  // result is of no interest.
  furnsh_c(writeKernel("bad.tk", "\\begindata\nNAIF_BODY_NAME = ( 'A' 'B' )\nNAIF_BODY_CODE = ( 1 )\n").c_str());
  code("A", value);
  EXPECT_EQ(shortMessage(), "SPICE(BADDIMENSIONS)");
}

TEST_F(BodyTest, BodyConstantsFromThePool) {
  furnsh_c(writeKernel("radii.tpc", "\\begindata\nBODY499_RADII = ( 3396.19 3396.19 3376.20 )\n"
                                    "BODY499_NAME = 'not numbers'\n").c_str());
  double values[3] = {0, 0, 0};
  SpiceInt dim = 0;
  // bodvar_c is not told the array's size, so values must have room for the whole variable;
  // bodvrd_c below takes the room as an argument.
  bodvar_c(499, "RADII", &dim, values);
  EXPECT_EQ(dim, 3);
  EXPECT_EQ(std::vector<double>(values, values + 3), std::vector<double>({3396.19, 3396.19, 3376.20}));
  double byName[3];
  bodvrd_c("mars", "radii", 3, &dim, byName);
  EXPECT_EQ(std::vector<double>(byName, byName + 3), std::vector<double>({3396.19, 3396.19, 3376.20}));
  EXPECT_FALSE(failed_c());

  struct Failure {
    const char *body;
    const char *item;
    int room;
    const char *shortMessage;
  };
  const Failure failures[] = {
    {"MARS", "GM", 3, "SPICE(KERNELVARNOTFOUND)"},
    {"MARS", "RADII", 2, "SPICE(ARRAYTOOSMALL)"},
    {"MARS", "NAME", 3, "SPICE(TYPEMISMATCH)"},
    {"NOWHERE", "RADII", 3, "SPICE(NOTRANSLATION)"},
  };
  for (const Failure &f : failures) {
    // An error stays signalled until it is reset, so without this a case could report its
    // predecessor's message.
    reset_c();
    bodvrd_c(f.body, f.item, f.room, &dim, byName);
    EXPECT_EQ(shortMessage(), f.shortMessage) << f.item;
  }
  reset_c();
  bodvar_c(301, "RADII", &dim, values);
  EXPECT_EQ(longMessage(), "The variable BODY301_RADII could not be found in the kernel pool.");
}

}
