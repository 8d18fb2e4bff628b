#ifndef PhotometricAlgorithm_h
#define PhotometricAlgorithm_h

#include <QFunctionPointer>
#include <QString>

namespace Tavi {
  class Pvl;
  class PvlGroup;

  /**
   * What the three photometric factories and the photometric model base
   * share in reading a definition: the "Algorithm" group of a model
   * family's object, the model name it gives, and the creating routine that
   * the family's registry file names for it.
   */
  namespace PhotometricAlgorithm {
    //! The "Algorithm" group of the named object, searched through nested objects too.
    PvlGroup &group(Pvl &pvl, const QString &objectName);

    /**
     * The first value of nameKeyword in the object's "Algorithm" group,
     * else of "Name"; a user error naming both keywords when neither is
     * there.
     */
    QString name(Pvl &pvl, const QString &objectName, const QString &nameKeyword);

    /**
     * The creating routine of a model, from a registry read fresh from the
     * family's registry file ("PhotoModel.plugin" and so on): the current
     * folder's when the preferences allow the current folder and it holds
     * one, else the installation's. The registry's lookup errors pass
     * unchanged.
     */
    QFunctionPointer routine(const QString &registryName, const QString &algorithm);

    //! The model a routine made; a programmer error naming the family ("photometric") when none.
    template <typename Model>
    Model *made(Model *model, const char *family, const QString &algorithm);

    //! Raises that a plug-in routine made no model.
    [[noreturn]] void madeNothing(const char *family, const QString &algorithm);

    template <typename Model>
    Model *made(Model *model, const char *family, const QString &algorithm) {
      if (!model) {
        madeNothing(family, algorithm);
      }
      return model;
    }
  }
}

#endif
