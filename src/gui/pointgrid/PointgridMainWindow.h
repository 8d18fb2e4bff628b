#ifndef PointgridMainWindow_h
#define PointgridMainWindow_h

#include <memory>

#include <QList>
#include <QPointer>
#include <QString>

#include "MainWindow.h"

class QCloseEvent;
class QMenu;
class QTabWidget;
class QToolBar;

namespace Tavi {
  class ControlNet;
  class PointgridWidget;

  /**
   * The window of the control network table editor program, pointgrid:
   * one PointgridWidget in the centre, its trees and its filters in two
   * docks, its menus and tool bar, and a File menu that opens a network
   * with its cube list, saves it, saves it under another name and quits.
   * Edits not yet saved are asked about (Save, Discard, Cancel) before
   * another network replaces them or the window closes.
   *
   * The window owns the network and the editor; a new network gets a new
   * editor, and the old editor takes the old network with it when it goes
   * (PointgridWidget::adoptNetwork()), so that its models never read a
   * deleted point and neither the close nor the next open waits for the
   * old trees to be freed. GUI thread only.
   */
  class PointgridMainWindow : public MainWindow {
      Q_OBJECT

    public:
      explicit PointgridMainWindow(QWidget *parent = nullptr);
      ~PointgridMainWindow() override;

      /**
       * Opens the network and, when named, its cube list (whose cubes give
       * the images' file names); true when the network is shown. A failure
       * is shown in a box and the network shown before stays.
       */
      bool openNetwork(const QString &networkFile, const QString &cubeList = QString());

      PointgridWidget *editor() const;
      ControlNet *network() const;
      //! The file the network was read from or last saved to; empty for a new one.
      QString networkFile() const;

    public slots:
      //! Asks for a network and then, optionally, its cube list.
      void open();
      //! False when the network was not written (a failure, or a Save As given up).
      bool save();
      bool saveAs();

    protected:
      void closeEvent(QCloseEvent *event) override;

    private slots:
      void networkModified();

    private:
      //! True when the edits may go: none, saved, or discarded on the user's word.
      bool mayLeaveNetwork();
      bool write(const QString &fileName);
      void showNetwork(std::unique_ptr<ControlNet> network, const QString &fileName);
      //! The editor goes, and the network with it.
      void closeEditor();
      void placeEditor();
      void updateTitle();

      std::unique_ptr<ControlNet> m_network;
      PointgridWidget *m_editor;
      QString m_networkFile;
      QTabWidget *m_trees;
      QTabWidget *m_filters;
      QToolBar *m_toolBar;
      QMenu *m_helpMenu;
      //! The menus made for the editor's actions, which go with the editor.
      QList<QPointer<QMenu>> m_editorMenus;
  };
}

#endif
