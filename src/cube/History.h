#ifndef History_h
#define History_h

#include <QString>

#include <istream>

#include "Blob.h"
#include "Pvl.h"

namespace Tavi {
  class PvlObject;

  /**
   * The processing history of a cube: one PVL object per program run that
   * made or changed it, oldest first, kept as text in a blob. A history is
   * read from the input cube, given the new run's entry and written to the
   * output, so every cube carries the runs that led to it. The entries added
   * in this process wait in their own label until the blob is written.
   */
  class History : public Blob {
    public:
      explicit History(const QString &name);
      History(const QString &name, const QString &file);
      ~History() override;

      //! Reads the history; a cube without one reads as a history with no earlier runs.
      void Read(const Pvl &pvl, std::istream &is) override;
      using Blob::Read;

      void AddEntry(PvlObject &entry);
      //! Appends the running program's own entry; an application must be running.
      void AddEntry();
      //! All recorded runs: the text read from the cube plus what earlier writes appended.
      Pvl ReturnHist();

    protected:
      void WriteInit() override;

    private:
      bool labelHoldsHistory(const Pvl &pvl) const;

      Pvl m_history;
  };
}

#endif
