/*
 * Runs the modal Advanced Options dialog over three pairs of text-mapping flags. The constructor
 * copies the committed flags into working_ and builds one group box with two check boxes per pair.
 * A click goes to Toggle, which edits working_, and SetButtons then copies working_ back onto
 * every box. accept copies working_ into the caller's flags and reject drops it; both store the
 * window's place first.
 */
#include "converter/app/advanced_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"

namespace quenlite::app {

namespace {

// Maps a dialog flag to its field in the options. Values outside the six named flags, kFlagCount
// included, fall through to the Hiragana field, so a reference is always returned.
bool& FlagOf(AdvancedOptions& o, AdvancedOptionsDialog::Flag f) {
  switch (f) {
    case AdvancedOptionsDialog::kUpper: return o.upper_case;
    case AdvancedOptionsDialog::kLower: return o.lower_case;
    case AdvancedOptionsDialog::kTraditional: return o.to_traditional;
    case AdvancedOptionsDialog::kSimplified: return o.to_simplified;
    case AdvancedOptionsDialog::kKatakana: return o.to_katakana;
    case AdvancedOptionsDialog::kHiragana: return o.to_hiragana;
    default: break;
  }
  return o.to_hiragana;
}

}  // namespace

// working_ starts as a copy of committed, so the boxes open showing the current choices and edits
// touch only the copy until OK.
AdvancedOptionsDialog::AdvancedOptionsDialog(QWidget* owner, AdvancedOptions& committed,
                                             common::RememberedPlace& place)
    : QDialog(owner), owner_(owner), committed_(committed), place_(place), working_(committed) {
  setWindowTitle(QStringLiteral("Advanced Options"));
  setModal(true);

  struct Group {
    const char* title;
    Flag first;
    const char* first_text;
    Flag second;
    const char* second_text;
  };
  const Group groups[] = {
      {"English", kUpper, "Lowercase to Uppercase", kLower, "Uppercase to Lowercase"},
      {"Chinese", kTraditional, "Simplified to Traditional", kSimplified,
       "Traditional to Simplified "},
      {"Japanese", kKatakana, "Hiragana to Katakana", kHiragana, "Katakana to Hiragana "},
  };
  auto* layout = new QVBoxLayout(this);
  for (const Group& g : groups) {
    auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
    auto* inner = new QVBoxLayout(box);
    // Each pair in the table gives two boxes, so the three groups fill all six slots of boxes_.
    for (auto [flag, text] : {std::pair{g.first, g.first_text}, std::pair{g.second, g.second_text}}) {
      auto* check = new QCheckBox(QString::fromLatin1(text), box);
      boxes_[flag] = check;
      // A structured binding cannot be captured by a lambda before C++20, so the flag is first
      // copied into a plain variable.
      const Flag f = flag;
      // The working copy decides the check marks, not the click itself.
      connect(check, &QCheckBox::clicked, this, [this, f] { Toggle(f); });
      inner->addWidget(check);
    }
    layout->addWidget(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &AdvancedOptionsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &AdvancedOptionsDialog::reject);
  layout->addWidget(buttons);
  // This must come after the loop: SetButtons reads every slot of boxes_, and an unfilled slot is
  // still null.
  SetButtons();
}

// A button toggles its own flag and clears the other flag of its pair.
void AdvancedOptionsDialog::Toggle(Flag flag) {
  // The partner comes from the enum order, in which each pair is an even value followed by the
  // next odd one. For example, kTraditional (2) ^ 1 gives kSimplified (3), and kHiragana (5) ^ 1
  // gives kKatakana (4).
  const Flag partner = static_cast<Flag>(flag ^ 1);
  bool& mine = FlagOf(working_, flag);
  mine = !mine;
  FlagOf(working_, partner) = false;
  SetButtons();
}

void AdvancedOptionsDialog::SetButtons() {
  for (int f = 0; f < kFlagCount; ++f)
    boxes_[f]->setChecked(FlagOf(working_, static_cast<Flag>(f)));
}

void AdvancedOptionsDialog::showEvent(QShowEvent* event) {
  common::qt::PlaceOnFirstShow(placed_, place_, this, owner_);
  QDialog::showEvent(event);
}

// The place is stored before QDialog::accept hides the window. working_ is committed before exec
// returns, so the caller sees the new flags as soon as ShowAdvancedOptions returns.
void AdvancedOptionsDialog::accept() {
  common::qt::RememberPlace(this, place_);
  committed_ = working_;
  QDialog::accept();
}

// Only the place is kept here; working_ is dropped along with the dialog.
void AdvancedOptionsDialog::reject() {
  common::qt::RememberPlace(this, place_);
  QDialog::reject();
}

void ShowAdvancedOptions(QWidget* owner, AdvancedOptions& committed,
                         common::RememberedPlace& place) {
  // The dialog lives on the stack, and exec blocks until OK or Cancel.
  AdvancedOptionsDialog dialog(owner, committed, place);
  dialog.exec();
}

}  // namespace quenlite::app
