/*
 * Reads settings values and falls back to the default when the stored one does not fit.
 */
#include "EditorSettings.h"

#include <QSettings>
#include <QVariant>

namespace Tavi {
  namespace ZeruRir {
    int EditorSettings::positiveInt(const QSettings &settings, const QString &key,
                                    int defaultValue) {
      bool ok = false;
      const int value = settings.value(key, defaultValue).toInt(&ok);
      // A stored 0, -5 or "wide" gives defaultValue.
      return ok && value > 0 ? value : defaultValue;
    }


    bool EditorSettings::flag(const QSettings &settings, const QString &key, bool defaultValue) {
      // A boolean default turns into "true" or "false" here too; a stored "1" matches neither and
      // gives the default.
      const QString text = settings.value(key, defaultValue).toString().toLower();
      if (text == "true" || text == "false") {
        return text == "true";
      }
      return defaultValue;
    }


    QString EditorSettings::key(QString text) {
      return text.replace(" ", "_");
    }
  }
}
