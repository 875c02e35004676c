/*
 * Puts the converter's questions to the user through Qt's standard file, folder and message
 * dialogs and the desktop URL handler. The file dialogs share one filter list, built from
 * SourceFileFilters.
 */
#include "converter/app/desktop_prompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace quenlite::app {

namespace {

// Qt reads the patterns from the last parenthesised group of each entry; with the details
// hidden the list shows the names exactly as written.
QStringList QtNameFilters() {
  // For example, a filter named A with the patterns *.a *.b becomes "A (*.a *.b)".
  QStringList out;
  for (const FileTypeFilter& f : SourceFileFilters())
    out << QStringLiteral("%1 (%2)").arg(f.name, f.patterns);
  return out;
}

}  // namespace

QStringList DesktopPrompts::ChooseSourceFiles(QWidget* parent) {
  QFileDialog dialog(parent);
  // ExistingFiles lets the user pick several files, but only files that already exist.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(QtNameFilters());
  // Cancelling gives an empty list, which the caller treats as no choice made.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString DesktopPrompts::ChooseFolder(QWidget* parent, const QString& title) {
  // On cancel this returns an empty string.
  return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

QString DesktopPrompts::ChooseSaveFile(QWidget* parent, const QString& preset) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(QtNameFilters());
  // Qt appends .txt when the typed name has no suffix.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (!preset.isEmpty()) dialog.selectFile(preset);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool DesktopPrompts::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  // No, Esc and the close box all count as false.
  return box.exec() == QMessageBox::Yes;
}

void DesktopPrompts::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace quenlite::app
