/*
 * Writes small access files into a temporary folder, loads them with DbAccess and compares the
 * resulting profiles, failures and warnings as whole texts. The first tests cover lookup: by name,
 * position or default, with general keywords filling in what a profile lacks. The later ones cover
 * loading: which files are refused, what is reported, and that password values stay out of the
 * reports. A load can follow another on the same object, so some tests check what it adds,
 * replaces or leaves alone.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QFile>
#include <QStringList>

#include <string>

#include <sys/stat.h>

#include "AccessFileTexts.h"
#include "DbAccess.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The profile as "name: key=value,value; ..." in key order, to compare whole.
  QString described(const DbProfile &profile) {
    // Lists the keys by position and joins repeated values with commas. A profile without keywords
    // gives its name and a colon, as in "gamma: ".
    QStringList keys;
    for (int index = 0; index < profile.size(); index++) {
      const QString key = profile.key(index);
      QStringList values;
      for (int nth = 0; nth < profile.count(key); nth++) {
        values << profile.value(key, nth);
      }
      keys << key + "=" + values.join(",");
    }
    return profile.Name() + ": " + keys.join("; ");
  }

  // Port stands both among the general keywords and in the second group, to show which one wins.
  // The default is written "beta" but the group "Beta", to show that case does not matter.
  const QByteArray survey =
      "Object = Database\n"
      "  Host = db.example.org\n"
      "  Port = 5432\n"
      "  DefaultProfile = beta\n"
      "  Group = Profile\n"
      "    Name = alpha\n"
      "    DbName = first\n"
      "  End_Group\n"
      "  Group = Profile\n"
      "    Name = Beta\n"
      "    DbName = second\n"
      "    Port = 6543\n"
      "  End_Group\n"
      "End_Object\nEnd\n";
}

TEST(DbAccess, ProfilesByNamePositionAndDefaultStandOverTheGeneralKeywords) {
  TemporaryFolder folder;
  // The empty second argument leaves the choice of the default to the file's DefaultProfile.
  DbAccess access(folder.writeFile("access.conf", survey), "");
  EXPECT_EQ("Database", access.Name());
  EXPECT_EQ("beta", access.getDefaultProfileName());
  ASSERT_EQ(2, access.profileCount());

  // The result's own name is the one asked for, while its Name keyword keeps the file's spelling:
  // "ALPHA" gives Name=alpha. Port shows the merging: alpha has none and gets the general 5432,
  // while Beta keeps its 6543.
  struct Case {
    QString request;
    QString expected;
  } cases[] = {
    {"", "beta: DbName=second; DefaultProfile=beta; Host=db.example.org; Name=Beta; Port=6543"},
    {"ALPHA", "ALPHA: DbName=first; DefaultProfile=beta; Host=db.example.org; Name=alpha; "
              "Port=5432"},
    {"gamma", "gamma: "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, described(access.getProfile(c.request))) << c.request.toStdString();
  }
  // An unknown name does not throw. It gives an empty profile without even the general keywords,
  // so callers have to test isValid().
  EXPECT_FALSE(access.getProfile("gamma").isValid());

  // By position there is no requested spelling, so the profile carries the name from the file,
  // "Beta" and not "beta".
  EXPECT_EQ("alpha", access.getProfile(0).Name());
  EXPECT_EQ("Beta: DbName=second; DefaultProfile=beta; Host=db.example.org; Name=Beta; Port=6543",
            described(access.getProfile(1)));
  // Positions run from 0 to profileCount() - 1, so with two profiles 2 is the first one out of
  // range. Unlike an unknown name, it throws.
  expectError([&] { access.getProfile(2); }, IException::ProgrammerError,
              "Requested index (2) out of range");

  // Reads the file written above once more. A default passed in here goes before the file's
  // DefaultProfile, which still says beta.
  DbAccess chosen(folder.filePath("access.conf"), "alpha");
  EXPECT_EQ("alpha", chosen.getDefaultProfileName());
  EXPECT_EQ("alpha", chosen.getProfile("").Name());
  EXPECT_EQ("first", chosen.getProfile("")("DbName"));
}

TEST(DbAccess, WithoutADefaultTheGeneralKeywordsAloneAnswerAnEmptyRequest) {
  TemporaryFolder folder;
  // The first two names differ only in case and so count as one. The third group has no Name at
  // all.
  const QString file = folder.writeFile("access.conf",
      "Object = Database\n"
      "  Type = SQLite\n"
      "  Group = Profile\n    Name = twin\n    DbName = one\n  End_Group\n"
      "  Group = Profile\n    Name = TWIN\n    DbName = two\n  End_Group\n"
      "  Group = Profile\n    DbName = unnamed\n  End_Group\n"
      "End_Object\nEnd\n");
  DbAccess access(file, "");
  EXPECT_EQ("", access.getDefaultProfileName());
  EXPECT_EQ("Database: Type=SQLite", described(access.getProfile("")));
  // Three groups give two profiles: TWIN replaces twin, and the unnamed group is called "Profile".
  // That group comes last in the file yet has position 0, so positions do not follow the file's
  // order.
  ASSERT_EQ(2, access.profileCount());
  EXPECT_EQ("Profile", access.getProfile(0).Name());
  EXPECT_EQ("TWIN: DbName=two; Name=TWIN; Type=SQLite", described(access.getProfile(1)));

  // A second load adds to and replaces in the first.
  const QString more = folder.writeFile("more.conf",
      "Object = Database\n  Type = QPSQL\n"
      "  Group = Profile\n    Name = extra\n  End_Group\nEnd_Object\nEnd\n");
  // The new general Type also reaches the twin profile loaded earlier, which then answers QPSQL
  // instead of SQLite. The count goes from 2 to 3 because only "extra" is new.
  access.load(more);
  EXPECT_EQ(3, access.profileCount());
  EXPECT_EQ("twin: DbName=two; Name=TWIN; Type=QPSQL", described(access.getProfile("twin")));
}

TEST(DbAccess, AFileWithoutADatabaseObjectIsNotAConfiguration) {
  TemporaryFolder folder;
  // A Profile group at the top level is valid PVL, so the file reads without trouble and fails
  // only for want of the Database object around it.
  const QString file = folder.writeFile("other.conf", "Group = Profile\n  Name = a\nEnd_Group\nEnd\n");
  const QString failure = failureOf([&] { DbAccess access(file, ""); });
  EXPECT_EQ("**ERROR** Unable to find PVL object [Database] in file [" + file + "].", failure);
  // Checks merely that an absent file fails at all; "no failure" is what failureOf() is expected
  // to give when nothing is thrown.
  EXPECT_NE("no failure", failureOf([&] { DbAccess access(folder.filePath("absent.conf"), ""); }));
}

// Among the general keywords a Password would go with every profile to
// whatever host that profile names.
TEST(DbAccess, APasswordAmongTheGeneralKeywordsIsRefusedNamingTheFile) {
  TemporaryFolder folder;
  // A password among the connection options is a Password too.
  for (const QByteArray &general :
       {QByteArray("  Password = s3cret-general\n"),
        QByteArray("  Options = \"sslmode=disable;password=s3cret-general\"\n"),
        QByteArray("  Options = \"PassWord = s3cret-general\"\n")}) {
    // Overwrites the same file in each round. The general line goes before the group, so it
    // belongs to the Database object and not to profile a. The third variant has mixed case and
    // spaces around the equals sign, which must not hide the password.
    const QString file = folder.writeFile("options.conf",
        "Object = Database\n  Host = db.example.org\n" + general +
            "  Group = Profile\n    Name = a\n  End_Group\nEnd_Object\nEnd\n");
    expectError([&] { DbAccess access(file, ""); }, IException::UserError,
                sharedPasswordRefusal(file));
  }
  const QString file = folder.writeFile("shared.conf",
      "Object = Database\n  Host = db.example.org\n  Password = s3cret-general\n"
      "  Group = Profile\n    Name = a\n  End_Group\nEnd_Object\nEnd\n");
  // With access for the owner alone the file is still refused: this rule is about where the
  // password stands, not about who can read it.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QString message = sharedPasswordRefusal(file);
  expectError([&] { DbAccess access(file, ""); }, IException::UserError, message);

  // Nothing of the refused file is taken into a configuration loaded before.
  DbAccess access(folder.writeFile("good.conf",
      "Object = Database\n  Group = Profile\n    Name = b\n  End_Group\nEnd_Object\nEnd\n"), "");
  // The refusal has to come before anything is merged. The count of 1 shows that profile a was not
  // added to b, and the size of 0 that the file's Host did not become a general keyword.
  expectError([&] { access.load(file); }, IException::UserError, message);
  EXPECT_EQ(1, access.profileCount());
  EXPECT_EQ(0, access.size());
  // Looks at the whole failure text, as the message must name the file without repeating the
  // password's value.
  EXPECT_FALSE(failureOf([&] { access.load(file); }).contains("s3cret-general"));
}

TEST(DbAccess, APasswordOthersCanReadIsLoadedWithAWarningNamingTheFile) {
  TemporaryFolder folder;
  const QByteArray withPassword =
      "Object = Database\n  Group = Profile\n    Name = a\n    Password = s3cret-own\n"
      "  End_Group\nEnd_Object\nEnd\n";
  const QByteArray withOptionsPassword =
      "Object = Database\n  Group = Profile\n    Name = a\n"
      "    Options = \"connect_timeout=5;password=s3cret-own\"\n  End_Group\nEnd_Object\nEnd\n";
  const QByteArray withoutPassword =
      "Object = Database\n  Group = Profile\n    Name = a\n"
      "    Options = \"connect_timeout=5\"\n  End_Group\nEnd_Object\nEnd\n";
  // Corresponds to mode 0600. The cases add the read bits of the group or of others to it.
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // A warning takes two things together: a password in a profile, as a keyword or within Options,
  // and read permission beyond the owner. "owner.conf" lacks the second and "plain.conf" the
  // first, so both stay silent.
  struct Case {
    const char *name;
    QByteArray contents;
    QFileDevice::Permissions permissions;
    bool warned;
  } cases[] = {
    {"group.conf", withPassword, owner | QFileDevice::ReadGroup, true},
    {"others.conf", withPassword, owner | QFileDevice::ReadOther, true},
    {"owner.conf", withPassword, owner, false},
    {"options.conf", withOptionsPassword, owner | QFileDevice::ReadOther, true},
    {"plain.conf", withoutPassword, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
  };
  for (const Case &c : cases) {
    const QString file = folder.writeFile(c.name, c.contents);
    // Set after writing, since the mode of a new file depends on the umask of whoever runs the
    // tests. An ASSERT, because with other permissions the expectation would mean nothing.
    ASSERT_TRUE(QFile::setPermissions(file, c.permissions));
    // Capture has to start before the load, which is when the warning is written, and is ended
    // right after it.
    testing::internal::CaptureStderr();
    DbAccess access(file, "");
    const std::string warning = testing::internal::GetCapturedStderr();
    // The warning does not stop the load: the profile is there in the warned cases too.
    EXPECT_EQ(1, access.profileCount());
    const std::string expected =
        c.warned ? "**WARNING** Database access file [" + file.toStdString() +
                       "] holds a Password and can be read by its group or by others; make it "
                       "readable by its owner only\n"
                 : "";
    // Compares the complete output, so a case without a warning also fails on other text written
    // to stderr.
    EXPECT_EQ(expected, warning) << c.name;
  }
}

// The reader quotes the text it could not read; a broken Password line must
// not reach the terminal or the session log that way.
TEST(DbAccess, AFileThatCannotBeReadIsReportedWithoutItsPasswordLine) {
  TemporaryFolder folder;
  struct Case {
    QByteArray profileLine;
    QString failure;
  } cases[] = {
    {"Password = s3cret x y", "**ERROR** Error in PVL file on line [4]."},
    {"PASSWORD = (s3cret, x", "**ERROR** Error in PVL file on line [5]."},
    // A value may stand on the line after its keyword's name, where it is
    // quoted as the start of another keyword.
    {"Password\n = (s3cret", "**ERROR** Error in PVL file on line [6]."},
    {"Host = (db, x\n    Password = s3cret", "**ERROR** Error in PVL file on line [5]."},
    // Other keywords are quoted as the reader quotes them.
    {"Host = (db, x", "**ERROR** Error in PVL file on line [5].\n"
                      "**ERROR** Unable to read PVL keyword [Host = (db, x End_Group].\n"
                          "**ERROR** Found extra data after [x] in array when reading PVL."},
  };
  for (const Case &c : cases) {
    const QString file = folder.writeFile("broken.conf",
        "Object = Database\n  Group = Profile\n    Name = a\n    " + c.profileLine +
            "\n  End_Group\nEnd_Object\nEnd\n");
    // Compares the whole chain, so an extra line with quoted text would fail the test just as a
    // missing one would.
    EXPECT_EQ("**ERROR** Unable to read PVL file [" + file + "].\n" + c.failure,
              failureOf([&] { DbAccess access(file, ""); }));
  }
}

// A FIFO would block the reading for ever and a device never end it: both
// are refused before anything is read.
TEST(DbAccess, WhatIsNotARegularFileIsRefusedBeforeItIsRead) {
  TemporaryFolder folder;
  const QString fifo = folder.filePath("access.fifo");
  // The call needs the path as bytes in the file system's encoding, which encodeName() gives. No
  // writer opens the FIFO, so an attempt to read it would hang the test rather than fail it.
  ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
  for (const QString &file : {fifo, QString("/dev/zero")}) {
    expectError([&] { DbAccess access(file, ""); }, IException::IoError,
                "The database access file [" + file +
                    "] is not a regular file (a FIFO, a device or a folder) and cannot be read "
                    "as one");
  }
}

// The file's own name is no quotation of its text: an access file whose path
// says "password" is reported as fully as any other.
TEST(DbAccess, AFileNamedForAPasswordIsReportedInFull) {
  TemporaryFolder folder;
  // The empty contents stand for a file that is not written at all, so that case fails on opening.
  // The others fail on reading, one on a Host line and one on a Password line.
  struct Case {
    const char *name;
    QByteArray contents;
  } cases[] = {
    {"missing.conf", ""},
    {"broken.conf", "Object = Database\n  Group = Profile\n    Name = a\n    Host = (db, x\n"
                    "  End_Group\nEnd_Object\nEnd\n"},
    {"secret.conf", "Object = Database\n  Group = Profile\n    Name = a\n"
                    "    Password = s3cret x y\n  End_Group\nEnd_Object\nEnd\n"},
  };
  for (const Case &c : cases) {
    // The two files of a pair differ only in their names, one with "Passwords" in it, so a
    // difference in the reports can come only from the path.
    const QString plain = folder.filePath(QString("plain-") + c.name);
    const QString named = folder.filePath(QString("Passwords-") + c.name);
    if (!c.contents.isEmpty()) {
      folder.writeFile(QString("plain-") + c.name, c.contents);
      folder.writeFile(QString("Passwords-") + c.name, c.contents);
    }
    // Takes the report for the plain name and puts the other path in its place, which gives the
    // expected text without spelling it out for each case.
    const QString expected = failureOf([&] { DbAccess access(plain, ""); }).replace(plain, named);
    // Makes sure the path was in the report and got replaced. Without this, two reports that both
    // left out the file would compare equal and pass.
    EXPECT_TRUE(expected.contains(named)) << expected.toStdString();
    EXPECT_EQ(expected, failureOf([&] { DbAccess access(named, ""); })) << c.name;
    // Reporting the path in full must not bring back the password's value, which "secret.conf"
    // holds on its broken line.
    EXPECT_FALSE(expected.contains("s3cret")) << c.name;
  }
}
