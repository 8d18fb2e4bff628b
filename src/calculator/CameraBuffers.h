#ifndef CameraBuffers_h
#define CameraBuffers_h

#include <memory>

#include <QVector>

namespace Tavi {
  class Camera;

  /**
   * One output line's worth of the camera quantities of one input cube:
   * phase, incidence and emission angles, the same angles against the
   * local surface normal, latitude, longitude, pixel resolution and local
   * radius. The cube calculator enables only the quantities an equation
   * names and asks for a whole line at a time; a line is computed in one
   * pass over its samples and kept until another line is asked for, so
   * several operators on one cube and line, or several bands of the same
   * line, cost one pass of the camera.
   *
   * The buffers are owned here; the camera belongs to its cube and is left
   * at the last sample of the last line computed.
   */
  class CameraBuffers {
    public:
      explicit CameraBuffers(Camera *camera);
      ~CameraBuffers();

      void enablePhaBuffer();
      void enableInaBuffer();
      void enableEmaBuffer();
      void enablePhalBuffer();
      void enableInalBuffer();
      void enableEmalBuffer();
      void enableResBuffer();
      void enableLatBuffer();
      void enableLonBuffer();
      void enableRadiusBuffer();

      // Each loads the line first; null for a quantity never enabled.
      QVector<double> *getPhaBuffer(int currentLine, int ns);
      QVector<double> *getInaBuffer(int currentLine, int ns);
      QVector<double> *getEmaBuffer(int currentLine, int ns);
      QVector<double> *getPhalBuffer(int currentLine, int ns);
      QVector<double> *getInalBuffer(int currentLine, int ns);
      QVector<double> *getEmalBuffer(int currentLine, int ns);
      QVector<double> *getResBuffer(int currentLine, int ns);
      QVector<double> *getLatBuffer(int currentLine, int ns);
      QVector<double> *getLonBuffer(int currentLine, int ns);
      QVector<double> *getRadiusBuffer(int currentLine, int ns);

      //! Computes every enabled quantity of the 1-based line, unless it is the line held.
      void loadBuffers(int currentLine, int ns);

    private:
      CameraBuffers(const CameraBuffers &) = delete;
      CameraBuffers &operator=(const CameraBuffers &) = delete;

      using Quantity = std::unique_ptr<QVector<double>>;
      static void enable(Quantity &quantity);
      QVector<double> *loaded(Quantity &quantity, int currentLine, int ns);

      Camera *m_camera;
      int m_lastLine;
      Quantity m_phaBuffer;
      Quantity m_inaBuffer;
      Quantity m_emaBuffer;
      Quantity m_phalBuffer;
      Quantity m_inalBuffer;
      Quantity m_emalBuffer;
      Quantity m_resBuffer;
      Quantity m_latBuffer;
      Quantity m_lonBuffer;
      Quantity m_radiusBuffer;
  };
}

#endif
