#include "editor/app/prompter.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>
#include <memory>
#include <vector>

namespace orvi {

namespace {

void SetIcon(QMessageBox& box, Prompter::Icon icon) {
  switch (icon) {
    case Prompter::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Prompter::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Prompter::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Prompter::Icon::Error: box.setIcon(QMessageBox::Critical); break;
  }
}

// Centres a message box on its window once that window is on the screen, else on the screen
// itself: a box asked before the window was placed would otherwise sit at the top left.
void Centre(QMessageBox& box, QWidget* owner) {
  box.adjustSize();
  QWidget* window = owner ? owner->window() : nullptr;
  QRect area;
  if (window && window->windowHandle() && window->windowHandle()->isExposed()) {
    area = window->frameGeometry();
  } else if (QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isValid()) box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
}

}  // namespace

Prompter::Answer QtPrompter::Ask(QWidget* owner, const QString& text, Buttons buttons,
                                 Icon icon) {
  QMessageBox box(owner);
  box.setWindowTitle(caption_);
  box.setText(text);
  SetIcon(box, icon);
  switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  Centre(box, owner);
  switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

int QtPrompter::Choose(QWidget* owner, const QString& text, const QStringList& buttons,
                       Icon icon) {
  QMessageBox box(owner);
  box.setWindowTitle(caption_);
  box.setText(text);
  SetIcon(box, icon);
  std::vector<QPushButton*> pressed_by;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    // The last button is the way out; the others keep the order they were given in.
    const bool last = i + 1 == buttons.size();
    pressed_by.push_back(
        box.addButton(buttons[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  if (pressed_by.empty()) return -1;
  box.setDefaultButton(pressed_by.front());
  box.setEscapeButton(pressed_by.back());
  Centre(box, owner);
  box.exec();
  for (std::size_t i = 0; i < pressed_by.size(); ++i) {
    if (box.clickedButton() == pressed_by[i]) return static_cast<int>(i);
  }
  return static_cast<int>(pressed_by.size()) - 1;
}

int QtPrompter::RunDialog(QDialog& dialog) { return dialog.exec(); }

QAction* QtPrompter::RunMenu(QMenu& menu, const QPoint& screen_point) {
  // Choosing an item would also trigger its action, and the caller carries out the answered
  // action itself: the items stay silent while the menu is open, so a choice runs once.
  std::vector<std::unique_ptr<QSignalBlocker>> silent;
  for (QAction* item : menu.actions()) silent.push_back(std::make_unique<QSignalBlocker>(item));
  return menu.exec(screen_point);
}

bool QtPrompter::ChooseFont(QWidget* owner, const QFont& initial, QFont& chosen) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, owner);
  if (ok) chosen = font;
  return ok;
}

bool QtPrompter::ChooseColour(QWidget* owner, const QColor& initial, QColor& chosen) {
  // Sixteen white custom slots, as every opening of the chooser starts.
  for (int i = 0; i < QColorDialog::customCount(); ++i) {
    QColorDialog::setCustomColor(i, QColor(Qt::white));
  }
  const QColor colour = QColorDialog::getColor(initial, owner, caption_);
  if (!colour.isValid()) return false;
  chosen = colour;
  return true;
}

bool QtPrompter::ChooseFile(QWidget* owner, FileRequest& request) {
  QFileDialog dialog(owner);
  // The list shows the names only; the patterns follow them in parentheses for the dialog.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  QStringList filters;
  for (const NameFilter& f : request.filters) {
    filters << QStringLiteral("%1 (%2)").arg(f.name, f.patterns);
  }
  dialog.setNameFilters(filters);
  if (request.filter_index >= 0 && request.filter_index < filters.size()) {
    dialog.selectNameFilter(filters[request.filter_index]);
  }
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.default_suffix);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  if (!request.path.isEmpty()) dialog.selectFile(request.path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.path = dialog.selectedFiles().first();
  const int chosen = filters.indexOf(dialog.selectedNameFilter());
  if (chosen >= 0) request.filter_index = chosen;
  return true;
}

void QtPrompter::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace orvi
