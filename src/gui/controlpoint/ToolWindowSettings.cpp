/*
 * Reads and writes a tool window's position and size under the keys "pos" and "size" of one
 * settings file, with both methods resolving the path alike so that they meet at the same file.
 */
#include "ToolWindowSettings.h"

#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QWidget>

#include "FileName.h"
#include "SettingsFile.h"

namespace Tavi {
  void ToolWindowSettings::restore(QWidget *window, const QString &settingsFile) {
    QSettings settings(SettingsFile::checked(FileName(settingsFile).expanded()),
                       QSettings::NativeFormat);
    // Each key falls back on its own, so a file holding only "size" still opens the window at
    // 300,100.
    const QPoint pos = settings.value("pos", QPoint(300, 100)).toPoint();
    const QSize size = settings.value("size", QSize(900, 500)).toSize();
    window->resize(size);
    window->move(pos);
  }


  void ToolWindowSettings::store(const QWidget *window, const QString &settingsFile) {
    if (!window || !window->isVisible()) return;
    QSettings settings(SettingsFile::checked(FileName(settingsFile).expanded()),
                       QSettings::NativeFormat);
    settings.setValue("pos", window->pos());
    settings.setValue("size", window->size());
  }
}
