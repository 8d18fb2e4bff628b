#ifndef ProfileDialog_h
#define ProfileDialog_h

#include <QDialog>

#include "ui_ProfileDialog.h"

/**
 * The small window in which the stereo tool's user makes the two end
 * points of an elevation profile along a drawn line: "Create Start Point"
 * and "Create End Point" each ask the tool for its point once, and
 * "Profile" becomes usable only when both were asked for. The tool makes
 * the dialog for each line, shows it without blocking and listens to its
 * signals; accepting walks the profile and rejecting drops the line.
 */
class ProfileDialog : public QDialog, public Ui::ProfileDialog {
    Q_OBJECT

  public:
    explicit ProfileDialog(QWidget *parent = nullptr);
    ~ProfileDialog() override;

  signals:
    void createStart();
    void createEnd();

  public slots:
    void createStartSelected();
    void createEndSelected();
    void help();

  private:
    bool m_startCreated;
    bool m_endCreated;
};

#endif
