/*
 * Puts the generated form's widgets into the dialog at construction.
 */
#include "PteditDeletePointDialog.h"

PteditDeletePointDialog::PteditDeletePointDialog(QWidget *parent) : QDialog(parent) {
  setupUi(this);
}
