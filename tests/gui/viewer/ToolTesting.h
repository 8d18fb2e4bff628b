/*
 * Provides a tool whose overrides append a word to one list, or a channel to another, so that
 * tests can compare exact call sequences. Flags given at construction decide whether it supplies a
 * pad button and a page. Nothing here empties the lists; that is up to the test.
 */
#ifndef ToolTesting_h
#define ToolTesting_h

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStringList>

#include "MdiCubeViewport.h"
#include "Tool.h"
#include "ToolPad.h"

namespace Tavi {
  namespace Testing {
    /**
     * A tool that writes down every call it hears, and optionally has a pad
     * button, a page and an overlay colour.
     */
    class RecordingTool : public Tool {
      public:
        RecordingTool(QWidget *parent, const QString &name, bool withButton = true,
                      bool withPage = true)
            : Tool(parent), name(name), withButton(withButton), withPage(withPage) {
        }

        QString menuName() const override {
          return menu;
        }

        /* A default QColor is invalid, so nothing is painted until a test sets a colour. */
        void paintViewport(MdiCubeViewport *, QPainter *painter) override {
          if (overlay.isValid()) painter->fillRect(overlayRect, overlay);
        }

        QString name;
        bool withButton;
        bool withPage;
        QString menu;
        QColor overlay;
        QRect overlayRect;
        QStringList heard;
        QList<int> channels;

      protected:
        /* Null means no button; otherwise the pad owns the action as its parent. */
        QAction *toolPadAction(ToolPad *pad) override {
          if (!withButton) return nullptr;
          return new QAction(name, pad);
        }
        QWidget *createToolBarWidget(QStackedWidget *stack) override {
          if (!withPage) return nullptr;
          return new QLabel(name, stack);
        }
        void mouseMove(QPoint) override {
          heard << "move";
        }
        void mouseEnter() override {
          heard << "enter";
        }
        void mouseLeave() override {
          heard << "leave";
        }
        /* Unlike the other recording overrides this one calls the base, which clears the warning. */
        void mouseButtonPress(QPoint p, Qt::MouseButton b) override {
          heard << "press";
          Tool::mouseButtonPress(p, b);
        }
        void scaleChanged() override {
          heard << "scale";
        }
        void updateMeasure() override {
          heard << "measure";
        }
        void rubberBandComplete() override {
          heard << "banded";
        }
        /* Kept apart from heard, so stretch requests that arrive while loading do not upset
           comparisons of that list. */
        void stretchRequested(MdiCubeViewport *, int channel) override {
          channels << channel;
        }
        void updateTool() override {
          heard << "update";
        }
    };
  }
}

#endif
