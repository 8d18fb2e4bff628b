#ifndef PteditFilter_h
#define PteditFilter_h

#include <functional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace Tavi {
  class ControlNet;
  class PteditNavTool;
  class SerialNumberList;

  /**
   * The base of the navigator's filters: a panel on one of its tabs whose
   * filter() narrows the navigator's list of shown points or cubes in place
   * (runs add up until the navigator lists everything again) and then says
   * so with filteredListModified(). A run that finds bad input says why in
   * a box and leaves the list as it was.
   */
  class PteditFilter : public QWidget {
      Q_OBJECT

    public:
      PteditFilter(PteditNavTool *navTool, QWidget *parent = nullptr);
      ~PteditFilter() override;

      SerialNumberList *serialNumberList();
      const SerialNumberList *serialNumberList() const;
      ControlNet *controlNet();
      const ControlNet *controlNet() const;
      QList<int> &filteredPoints();
      const QList<int> &filteredPoints() const;
      QList<int> &filteredImages();
      const QList<int> &filteredImages() const;

      //! A filter's message: an information box with one Ok button and no default.
      void message(const QString &text, const QString &title = "Error");

    signals:
      void filteredListModified();

    public slots:
      virtual void filter();

    protected:
      /**
       * Takes out of the list the positions whose test fails. The positions
       * are tested from the last entry to the first, as a run walks them, and
       * those that stay keep their order; the list is compacted once, which
       * gives what taking each out at once gives, without moving the rest of
       * a long list at every removal.
       */
      static void removeFailing(QList<int> &list, const std::function<bool(int)> &passes);

    private:
      QPointer<PteditNavTool> m_navTool;
  };
}

#endif
