#pragma once

// Who decides what a text pane does with the user's input, and which events count as that
// input: the panes hand them to their handler before doing anything themselves.

#include <QEvent>

class QMimeData;

namespace orvi {

// Whoever decides what a text pane does with its input (Ruby Mode's controller, in and out
// of Ruby Mode). Answering true swallows the event.
class PaneEventHandler {
 public:
  virtual ~PaneEventHandler() = default;
  virtual bool PaneEvent(QEvent* event) = 0;
  // What Copy, Cut and a drag put on the clipboard; none: the window's own.
  virtual QMimeData* SelectionMimeData() { return nullptr; }
};

// Keys, characters, mouse buttons and moves, the context menu, input methods and drags.
inline bool IsPaneInput(QEvent::Type type) {
  switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace orvi
