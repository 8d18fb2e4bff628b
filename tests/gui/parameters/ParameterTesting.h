#ifndef ParameterTesting_h
#define ParameterTesting_h

#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "Application.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Gui.h"
#include "GuiLog.h"
#include "GuiParameter.h"
#include "GuiParameterFactory.h"
#include "ProgramApplication.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "UserInterface.h"

namespace Tavi {
  namespace Testing {
    //! A program description with the given groups (the XML of <group> elements).
    inline QByteArray programDescription(const QString &name, const QString &groups) {
      return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<application name=\"" + name + "\">\n"
              "  <brief>A program of the widget tests</brief>\n"
              "  <description>Shows its parameters.</description>\n"
              "  <history><change name=\"Tester\" date=\"2026-01-01\">First</change></history>\n"
              "  <groups>\n" + groups + "  </groups>\n</application>\n")
          .toUtf8();
    }

    /**
     * One preference of the process for the life of the object; the old
     * value (or its absence) comes back afterwards.
     */
    class ScopedPreference {
      public:
        ScopedPreference(const QString &group, const QString &keyword, const QString &value)
            : m_group(group), m_keyword(keyword) {
          Preference &preferences = Preference::Preferences();
          if (!preferences.hasGroup(group)) {
            preferences.addGroup(PvlGroup(group));
          }
          PvlGroup &settings = preferences.findGroup(group);
          m_had = settings.hasKeyword(keyword);
          if (m_had) {
            m_old = settings.findKeyword(keyword);
          }
          if (value.isNull()) {
            if (m_had) {
              settings.deleteKeyword(keyword);
            }
          }
          else {
            settings.addKeyword(PvlKeyword(keyword, value), PvlContainer::Replace);
          }
        }

        ~ScopedPreference() {
          PvlGroup &settings = Preference::Preferences().findGroup(m_group);
          if (m_had) {
            settings.addKeyword(m_old, PvlContainer::Replace);
          }
          else if (settings.hasKeyword(m_keyword)) {
            settings.deleteKeyword(m_keyword);
          }
        }

      private:
        QString m_group;
        QString m_keyword;
        bool m_had;
        PvlKeyword m_old;
    };

    /**
     * The rows of one group of a description, built by the widget factory
     * into a grid of a plain widget, with the parameter store read from the
     * description (in command-line mode, so no window is made).
     */
    class ParameterRows {
      public:
        explicit ParameterRows(const QString &groups, const QString &name = "rows") {
          const QString xml = m_folder.writeFile(name + ".xml", programDescription(name, groups));
          m_arguments = {name.toLocal8Bit(), QByteArray("-NOGUI")};
          for (QByteArray &argument : m_arguments) m_argv.push_back(argument.data());
          m_argv.push_back(nullptr);
          m_argc = 2;
          m_ui.reset(new UserInterface(xml, m_argc, m_argv.data()));
          m_widget.reset(new QWidget);
          m_grid = new QGridLayout(m_widget.get());
        }

        ~ParameterRows() {
          m_rows.clear();
        }

        //! The row of parameter param of group group, made by the factory.
        GuiParameter *row(int group, int param) {
          m_rows.emplace_back(GuiParameterFactory::Create(m_grid, *m_ui, group, param));
          return m_rows.back().get();
        }

        UserInterface &ui() {
          return *m_ui;
        }

        QWidget *widget() {
          return m_widget.get();
        }

        QGridLayout *grid() {
          return m_grid;
        }

        //! The widget of a row's cell, or null.
        QWidget *cell(int row, int column) {
          QLayoutItem *item = m_grid->itemAtPosition(row, column);
          return item ? item->widget() : nullptr;
        }

        const TemporaryFolder &folder() const {
          return m_folder;
        }

      private:
        TemporaryFolder m_folder;
        std::vector<QByteArray> m_arguments;
        std::vector<char *> m_argv;
        int m_argc;
        std::unique_ptr<UserInterface> m_ui;
        std::unique_ptr<QWidget> m_widget;
        QGridLayout *m_grid;
        std::vector<std::unique_ptr<GuiParameter>> m_rows;
    };

    /**
     * A program started without arguments, as a user starts it: the
     * application object in GUI mode and its parameter window.
     */
    class ParameterWindow {
      public:
        explicit ParameterWindow(const QString &groups, const QString &name = "paramwin")
            : m_name(name),
              m_application(new ProgramApplication(m_folder, name,
                                                   programDescription(name, groups), {})) {
        }

        ~ParameterWindow() {
          m_application.reset();
          QApplication::setQuitOnLastWindowClosed(false);
        }

        Gui *gui() const {
          for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<Gui *>(widget)) {
              return window;
            }
          }
          return nullptr;
        }

        UserInterface &ui() const {
          return Application::GetUserInterface();
        }

        //! The window's action whose text (without "&") is text.
        QAction *action(const QString &text) const {
          for (QAction *candidate : gui()->findChildren<QAction *>()) {
            if (QString(candidate->text()).remove('&') == QString(text).remove('&')) {
              return candidate;
            }
          }
          return nullptr;
        }

        //! The label of the row of a parameter.
        QLabel *label(const QString &parameter) const {
          for (QLabel *candidate : gui()->findChildren<QLabel *>()) {
            if (candidate->text() == parameter && qobject_cast<QGroupBox *>(candidate->parentWidget())) {
              return candidate;
            }
          }
          return nullptr;
        }

        //! The widget at a column of a parameter's row; column 2 holds the value.
        QWidget *cell(const QString &parameter, int column = 2) const {
          QLabel *rowLabel = label(parameter);
          if (!rowLabel) {
            return nullptr;
          }
          auto *grid = qobject_cast<QGridLayout *>(rowLabel->parentWidget()->layout());
          int row, ignored;
          grid->getItemPosition(grid->indexOf(rowLabel), &row, &ignored, &ignored, &ignored);
          QLayoutItem *item = grid->itemAtPosition(row, column);
          if (item && item->widget()) {
            return item->widget();
          }
          // A list or combo box: the first widget of the box layout.
          if (item && item->layout() && item->layout()->count() > 0) {
            QLayoutItem *first = item->layout()->itemAt(0);
            if (first->widget()) {
              return first->widget();
            }
            if (first->layout() && first->layout()->count() > 0) {
              return first->layout()->itemAt(0)->widget();
            }
          }
          return nullptr;
        }

        QLineEdit *edit(const QString &parameter) const {
          return qobject_cast<QLineEdit *>(cell(parameter));
        }

        QString status() const {
          return statusLabel()->text();
        }

        QLabel *statusLabel() const {
          return gui()->statusBar()->findChild<QLabel *>();
        }

        QString commandLine() const {
          return gui()->findChild<QToolBar *>("Command Line")->findChild<QLineEdit *>()->text();
        }

        QString log() const {
          return gui()->findChild<GuiLog *>()->findChild<QTextEdit *>()->toPlainText();
        }

        /**
         * Runs the window's event loop as the program's Run does, with
         * program as the processing function, and plays script once the
         * loop has started; the loop ends when script returns.
         */
        void run(std::function<void()> program, std::function<void()> script) {
          QTimer::singleShot(0, [script] {
            script();
            QCoreApplication::quit();
          });
          iApp->Run(program);
        }

        const TemporaryFolder &folder() const {
          return m_folder;
        }

      private:
        TemporaryFolder m_folder;
        QString m_name;
        std::unique_ptr<ProgramApplication> m_application;
    };
  }
}

#endif
