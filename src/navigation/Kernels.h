#ifndef Kernels_h
#define Kernels_h

#include <cstddef>
#include <vector>

#include <QString>
#include <QStringList>

#include "CollectorMap.h"

namespace Tavi {
  class Cube;
  class Pvl;

  /**
   * An ordered list of navigation kernel files with what is known of each:
   * where it is, whether it exists, its kind, whether the toolkit's kernel
   * pool holds it and whether this list put it there. Lists are made from
   * the Kernels group of a cube label, from a PVL file holding such a label,
   * or from the pool itself.
   *
   * The kernel pool is one per process and shared by every list and by
   * code that loads kernels for itself (the leap seconds of the time type),
   * so a list unloads only the files it loaded (its managed files), and a
   * copy never takes over the loads of the list it was copied from.
   */
  class Kernels {
    public:
      //! One kernel file of a list.
      struct KernelFile {
        QString pathname;   //!< the name as it was given
        QString name;       //!< the name without its folder
        QString fullpath;   //!< the expanded name, the one handed to the toolkit
        bool exists = false;
        QString ktype = "UNKNOWN";
        bool loaded = false;
        bool managed = true;   //!< this list loaded the file, or may load it, and so may unload it
      };

      //! Records of a list by their type.
      using TypeList = CollectorMap<QString, std::vector<KernelFile *>>;

      Kernels();
      Kernels(const Kernels &other);
      explicit Kernels(const QString &filename);
      explicit Kernels(Cube &cube);
      explicit Kernels(Pvl &label);
      virtual ~Kernels();

      Kernels &operator=(const Kernels &other);

      int size() const;
      //! The camera version of the label the list was read from; 0 when it names none, -1 when not read from a label.
      int CameraVersion() const;

      //! Replaces the list by the kernels the label's Kernels group names, after unloading what it manages.
      void Init(Pvl &label);
      //! Appends a file that is not in the list yet under any of its names; nothing is loaded.
      bool Add(const QString &kfile);
      //! Empties the list without unloading anything.
      void Clear();
      //! Replaces the list, without unloading, by every kernel in the pool; these are never unloaded by it.
      int Discover();
      //! Appends the other list's files that this one lacks, unmanaged; returns how many were added.
      int Merge(const Kernels &other);

      void Manage();
      void UnManage();
      bool IsManaged() const;

      //! Clears the whole kernel pool, whoever loaded its kernels.
      void InitializeNaifKernelPool();

      int Load();
      //! Loads the files of the types of a comma-separated list (every file for an empty text).
      int Load(const QString &types);
      int UnLoad();
      int UnLoad(const QString &types);

      int UpdateLoadStatus();
      int UpdateManagedStatus();

      int Missing() const;
      QStringList getMissingList() const;
      QStringList getKernelList(const QString &types = "") const;
      QStringList getLoadedList(const QString &types = "") const;
      QStringList getKernelTypes() const;

      //! This list's records by type: types in case-sensitive order, each type's records in list order; valid until the list changes.
      TypeList categorizeByType();
      //! The upper-cased, trimmed parts of a comma-separated list of types; empty parts are kept.
      static QStringList getTypes(const QString &types);
      //! Whether a type is one the toolkit loads: anything but "UNKNOWN" and "DEM".
      static bool IsNaifType(const QString &type);
      //! The type the file's identification word names, else its extension's.
      static QString resolveType(const QString &file);
      //! The first record known under this name, as given, without its folder or expanded; null when none is.
      KernelFile *findByName(const QString &name);
      //! Appends copies of the records, in order.
      void addKernels(const std::vector<KernelFile> &records);

      //! Loads one record's file when the toolkit takes its type; whether it is loaded afterwards.
      bool Load(KernelFile &record);
      //! Unloads one record's file when this list loaded it; whether it did.
      bool UnLoad(KernelFile &record);

    private:
      std::vector<KernelFile> findKernels(Pvl &label, const QString &keyword, bool manage) const;
      int getCameraVersion(Pvl &label) const;

      KernelFile examine(const QString &file, bool manage) const;
      static QString resolveTypeByExt(const QString &file, const QString &defaultType);
      static bool isInPool(const QString &fullpath, QString *poolType = nullptr);

      std::vector<size_t> selection(const QString &types) const;
      //! Runs the action on the selected records; how many times it returned true.
      template <typename Action> int countSucceeding(const QString &types, Action action);

      std::vector<KernelFile> m_kernelFiles;
      int m_cameraVersion;
  };
}

#endif
