#ifndef MdiCubeViewport_h
#define MdiCubeViewport_h

#include <QList>
#include <QPointer>

#include "CubeViewport.h"

namespace Tavi {
  class Tool;

  /**
   * The viewport of a workspace sub-window. Tools register with it and paint
   * their overlays after the picture in registration order; every stretch
   * request of its buffers goes out to the tools as requestRestretch; it can
   * be linked to others, which its sub-window's icon shows.
   *
   * The registered tools are not owned; the pointers are guarded because a
   * tool may go before the viewport does.
   */
  class MdiCubeViewport : public CubeViewport {
      Q_OBJECT

    public:
      MdiCubeViewport(Cube *cube, CubeDataThread *cdt = nullptr, QWidget *parent = nullptr);
      ~MdiCubeViewport() override;

      bool isLinked() const {
        return m_linked;
      }
      void registerTool(Tool *tool);

    signals:
      void linkChanging(bool linked);
      void requestRestretch(MdiCubeViewport *viewport, int channel);

    public slots:
      void setLinked(bool linked);
      void viewGray(int band) override;
      void viewRGB(int red, int green, int blue) override;

    protected:
      void paintEvent(QPaintEvent *event) override;
      void restretch(ViewportBuffer *buffer) override;

    private:
      void updateTools();

      bool m_linked;
      QList<QPointer<Tool>> m_tools;
  };
}

#endif
