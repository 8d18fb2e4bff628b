#ifndef PvlConstraints_h
#define PvlConstraints_h

#include <QString>
#include <QStringList>

namespace Tavi {
  class FileName;

  /**
   * Which groups, objects and keywords take part when a PVL tree is
   * flattened into a PvlFlatMap: names of groups and objects to leave out,
   * names to take, and the keywords to take (all of them when that list is
   * empty). The lists keep what they are given, order and duplicates
   * included; membership is decided without regard to case.
   */
  class PvlConstraints {
    public:
      PvlConstraints();
      //! Empty lists, then the key list read from that file.
      explicit PvlConstraints(const QString &keyListFile);
      virtual ~PvlConstraints();

      static PvlConstraints withIncludes(const QStringList &includes);
      static PvlConstraints withExcludes(const QStringList &excludes);

      int excludeSize() const;
      int includeSize() const;
      int keyListSize() const;

      void addExclude(const QString &name);
      void addExclude(const QStringList &names);
      void addInclude(const QString &name);
      void addInclude(const QStringList &names);
      void addKeyToList(const QString &name);
      void addKeyToList(const QStringList &names);
      void addKeyToList(const FileName &fileName);

      const QStringList &excludes() const;
      const QStringList &includes() const;
      const QStringList &keyList() const;

      bool isExcluded(const QString &name) const;
      bool isIncluded(const QString &name) const;
      bool isKeyInList(const QString &name) const;

      //! Appends every line of the file but "#" comments, untrimmed, to the key list.
      void readKeyListFile(const FileName &fileName);

    private:
      QStringList m_excludes;
      QStringList m_includes;
      QStringList m_keylist;
  };
}

#endif
