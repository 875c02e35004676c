// The code-page list of both programs' Select Encoding dialogs: every installed code page
// under its display name, sorted by that text, each item carrying its code page number.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

#include "common/codepages.h"

class QListWidget;
class QVBoxLayout;
class QWidget;

namespace common::qt {

QString CodePageName(common::CodePage cp);

// Fills `list` anew with the installed code pages.
void FillCodePageList(QListWidget* list);

// Selects and shows the item whose text begins with the display name of `cp`; with no such
// item (or no name) the list is left without a selection.
void SelectCodePageItem(QListWidget* list, common::CodePage cp);

// The code page of the list's selected item, if any.
std::optional<common::CodePage> SelectedCodePage(const QListWidget* list);

// A button that chooses one code page at once.
struct CodePageShortcut {
  const char* text;
  common::CodePage cp;
};

// The button column beside the list: the shortcuts, ">> Select" and OK (the default button).
QVBoxLayout* MakeCodePageButtons(QWidget* dialog,
                                 std::initializer_list<CodePageShortcut> shortcuts,
                                 const std::function<void(common::CodePage)>& choose,
                                 const std::function<void()>& select_from_list,
                                 const std::function<void()>& ok);

}  // namespace common::qt
