#ifndef Directory_h
#define Directory_h

#include <QObject>
#include <QPointer>
#include <QString>

namespace Tavi {
  class Project;

  /**
   * The controller at the root of the project window: it owns the open
   * project and shows the project's warnings.
   */
  class Directory : public QObject {
      Q_OBJECT

    public:
      explicit Directory(QObject *parent = nullptr);
      ~Directory() override;

      Project *project() const;
      //! Shows one warning line; printed to standard error while no warning list exists.
      void showWarning(QString text);

    private:
      QPointer<Project> m_project;
  };
}

#endif
