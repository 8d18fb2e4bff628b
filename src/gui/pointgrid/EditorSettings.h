#ifndef EditorSettings_h
#define EditorSettings_h

#include <QString>

class QSettings;

namespace Tavi {
  namespace ZeruRir {
    /**
     * Values of the network editor's settings file, read so that anything
     * stored that is not of the key's kind gives the default: the editor
     * opens as new on a damaged file rather than with a column of no
     * width or a limit of nought.
     */
    class EditorSettings {
      public:
        //! The stored number when it is one and positive, else the default.
        static int positiveInt(const QSettings &settings, const QString &key, int defaultValue);
        //! The stored true or false, else the default.
        static bool flag(const QSettings &settings, const QString &key, bool defaultValue);
        //! The key with every blank an underscore, as the settings file keeps it.
        static QString key(QString text);
    };
  }
}

#endif
