# The programs of program/: each prints its report.
run_installed(installed_program "Installed Tavi works")
run_installed(installed_gui_program "Installed Tavi widgets work")
