#ifndef PteditDeletePointDialog_h
#define PteditDeletePointDialog_h

#include <QDialog>

#include "ui_PteditDeletePointDialog.h"

/**
 * The form in which the point editor's user deletes the edited control
 * point or some of its measures: the point id, "Delete ControlPoint" and
 * the point's images, several of which may be chosen. The point editor
 * tool fills it, runs it modally and reads the box and the selection.
 */
class PteditDeletePointDialog : public QDialog, public Ui::PteditDeletePointDialog {
    Q_OBJECT

  public:
    explicit PteditDeletePointDialog(QWidget *parent = nullptr);
};

#endif
