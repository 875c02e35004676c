#pragma once

#include <functional>

#include "editor/app/text_window.h"

namespace orvi {

// The Verify pane: the document with every annotated run replaced by its reading, in the
// annotated-text colour. The user moves the caret and selects in it but never types into it;
// the editor changes it one entry at a time as the list changes.
class VerifyPane : public TextWindow, private PaneEventHandler {
  Q_OBJECT
 public:
  VerifyPane(QWidget* parent, std::function<bool(QEvent*)> handler);

 private:
  bool PaneEvent(QEvent* event) override { return handler_(event); }
  std::function<bool(QEvent*)> handler_;
};

}  // namespace orvi
