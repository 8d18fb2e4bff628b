#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "FileName.h"
#include "IconFiles.h"

using namespace Tavi;

namespace {
  QImage drawn(const QIcon &icon, const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return icon.pixmap(size, mode, state).toImage();
  }
}

// A shared icon draws exactly as one read from its file, at every size,
// mode and state a button or an action asks for; a missing file gives the
// null icon in both.
TEST(IconFiles, ASharedIconDrawsAsOneReadFromItsFile) {
  const QString paths[] = {FileName("$base/icons/add.png").expanded(),
                           FileName("$base/icons/editdelete.png").expanded(),
                           FileName("$base/icons/no-such-picture.png").expanded()};
  for (const QString &path : paths) {
    SCOPED_TRACE(path.toStdString());
    const QIcon read(path);
    for (int pass = 0; pass < 2; pass++) {
      const QIcon shared = IconFiles::icon(path);
      EXPECT_EQ(read.isNull(), shared.isNull());
      EXPECT_EQ(read.availableSizes(), shared.availableSizes());
      for (const QSize &size : {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(13, 40)}) {
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
          for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            EXPECT_EQ(drawn(read, size, mode, state), drawn(shared, size, mode, state))
                << size.width() << "x" << size.height() << " mode " << mode << " state " << state;
          }
        }
      }
    }
  }
}

// Changing an icon handed out changes neither the shared one nor the next handed out.
TEST(IconFiles, AChangedCopyLeavesTheSharedIcon) {
  const QString add = FileName("$base/icons/add.png").expanded();
  const QString remove = FileName("$base/icons/editdelete.png").expanded();
  QIcon changed = IconFiles::icon(add);
  const QList<QSize> sizes = changed.availableSizes();
  changed.addPixmap(QPixmap(remove).scaled(64, 64));
  EXPECT_NE(sizes, changed.availableSizes());
  EXPECT_EQ(sizes, IconFiles::icon(add).availableSizes());
  EXPECT_EQ(QIcon(add).pixmap(64, 64).toImage(), IconFiles::icon(add).pixmap(64, 64).toImage());
}
