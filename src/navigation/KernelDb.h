#ifndef KernelDb_h
#define KernelDb_h

#include <istream>
#include <queue>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "FileName.h"
#include "Kernel.h"
#include "Pvl.h"

namespace Tavi {
  class iTime;
  class PvlGroup;

  /**
   * The kernel database of the data areas: which kernel files to use for
   * each kind of navigation data of a cube. Database files are PVL, one
   * object per kind of kernel (an entry) holding Selection groups, each with
   * the conditions under which its files apply (a time range, label values,
   * camera versions) and their quality. For one entry and one cube label the
   * best-quality matching group wins, and two groups that together span the
   * cube's time can be joined. A directory's configuration file
   * "kernels.????.conf" may say which database files apply to a cube.
   *
   * Filled by its constructor or loadSystemDb; the queries change nothing.
   */
  class KernelDb {
    public:
      using KernelQueue = std::priority_queue<Kernel>;

      explicit KernelDb(unsigned int allowedKernelTypes);
      KernelDb(const QString &dbName, unsigned int allowedKernelTypes);
      KernelDb(std::istream &dbStream, unsigned int allowedKernelTypes);

      Kernel leapSecond(Pvl &lab);
      Kernel targetAttitudeShape(Pvl &lab);
      Kernel targetPosition(Pvl &lab);
      std::vector<KernelQueue> spacecraftPointing(Pvl &lab);
      Kernel spacecraftClock(Pvl &lab);
      Kernel spacecraftPosition(Pvl &lab);
      Kernel instrument(Pvl &lab);
      Kernel frame(Pvl &lab);
      Kernel instrumentAddendum(Pvl &lab);
      Kernel dem(Pvl &lab);

      //! The top of the first queue of findAll, or no kernel when it is empty.
      Kernel findLast(const QString &entry, Pvl &lab);
      //! One queue per object of the entry, best quality on top.
      std::vector<KernelQueue> findAll(const QString &entry, Pvl &lab);

      void loadSystemDb(const QString &mission, const Pvl &lab);
      void loadKernelDbFiles(PvlGroup &dataDir, QString directory, const Pvl &lab);
      void readKernelDbFiles();
      QList<FileName> kernelDbFiles();

      //! Whether the Selection group applies to the label at that time and camera version.
      bool matches(const Pvl &lab, PvlGroup &kernelDbGroup, iTime timeToMatch,
                   int cameraVersion);
      QStringList files(PvlGroup &kernelDbGroup);

      //! The new type is allowed and at least as good as the current one.
      bool better(Kernel::Type newType, Kernel::Type currentType);
      bool better(QString newType, QString currentType);

    private:
      void pushSpanningPairs(KernelQueue &queue, PvlObject &entry, int first, const Pvl &lab,
                             const iTime &start, const iTime &end, int cameraVersion);
      static bool keywordMatches(const PvlObject &cube, const PvlKeyword &match);
      static bool cameraVersionMatches(const PvlKeyword &versions, int cameraVersion);

      QString m_filename;
      QList<FileName> m_kernelDbFiles;
      unsigned int m_allowedKernelTypes;
      Pvl m_kernelData;
  };
}

#endif
