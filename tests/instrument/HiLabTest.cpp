/*
 * Checks the values HiLab reads from the Instrument group of a HiRISE cube and the CCD it derives
 * from the CPMM number. The group is built in memory by instrument(), stored in a one-pixel cube
 * by HiriseCube, and read by HiLab through the reopened cube. Missing or malformed keywords fail
 * on construction, whereas a CPMM number outside the table fails only when the CCD is asked for.
 */
#include <gtest/gtest.h>

#include <QString>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "HiLab.h"
#include "IException.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Testing::expectError;

namespace {
  //! The Instrument group of a HiRISE cube; an empty value leaves the keyword out.
  PvlGroup instrument(const QString &cpmm, const QString &channel, const QString &summing,
                      const QString &tdi) {
    PvlGroup group("Instrument");
    group += PvlKeyword("InstrumentId", "HIRISE");
    const std::pair<const char *, QString> keywords[] = {
        {"CpmmNumber", cpmm}, {"ChannelNumber", channel}, {"Summing", summing}, {"Tdi", tdi}};
    for (const auto &keyword : keywords) {
      if (!keyword.second.isEmpty()) {
        group += PvlKeyword(keyword.first, keyword.second);
      }
    }
    return group;
  }

  //! A one-pixel cube whose label holds the group.
  class HiriseCube {
    public:
      // The cube is closed after the group is put and then opened again, so HiLab sees a label
      // that has been through the file.
      explicit HiriseCube(const PvlGroup &group) {
        const QString path = m_folder.filePath("hirise.cub");
        Cube cube;
        cube.setDimensions(1, 1, 1);
        cube.create(path);
        cube.putGroup(group);
        cube.close();
        m_cube.open(path);
      }

      // The pointer stays owned by this object and is valid only as long as it lives.
      Cube *cube() {
        return &m_cube;
      }

    private:
      // Declared before the cube on purpose of order: members are destroyed in reverse, so the
      // cube goes before the folder that holds its file.
      Testing::TemporaryFolder m_folder;
      Cube m_cube;
  };
}

TEST(HiLab, ReadsTheFourValuesAndMapsEveryCpmmToItsCcd) {
  // Indexed by CPMM number; the order is not regular, for example CPMM 4 is CCD 12 and CPMM 8 is
  // CCD 5.
  const int ccdOfCpmm[] = {0, 1, 2, 3, 12, 4, 10, 11, 5, 13, 6, 7, 8, 9};
  for (int cpmm = 0; cpmm < 14; cpmm++) {
    HiriseCube hirise(instrument(QString::number(cpmm), "1", "2", "64"));
    const HiLab lab(hirise.cube());
    EXPECT_EQ(lab.getCpmm(), cpmm);
    EXPECT_EQ(lab.getChannel(), 1);
    EXPECT_EQ(lab.getSumming(), 2);
    EXPECT_EQ(lab.getTdi(), 64);
    EXPECT_EQ(lab.getCcd(), ccdOfCpmm[cpmm]) << cpmm;
  }
}

TEST(HiLab, ACpmmOutsideTheTableHasNoCcd) {
  for (const char *cpmm : {"14", "-1"}) {
    HiriseCube hirise(instrument(cpmm, "0", "1", "128"));
    // Construction succeeds with 14 or -1.
    const HiLab lab(hirise.cube());
    expectError([&] { lab.getCcd(); }, IException::IoError,
                QString("CpmmNumber [") + cpmm +
                    "] in label names no CPMM: it must be from 0 to 13");
  }
}

TEST(HiLab, SummingIsRequiredBeforeTdi) {
  // With both keywords absent, the second row, the message names Summing, which fixes the order of
  // the checks.
  const struct {
    const char *summing;
    const char *tdi;
    const char *message;
  } cases[] = {{"", "64", "Cannot find required Summing keyword in label"},
               {"", "", "Cannot find required Summing keyword in label"},
               {"2", "", "Cannot find required Tdi keyword in label"}};
  for (const auto &c : cases) {
    HiriseCube hirise(instrument("5", "0", c.summing, c.tdi));
    expectError([&] { HiLab lab(hirise.cube()); }, IException::IoError, c.message);
  }
}

TEST(HiLab, OtherLabelFaultsFailWithTheReadersOwnErrors) {
  HiriseCube noCpmm(instrument("", "0", "1", "64"));
  expectError([&] { HiLab lab(noCpmm.cube()); }, IException::UnclassifiedError,
              "PVL Keyword [CpmmNumber] does not exist in [Group = Instrument]");

  HiriseCube notANumber(instrument("5", "zero", "1", "64"));
  expectError([&] { HiLab lab(notANumber.cube()); }, IException::UnclassifiedError,
              "Failed to convert string [zero] to an integer");
}
