/*
 * Builds the editor's whole menu layout through the caller's `add` factory, which creates each
 * action and ties it to a Command. This function only decides the order, the texts, which items
 * are checkable or start checked, and the shortcuts. The bar gets File, Edit, Search, Phonic,
 * Format, View and Help in that order, then a Verification menu that starts hidden. Two commands
 * get keys with no menu item, and two pop-up menus belong to `owner` rather than to the bar. The
 * returned struct holds the menus the caller must fill, show or swap later.
 */
#include "editor/app/editor_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace orvi {

EditorMenus BuildEditorMenus(QMenuBar& bar, QWidget& owner, const AddMenuItem& add) {
  EditorMenus menus;
  // Supplies defaults for `checkable` and `keys`, so most calls pass only menu, command and text,
  // and hands back `add`'s action unchanged. Several lines call setChecked or setEnabled straight
  // on that result, or put it in a group, so `add` must return an action for those items.
  const auto item = [&add](QMenu* menu, Command command, const QString& text,
                           bool checkable = false, const QList<QKeySequence>& keys = {}) {
    return add(menu, command, text, checkable, keys);
  };
  using K = QKeySequence;
  QMenu* file = bar.addMenu(QStringLiteral("&File"));
  item(file, Command::New, QStringLiteral("New"), false, {K(Qt::CTRL | Qt::Key_N)});
  item(file, Command::Open, QStringLiteral("Open..."), false, {K(Qt::CTRL | Qt::Key_O)});
  item(file, Command::Save, QStringLiteral("Save"), false, {K(Qt::CTRL | Qt::Key_S)});
  item(file, Command::SaveAs, QStringLiteral("Save As..."), false,
       {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  file->addSeparator();
  QMenu* import = file->addMenu(QStringLiteral("Import"));
  item(import, Command::ImportFromFile, QStringLiteral("From File..."));
  item(import, Command::ImportFromClipboard, QStringLiteral("From Clipboard"));
  import->addSeparator();
  // Auto Detect is the only checkable Import entry, and it starts checked.
  item(import, Command::AutoDetect, QStringLiteral("Auto Detect"), true)->setChecked(true);
  item(file, Command::Export, QStringLiteral("Export..."), false, {K(Qt::CTRL | Qt::Key_E)});
  file->addSeparator();
  // Added empty. Its pointer is returned so the caller can fill the submenu.
  menus.recent = file->addMenu(QStringLiteral("Recent Files"));
  file->addSeparator();
  item(file, Command::Exit, QStringLiteral("Exit"), false, {K(Qt::CTRL | Qt::Key_Q)});

  QMenu* edit = bar.addMenu(QStringLiteral("&Edit"));
  // Undo and Redo of the annotations in Ruby Mode, of the typing outside it.
  item(edit, Command::Undo, QStringLiteral("Undo\tCtrl+Z"), false,
          {K(Qt::CTRL | Qt::Key_Z)});
  // As with Undo, the shortcut appears in the text after a tab and is also passed as a real key.
  item(edit, Command::Redo, QStringLiteral("Redo\tCtrl+Y"), false,
          {K(Qt::CTRL | Qt::Key_Y)});
  edit->addSeparator();
  // The text window handles these keys itself; the menu only shows them.
  item(edit, Command::Copy, QStringLiteral("Copy\tCtrl+C"));
  // A tab-separated label with no key list, so the shortcut is only displayed here, as the comment
  // above says.
  item(edit, Command::Paste, QStringLiteral("Paste\tCtrl+V"));
  item(edit, Command::Cut, QStringLiteral("Cut\tCtrl+X"));
  edit->addSeparator();
  // Multiple Select is checkable and starts unchecked, unlike Auto Detect.
  item(edit, Command::MultipleSelect, QStringLiteral("Multiple Select"), true);
  item(edit, Command::BatchFill, QStringLiteral("Batch Fill"));
  edit->addSeparator();
  item(edit, Command::RubyMode, QStringLiteral("Ruby Mode"), true, {K(Qt::CTRL | Qt::Key_R)});
  item(edit, Command::CtrlLock, QStringLiteral("CTRL Lock"), true);
  item(edit, Command::ExternalEditor, QStringLiteral("External Editor"));

  QMenu* search = bar.addMenu(QStringLiteral("&Search"));
  item(search, Command::AdvFind, QStringLiteral("Adv Find..."), false,
          {K(Qt::CTRL | Qt::Key_F)});
  item(search, Command::FindNext, QStringLiteral("Find Next"), false, {K(Qt::Key_F3)});
  item(search, Command::GoTo, QStringLiteral("Go To..."), false, {K(Qt::CTRL | Qt::Key_G)});

  QMenu* phonic = bar.addMenu(QStringLiteral("&Phonic"));
  item(phonic, Command::Notate, QStringLiteral("Notate"));
  QMenu* scope = phonic->addMenu(QStringLiteral("Scope"));
  // The group is parented to `owner`, so it lives as long as the window. A QActionGroup is
  // exclusive by default, so checking Selected unchecks Full Text and the reverse.
  auto* scopes = new QActionGroup(&owner);
  scopes->addAction(item(scope, Command::ScopeFullText, QStringLiteral("Full Text"), true));
  scopes->addAction(item(scope, Command::ScopeSelected, QStringLiteral("Selected"), true));
  // first() is Full Text because it was added to the group first, so Full Text is the starting
  // scope.
  scopes->actions().first()->setChecked(true);
  QMenu* mode = phonic->addMenu(QStringLiteral("Mode"));
  auto* modes = new QActionGroup(&owner);
  modes->addAction(item(mode, Command::ModeAuto, QStringLiteral("Auto"), true));
  modes->addAction(item(mode, Command::ModeSemiAuto, QStringLiteral("Semi-auto"), true));
  modes->addAction(item(mode, Command::ModeManual, QStringLiteral("Manual"), true));
  // Auto is the first mode added, so it starts as the checked one of the three.
  modes->actions().first()->setChecked(true);
  phonic->addSeparator();
  item(phonic, Command::AutoHint, QStringLiteral("Auto Hint"), true)->setChecked(true);
  item(phonic, Command::UserReadings, QStringLiteral("User Readings..."));

  QMenu* format = bar.addMenu(QStringLiteral("F&ormat"));
  item(format, Command::Font, QStringLiteral("Font..."));
  // Encoding gets an item and a Command but starts disabled.
  item(format, Command::Encoding, QStringLiteral("Encoding..."))->setEnabled(false);

  QMenu* view = bar.addMenu(QStringLiteral("&View"));
  item(view, Command::Verify, QStringLiteral("Verify"));
  item(view, Command::RubyTable, QStringLiteral("Ruby Table"), true,
          {K(Qt::CTRL | Qt::Key_T)});
  item(view, Command::StatusBar, QStringLiteral("Status Bar"), true);
  item(view, Command::AlwaysOnTop, QStringLiteral("Always On Top"), true);
  item(view, Command::ReadingsAboveText, QStringLiteral("Readings Above Text"), true)
      ->setChecked(true);  // readings show from the start

  QMenu* help = bar.addMenu(QStringLiteral("&Help"));
  item(help, Command::OnlineManual, QStringLiteral("Online Manual"), false, {K(Qt::Key_F1)});
  item(help, Command::VersionHistory, QStringLiteral("Version History..."));
  help->addSeparator();
  item(help, Command::About, QStringLiteral("About..."));

  // Stands in for the main menu bar while the Verify pane is shown.
  menus.verification = bar.addMenu(QStringLiteral("Verification"));
  // The Verification menu is added after Help, so it keeps that place in the bar even while
  // hidden.
  item(menus.verification, Command::VerifyEnd, QStringLiteral("End"));
  // Only the menu's own action is hidden. Its End item still exists, waiting for the caller to
  // show the menu.
  menus.verification->menuAction()->setVisible(false);

  // A null menu asks `add` for a key with no visible item, so the text is empty. Both Ctrl+D and
  // F9 run DeleteAnnotation.
  item(nullptr, Command::DeleteAnnotation, QString(), false,
          {K(Qt::CTRL | Qt::Key_D), K(Qt::Key_F9)});
  // The same key-only pattern as above: either Ctrl+P or F4 runs PronounceAnnotation.
  item(nullptr, Command::PronounceAnnotation, QString(), false,
          {K(Qt::CTRL | Qt::Key_P), K(Qt::Key_F4)});

  // This menu is parented to `owner` and never added to the bar, so it is deleted with the window
  // and shown only when the caller pops it up.
  menus.text = new QMenu(QStringLiteral("Text Window Menu"), &owner);
  item(menus.text, Command::TextUndo, QStringLiteral("Undo"));
  menus.text->addSeparator();
  item(menus.text, Command::TextCut, QStringLiteral("Cut"));
  item(menus.text, Command::TextCopy, QStringLiteral("Copy"));
  item(menus.text, Command::TextPaste, QStringLiteral("Paste"));
  menus.text->addSeparator();
  item(menus.text, Command::TextSelectAll, QStringLiteral("Select All"));
  menus.text->addSeparator();
  item(menus.text, Command::TextDelete, QStringLiteral("Delete"));
  // "Pronunce..." names the Pronunce dialog as users know it; the spelling is kept on purpose.
  item(menus.text, Command::TextPronunce, QStringLiteral("Pronunce..."));

  // Built the same way as the text window's pop-up: owned by `owner` and kept out of the bar.
  menus.list = new QMenu(QStringLiteral("List Window Menu"), &owner);
  item(menus.list, Command::ListDelete, QStringLiteral("Delete"));
  item(menus.list, Command::ListClear, QStringLiteral("Clear"));
  menus.list->addSeparator();
  item(menus.list, Command::ListPronunce, QStringLiteral("Pronunce..."));
  // The struct holds plain pointers. The menus belong to the bar or to `owner`, not to the struct.
  return menus;
}

}  // namespace orvi
