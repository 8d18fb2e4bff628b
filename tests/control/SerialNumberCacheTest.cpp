#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include "FileOpenCounter.h"
#include "MiniatureDataArea.h"
#include "ObservationNumber.h"
#include "PreferenceSetting.h"
#include "QtPrinting.h"
#include "SerialNumber.h"

using namespace Tavi;
using namespace Tavi::Testing;

// One case in a process of its own: the tables are read once per process,
// so the counts hold from the process's first composition on.
TEST(SerialNumberCache, EveryTableIsReadOncePerComposer) {
  MiniatureDataArea area;
  FileOpenCounter opens({area.baseTranslations(), area.missionTranslations()});
  const QString base = area.baseTranslations();
  const QString mission = area.missionTranslations();
  const QMap<QString, int> firstImage = {{base + "/MissionName2DataDir.trn", 1},
                                         {base + "/Instruments.trn", 1},
                                         {mission + "/KeyedSerialNumber0002.trn", 1}};

  ImageLabel keyed;
  QStringList keyedFiles;
  for (int frame = 0; frame < 5; frame++) {
    keyed.frame = QString::number(frame);
    keyedFiles << area.writeLabel(QString("keyed%1.lbl").arg(frame), keyed);
  }

  EXPECT_EQ("TESTSAT/A/0", SerialNumber::Compose(keyedFiles[0]));
  EXPECT_EQ(firstImage, opens.take());
  for (int frame = 1; frame < 5; frame++) {
    EXPECT_EQ("TESTSAT/A/" + QString::number(frame), SerialNumber::Compose(keyedFiles[frame]));
  }
  EXPECT_EQ((QMap<QString, int>()), opens.take());

  ImageLabel plain;
  plain.instrument = "PLAIN";
  EXPECT_EQ("TESTSAT/A/1", SerialNumber::Compose(area.writeLabel("plain.lbl", plain)));
  EXPECT_EQ((QMap<QString, int>{{mission + "/PlainSerialNumber0001.trn", 1}}), opens.take());

  // The observation composer keeps tables of its own, and reads an
  // instrument's table twice: for its top level, and to translate.
  EXPECT_EQ("TESTSAT/A", ObservationNumber::Compose(keyedFiles[0]));
  QMap<QString, int> firstObservation = firstImage;
  firstObservation[mission + "/KeyedSerialNumber0002.trn"] = 2;
  EXPECT_EQ(firstObservation, opens.take());
  EXPECT_EQ("TESTSAT/A", ObservationNumber::Compose(keyedFiles[1]));
  EXPECT_EQ((QMap<QString, int>()), opens.take());

  // The data area as it was at the first composition still serves an
  // instrument met later.
  setPreference("DataDirectory", "TestSat", area.path() + "/elsewhere");
  ImageLabel single;
  single.instrument = "SINGLE";
  single.frame = "s";
  EXPECT_EQ("s", SerialNumber::Compose(area.writeLabel("single.lbl", single)));
  EXPECT_EQ((QMap<QString, int>{{mission + "/SingleSerialNumber0001.trn", 1}}), opens.take());
}
