/*
 * The commands drive one modeless Advanced Find dialog through a QPointer, which becomes null once
 * the dialog is deleted, so a new dialog is made only when none exists. Find Next searches the
 * text window with the shared options and either reports that nothing was found or passes a note
 * to the window when the search wrapped.
 */
#include "editor/app/search_commands.h"

#include "editor/app/go_to_dialog.h"
#include "editor/app/prompter.h"
#include "editor/app/window_host.h"

namespace orvi {

void SearchCommands::OpenFind() {
  if (dialog_) {
    dialog_->activateWindow();  // already open: only brought to the keyboard
    return;
  }
  dialog_ = new FindDialog(window_, options_, places_.adv_find);
  dialog_->show();
  dialog_->activateWindow();
}

void SearchCommands::FindNext() {
  // With no dialog and no previous text there is nothing to repeat, so the dialog is opened; with
  // the dialog open and no text, nothing happens.
  if (!dialog_ && options_.last_text.isEmpty()) {
    OpenFind();
    return;
  }
  if (options_.last_text.isEmpty()) return;
  bool wrapped = false;
  if (!FindInText(*window_.text_window(), options_.last_text, options_, &wrapped)) {
    window_.prompter()->Ask(window_.host_widget(), QStringLiteral("Text not found."),
                            Prompter::Buttons::Ok, Prompter::Icon::Information);
    return;
  }
  window_.SearchFound(wrapped ? WrappedNote(options_.down) : QString());
}

void SearchCommands::OpenGoTo() {
  // A new Go To dialog is made on the stack for each call and run through the prompter.
  GoToDialog dialog(window_, places_.go_to);
  window_.prompter()->RunDialog(dialog);
}

void SearchCommands::Refresh() {
  if (dialog_) dialog_->Refresh();
}

}  // namespace orvi
