#ifndef ViewportBufferAction_h
#define ViewportBufferAction_h

namespace Tavi {
  /**
   * One step of a viewport buffer's work queue: a transform that moves or
   * resizes the buffered values, a fill that asks the cube data thread for
   * missing lines, or the point at which the viewport restretches. An
   * action is started when it reaches the head of the queue; only a fill
   * stays there once started, until its last line has come back.
   */
  class ViewportBufferAction {
    public:
      enum ActionType {
        None = 0,
        transform = 1,
        fill = 2,
        stretch = 3
      };

      ViewportBufferAction();
      virtual ~ViewportBufferAction();

      virtual ActionType getActionType() const;
      //! Asks the action to end as soon as it can; most actions end at once anyway.
      virtual void stop();

      bool started() const {
        return m_started;
      }
      void started(bool newState) {
        m_started = newState;
      }

    private:
      ViewportBufferAction(const ViewportBufferAction &) = delete;
      ViewportBufferAction &operator=(const ViewportBufferAction &) = delete;

      bool m_started;
  };
}

#endif
