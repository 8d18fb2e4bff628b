/*
 * Keeps track of which end points of a profile line have been asked for. Each create button works
 * once, and whichever is clicked second enables the profile button, so the points may be made in
 * either order.
 */
#include "ProfileDialog.h"

#include <QMessageBox>

ProfileDialog::ProfileDialog(QWidget *parent)
    : QDialog(parent), m_startCreated(false), m_endCreated(false) {
  setupUi(this);
  connect(createStartButton, &QPushButton::clicked, this, &ProfileDialog::createStartSelected);
  connect(createEndButton, &QPushButton::clicked, this, &ProfileDialog::createEndSelected);
  connect(helpButton, &QPushButton::clicked, this, &ProfileDialog::help);
}


ProfileDialog::~ProfileDialog() = default;


void ProfileDialog::createStartSelected() {
  // Disabling the button first keeps a second click from asking for the point again. The signal
  // goes out last, so its receivers find the flag and both buttons already up to date.
  createStartButton->setEnabled(false);
  m_startCreated = true;
  if (m_endCreated) profileButton->setEnabled(true);
  emit createStart();
}


void ProfileDialog::createEndSelected() {
  createEndButton->setEnabled(false);
  m_endCreated = true;
  if (m_startCreated) profileButton->setEnabled(true);
  emit createEnd();
}


void ProfileDialog::help() {
  QMessageBox::information(
      this, "Elevation Profile",
      "You must create and refine the end points of the profile line before the elevation "
      "profile can be calculated.\n\n  A line  is computed between the end points on both the "
      "left and right cubes, then sub-pixel registration is computed along these two lines to "
      "find the same pixel on both cubes.  The instument pointing at these pixels is then used "
      "to compute the elevation.");
}
