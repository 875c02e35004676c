#pragma once

// Test doubles for the editor's windows: a scripted Prompter that answers every question and
// dialog, scripts for the Pronunce dialog and pop-up menus, and a fixed candidate provider.

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <deque>
#include <functional>
#include <map>

#include "editor/app/candidates.h"
#include "editor/app/prompter.h"
#include "editor/app/pronunce_dialog.h"

namespace orvi::testing {

// The colour of an annotated run in the text window and the Verify pane.
inline const QColor kAnnotated(255, 0, 128);

// What a Pronunce dialog showed when it opened.
struct DialogSeen {
  QString kanji;
  QString kana;
  QStringList candidates;
  QString selected_candidate;
  bool candidates_enabled = false;
  bool stop_enabled = false;
};

// Answers every question from scripts and records what was asked.
class FakePrompter : public Prompter {
 public:
  using DialogScript = std::function<void(PronunceDialog&)>;
  using MenuScript = std::function<QAction*(QMenu&)>;

  std::deque<Answer> answers;
  QStringList questions;  // of Ask and Choose, in the order asked
  // Answers of Choose in turn, by button text; none left: the last button (the way out).
  std::deque<QString> choices;
  std::vector<QStringList> choice_buttons;  // the buttons each Choose offered
  std::deque<DialogScript> dialog_scripts;
  std::vector<DialogSeen> dialogs;
  std::deque<MenuScript> menu_scripts;
  QList<QDialog*> other_dialogs;  // valid only inside the script
  std::function<void(QDialog&)> other_dialog_script;
  // Scripts for the next dialogs other than Pronunce, used in turn before other_dialog_script.
  std::deque<std::function<void(QDialog&)>> other_dialog_scripts;
  // Answers of the open and save dialogs in turn: a path, or an empty string for Cancel.
  std::deque<QString> files;
  int filter_to_choose = -1;  // when set, the type the user picks in the next file dialogs
  std::vector<FileRequest> file_requests;
  QList<QUrl> opened_urls;
  std::map<QString, bool> menu_enabled;  // item text -> enabled, of the last menu shown
  bool font_answer = false;
  QFont font_to_choose;
  std::deque<QColor> colours;  // answers of the colour chooser; none left: cancelled
  int unexpected = 0;  // questions, dialogs or menus that had no script

  Answer Ask(QWidget*, const QString& text, Buttons, Icon) override {
    questions << text;
    if (answers.empty()) {
      ++unexpected;
      return Answer::Cancel;
    }
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }

  int Choose(QWidget*, const QString& text, const QStringList& buttons, Icon) override {
    questions << text;
    choice_buttons.push_back(buttons);
    if (choices.empty()) {
      ++unexpected;
      return static_cast<int>(buttons.size()) - 1;
    }
    const QString choice = choices.front();
    choices.pop_front();
    const int index = static_cast<int>(buttons.indexOf(choice));
    if (index < 0) ++unexpected;  // the script expected a button that was not offered
    return index < 0 ? static_cast<int>(buttons.size()) - 1 : index;
  }

  int RunDialog(QDialog& dialog) override {
    auto* pronunce = qobject_cast<PronunceDialog*>(&dialog);
    if (!pronunce) {
      other_dialogs << &dialog;
      if (!other_dialog_scripts.empty()) {
        const auto script = other_dialog_scripts.front();
        other_dialog_scripts.pop_front();
        script(dialog);
      } else if (other_dialog_script) {
        other_dialog_script(dialog);
      } else {
        ++unexpected;
        dialog.reject();
      }
      return dialog.result();
    }
    DialogSeen seen;
    seen.kanji = pronunce->kanji_edit()->text();
    seen.kana = pronunce->kana_edit()->text();
    for (int i = 0; i < pronunce->candidate_box()->count(); ++i) {
      seen.candidates << pronunce->candidate_box()->itemText(i);
    }
    seen.selected_candidate = pronunce->candidate_box()->currentText();
    seen.candidates_enabled = pronunce->candidate_box()->isEnabled();
    seen.stop_enabled = pronunce->stop_button()->isEnabled();
    dialogs.push_back(seen);
    if (dialog_scripts.empty()) {
      ++unexpected;
      pronunce->cancel_button()->click();
    } else {
      DialogScript script = dialog_scripts.front();
      dialog_scripts.pop_front();
      script(*pronunce);
    }
    return dialog.result();
  }

  QAction* RunMenu(QMenu& menu, const QPoint&) override {
    menu_enabled.clear();
    for (QAction* a : menu.actions()) {
      if (!a->isSeparator()) menu_enabled[a->text()] = a->isEnabled();
    }
    if (menu_scripts.empty()) return nullptr;
    MenuScript script = menu_scripts.front();
    menu_scripts.pop_front();
    return script(menu);
  }

  bool ChooseFont(QWidget*, const QFont&, QFont& chosen) override {
    if (font_answer) chosen = font_to_choose;
    return font_answer;
  }

  bool ChooseColour(QWidget*, const QColor&, QColor& chosen) override {
    if (colours.empty()) return false;
    chosen = colours.front();
    colours.pop_front();
    return true;
  }

  bool ChooseFile(QWidget*, FileRequest& request) override {
    file_requests.push_back(request);
    if (files.empty()) {
      ++unexpected;
      return false;
    }
    const QString path = files.front();
    files.pop_front();
    if (path.isEmpty()) return false;
    request.path = path;
    if (filter_to_choose >= 0) request.filter_index = filter_to_choose;
    return true;
  }

  void OpenUrl(const QUrl& url) override { opened_urls << url; }
};

// Dialog scripts.
inline FakePrompter::DialogScript AcceptAs(const QString& kana) {
  return [kana](PronunceDialog& d) {
    d.kana_edit()->setText(kana);
    d.ok_button()->click();
  };
}
inline FakePrompter::DialogScript AcceptAsShown() {
  return [](PronunceDialog& d) { d.ok_button()->click(); };
}
inline FakePrompter::DialogScript Cancel() {
  return [](PronunceDialog& d) { d.cancel_button()->click(); };
}
inline FakePrompter::DialogScript Stop() {
  return [](PronunceDialog& d) { d.stop_button()->click(); };
}
// Picks a menu item by its text.
inline FakePrompter::MenuScript Choose(const QString& text) {
  return [text](QMenu& menu) -> QAction* {
    for (QAction* a : menu.actions()) {
      if (a->text() == text && a->isEnabled()) return a;
    }
    return nullptr;
  };
}

// A dictionary that knows a few words; records every lookup.
class FakeCandidates : public CandidateProvider {
 public:
  struct Call {
    char16_t left;
    std::u16string word;
    char16_t right;
  };
  std::map<std::u16string, std::vector<std::u16string>> words;
  std::vector<Call> calls;

  std::optional<std::vector<std::u16string>> Lookup(char16_t left, std::u16string_view word,
                                                   char16_t right) override {
    calls.push_back({left, std::u16string(word), right});
    const auto it = words.find(std::u16string(word));
    if (it == words.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace orvi::testing
