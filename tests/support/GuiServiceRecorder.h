#ifndef GuiServiceRecorder_h
#define GuiServiceRecorder_h

#include <deque>
#include <vector>

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

namespace Tavi {
  namespace Testing {
    /**
     * Stands in for the desktop services of the widgets (GuiServices) while
     * it lives: file choosers return queued answers instead of opening,
     * beeps are counted, and started programs are recorded. A started
     * program also runs, to its end, so that a recorder script has written
     * what it received when the starting call returns; without a program
     * file the start fails as it would on the desktop. A watched start is
     * recorded and then watched as on the desktop, its end told from the
     * event loop.
     */
    class GuiServiceRecorder {
      public:
        struct Chooser {
          bool save;
          QWidget *parent;
          QString caption;
          QString start;
          QString filter;
          QFileDialog::Options options;
          //! The suffix a suffixed save chooser adds; empty for the others.
          QString defaultSuffix = QString();
        };

        struct Start {
          QString program;
          QStringList arguments;
          bool discardOutput;
        };

        GuiServiceRecorder();
        ~GuiServiceRecorder();

        //! The name the next file chooser returns; an empty name is a cancel.
        GuiServiceRecorder &choose(const QString &fileName);

        const std::vector<Chooser> &choosers() const;
        const std::vector<Start> &starts() const;
        int beeps() const;

      private:
        QString chooserAnswer(const Chooser &chooser);

        std::deque<QString> m_answers;
        std::vector<Chooser> m_choosers;
        std::vector<Start> m_starts;
        int m_beeps;
    };
  }
}

#endif
