#ifndef ViewportBufferTransform_h
#define ViewportBufferTransform_h

#include "ViewportBufferAction.h"

namespace Tavi {
  /**
   * Moves the buffered values by a number of cells and resizes the buffer,
   * the resize before or after the move. Pans and resizes are turned into
   * these, so that what is already loaded stays and only the uncovered
   * strips are asked for again.
   */
  class ViewportBufferTransform : public ViewportBufferAction {
    public:
      ViewportBufferTransform();
      ~ViewportBufferTransform() override;

      ActionType getActionType() const override {
        return transform;
      }

      void setTranslation(int x, int y) {
        m_translationX = x;
        m_translationY = y;
      }
      void setResize(int width, int height) {
        m_resizeWidth = width;
        m_resizeHeight = height;
      }
      void resizeFirst(bool first) {
        m_resizeFirst = first;
      }

      int getXTranslation() const {
        return m_translationX;
      }
      int getYTranslation() const {
        return m_translationY;
      }
      int getResizeWidth() const {
        return m_resizeWidth;
      }
      int getResizeHeight() const {
        return m_resizeHeight;
      }
      bool resizeFirst() const {
        return m_resizeFirst;
      }
      //! A transform without a resize keeps the buffer's size (both values -1).
      bool resizeIsValid() const {
        return m_resizeWidth >= 0 && m_resizeHeight >= 0;
      }

    private:
      int m_translationX;
      int m_translationY;
      int m_resizeWidth;
      int m_resizeHeight;
      bool m_resizeFirst;
  };
}

#endif
