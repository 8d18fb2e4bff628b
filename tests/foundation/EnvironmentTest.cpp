/*
 * Checks what Environment reports for the user, the host, the version and Qt's plug-in folders.
 * The answers come from environment variables, the system and files under the test root, all of
 * which outlast a single test. Each test therefore sets or clears what it depends on before it
 * calls Environment.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "Environment.h"
#include "IException.h"
#include "TestEnvironment.h"

using namespace Tavi;
using Tavi::Testing::TestEnvironment;

namespace {
  // Truncation makes each text replace the former one. A failed ASSERT_TRUE returns from this
  // helper only; the calling test runs on.
  void writeVersionFile(const QByteArray &text) {
    QFile file(TestEnvironment::instance().taviRoot() + "/version");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
}

TEST(Environment, UserAndHostDefaults) {
  // Without the variables, the names come from the system: USER is unset in
  // many shells, and bash never exports HOST.
  unsetenv("USER");
  unsetenv("HOST");
  const passwd *account = getpwuid(getuid());
  ASSERT_TRUE(account);
  EXPECT_EQ(QString::fromLocal8Bit(account->pw_name), Environment::userName());
  // The zeroed array and the size less one keep the name terminated even if gethostname cuts it.
  char host[256] = {};
  ASSERT_EQ(0, gethostname(host, sizeof(host) - 1));
  EXPECT_EQ(QString::fromLocal8Bit(host), Environment::hostName());
  setenv("HOST", "lander", 1);
  EXPECT_EQ("lander", Environment::hostName());
  unsetenv("HOST");

  // A variable set to nothing still counts as set: the result is empty, not the account name.
  setenv("USER", "", 1);
  EXPECT_EQ("", Environment::userName());
  setenv("USER", "mara", 1);
  EXPECT_EQ("mara", Environment::userName());
  EXPECT_EQ("fallback", Environment::getEnvironmentValue("TAVI_NOT_SET_ANYWHERE", "fallback"));
}

TEST(Environment, VersionText) {
  struct Case {
    QByteArray file;
    QString expected;
  };
  // In the first case comments are cut, line two gives the date's first word, line three is passed
  // over and line four gives "stable". Without a fourth line two spaces remain before the bar; a
  // leading blank, as in " 1.0", leaves the version empty.
  const Case cases[] = {
    {"# Tavi version\n3.4.1 # release\n2016-01-01 built\nremark\nstable branch\n",
     "3.4.1 stable | 2016-01-01"},
    {"7.0.0\n2020-02-02\n", "7.0.0  | 2020-02-02"},
    {" 1.0\n2000-01-01\nx\n#c\nbeta\n", " beta | 2000-01-01"},
  };
  for (const Case &c : cases) {
    writeVersionFile(c.file);
    EXPECT_EQ(c.expected, Environment::taviVersion()) << c.file.constData();
  }
}

TEST(Environment, MissingVersionFileIsTheTextFileError) {
  QFile::remove(TestEnvironment::instance().taviRoot() + "/version");
  try {
    Environment::taviVersion();
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**I/O ERROR** TextFile:Open:-> Unable to open: [input]:[" +
              TestEnvironment::instance().taviRoot() + "/version].", e.toString(false));
  }
}

TEST(Environment, QtPluginsAreLookedForInTheInstallationFirst) {
  const QString plugins = TestEnvironment::instance().taviRoot() + "/3rdParty/plugins";
  QDir().mkpath(plugins);
  // Taken before the constructor runs, because that puts the installation's folder in front of
  // this list.
  const QStringList qtOwn = QCoreApplication::libraryPaths();
  Environment setup;
  // Qt's own folders stay, so that it still finds its platform plug-ins.
  EXPECT_EQ(QStringList(QDir(plugins).canonicalPath()) + qtOwn, QCoreApplication::libraryPaths());

  QCoreApplication::setLibraryPaths(QStringList("/elsewhere"));
  setenv("TAVIROOT", "", 1);
  Environment unset;
  EXPECT_EQ(QStringList("/elsewhere"), QCoreApplication::libraryPaths());
  // The variable outlives this test, so it is pointed at the test root again.
  setenv("TAVIROOT", TestEnvironment::instance().taviRoot().toLatin1().constData(), 1);
}
