#ifndef Plugin_h
#define Plugin_h

#include <QFunctionPointer>
#include <QList>
#include <QString>

#include "FileName.h"
#include "Pvl.h"

namespace Tavi {
  /**
   * The registry of one plug-in family (cameras, projections, photometric
   * models, ...): a label read from the family's ".plugin" files whose
   * groups name, per model, the shared library that holds it and the routine
   * that creates it. The family's factory reads the registry files into it
   * and asks it for the creating routine of the model it needs.
   *
   * Libraries and registry files are looked for in "$TAVIROOT/lib/" only,
   * unless the preference Plugins/SearchCurrentFolder is "On": then the
   * current folder is searched first. Searching the current folder by
   * default would let a program started in a folder of downloaded data run
   * a library from that folder.
   */
  class Plugin : public Pvl {
    public:
      Plugin();
      virtual ~Plugin();

      //! The address of the creating routine registered under key; the caller casts it.
      QFunctionPointer GetPlugin(const QString &key);

      //! Whether the preferences allow loading from the current folder.
      static bool searchesCurrentFolder();

      //! The existing registry files of a family (as "Camera.plugin"), in search order.
      static QList<FileName> registryFiles(const QString &registryName);

      /**
       * The creating routine registered under key in a family's registry
       * read afresh for this call: the first registry file in search order,
       * or the installation's when there is none, so that the failure names
       * the file that should be there.
       */
      static QFunctionPointer freshRoutine(const QString &registryName, const QString &key);
  };
}

#endif
