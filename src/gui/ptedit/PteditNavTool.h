#ifndef PteditNavTool_h
#define PteditNavTool_h

#include <QList>
#include <QPointer>
#include <QString>

#include "Tool.h"

class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QWidget;

namespace Tavi {
  class ControlNet;
  class ControlPoint;
  class PteditFilter;
  class PteditSetAprioriDialog;
  class PteditTool;
  class SerialNumberList;

  /**
   * The control point editor's navigator: a window that lists the
   * network's points or the cube list's cubes, narrows either list through
   * the filters on its tabs (each run narrows what the list holds), keeps
   * the point being edited selected, and acts on the selected rows: opens
   * their cubes, sends a point to the point editor, ignores or deletes
   * points (edit-locked ones are counted, never changed) and sets a priori
   * positions and sigmas in its dialog.
   *
   * The network and the cube list are the point editor tool's. The window
   * belongs to the widget the navigator was made on (it goes with it, after
   * the navigator); the filters belong to their tab widgets. The a priori
   * dialog is made on first use and lives until the program ends. The
   * position lists hold, in row order, the network positions of the shown
   * points and the list positions of the shown cubes. GUI thread only.
   *
   * A filter run that fails leaves both lists whole and unfiltered. A
   * refresh never fails its caller: its filter's error reaches the
   * application's event handling once the save or delete that asked for
   * the refresh has been announced.
   */
  class PteditNavTool : public Tool {
      Q_OBJECT

    public:
      PteditNavTool(PteditTool *pteditTool, QWidget *parent);
      ~PteditNavTool() override;

      QList<int> &filteredPoints();
      const QList<int> &filteredPoints() const;
      QList<int> &filteredImages();
      const QList<int> &filteredImages() const;
      ControlNet *controlNet();
      const ControlNet *controlNet() const;
      SerialNumberList *serialNumberList();
      const SerialNumberList *serialNumberList() const;

    signals:
      void loadPointImages(ControlPoint *point);
      void loadImage(QString serialNumber);
      void modifyPoint(ControlPoint *point);
      void ignoredPoints();
      void deletedPoints();
      void pointChanged(QString pointId);
      void netChanged();
      void serialListModified();

    public slots:
      void resetList();
      void refreshList();
      void updateEditPoint(QString pointId);

    private slots:
      void filter();
      void filterList();
      void resetFilter();
      void enableButtons();
      void resetCubeList();
      void showNavTool();
      void load();
      void load(QListWidgetItem *item);
      void tie();
      void editPoint(QListWidgetItem *item);
      void ignorePoints();
      void deletePoints();
      void aprioriDialog();
      void setAprioriDialogPoints();

    private:
      void createNavigationDialog(QWidget *parent);
      void createFilters();
      QPushButton *createButton(const QString &text, const QString &toolTip,
                                const QString &whatsThis);
      QString settingsFileName() const;
      void readSettings(QWidget *parent);
      void writeSettings() const;
      //! The network or list position of a row: its entry in the mode's list, or the row itself.
      int positionOfRow(int row) const;
      QWidget *parentWidget() const;
      bool pointsMode() const;
      //! The filter on the shown tab of the mode's tab widget.
      PteditFilter *currentFilter() const;
      //! Every point of the network in the point positions, in network order.
      void listAllPoints();

      PteditTool *m_pteditTool;
      QPointer<QDialog> m_navDialog;
      QComboBox *m_listCombo;
      QListWidget *m_listWidget;
      QStackedWidget *m_filterStack;
      QLabel *m_filterCountLabel;
      QPushButton *m_tieButton;
      QPushButton *m_ignoreButton;
      QPushButton *m_deleteButton;
      QPushButton *m_aprioriButton;
      QPushButton *m_filterButton;
      bool m_filtered;
      QString m_editPointId;
      PteditSetAprioriDialog *m_aprioriDialog;
      QList<int> m_filteredPoints;
      //! The network's point count when the point positions were last taken or refreshed.
      int m_listedPointCount;
      QList<int> m_filteredImages;
  };
}

#endif
