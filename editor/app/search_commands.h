#pragma once

// Search > Adv Find..., Find Next and Go To... in the window: the one modeless Advanced Find
// dialog, the options every search shares, and what is said when nothing is found.

#include <QPointer>

#include "editor/app/dialog_places.h"
#include "editor/app/find_dialog.h"

namespace orvi {

class WindowHost;

class SearchCommands {
 public:
  SearchCommands(WindowHost& window, DialogPlaces& places) : window_(window), places_(places) {}

  // Opens Advanced Find, or brings the open one to the keyboard.
  void OpenFind();
  // Finds the last text again (F3); without one, opens Advanced Find.
  void FindNext();
  void OpenGoTo();
  // Ruby Mode came or went: the open dialog shows that mode's controls.
  void Refresh();

  const FindOptions& options() const { return options_; }
  // The Advanced Find dialog while it is open.
  FindDialog* dialog() const { return dialog_; }

 private:
  WindowHost& window_;
  DialogPlaces& places_;
  FindOptions options_;
  QPointer<FindDialog> dialog_;
};

}  // namespace orvi
