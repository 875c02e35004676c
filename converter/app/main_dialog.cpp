/*
 * Holds the converter's Settings and the current Selection of source and destination, and ties
 * them to the window's controls. Each control runs one command that changes the settings or the
 * selection; RefreshControls then writes every setting back onto the widgets, and ShowSource and
 * ShowDestination redraw the path boxes. Start gives the settings and selection to BatchRunner,
 * whose signals feed the progress bar, LogLine and BatchFinished. While a batch runs, an
 * application-wide event filter blocks input to this dialog, and both closing and drops are
 * refused.
 */
#include "converter/app/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "common/qt/link_label.h"
#include "common/qt/picture_label.h"
#include "common/qt/version_history_dialog.h"
#include "converter/app/advanced_options_dialog.h"
#include "converter/app/path_text.h"
#include "converter/app/prompts.h"
#include "converter/app/select_encoding_dialog.h"
#include "converter/app/status_window.h"
#include "converter/app/version_history.h"

namespace quenlite::app {

namespace {

// The stored caption has a hyphen where a white star is shown.
QString MainCaption() {
  QString caption = QStringLiteral("Quenlite - For vexa");
  // Index 9 is the character after "Quenlite " (eight letters and a space).
  caption[9] = QChar(0x2606);
  return caption;
}

QString CodePageName(common::CodePage cp) {
  const std::u16string name = common::CodePageDisplayName(cp);
  // A code page with no display name shows its number instead.
  return name.empty() ? QString::number(cp) : QString::fromStdU16String(name);
}

// Only input events are listed. Paint, resize and timer events still pass, so a blocked window
// keeps repainting.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

MainDialog::MainDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      prompts_(prompts),
      ansi_code_page_(common::AnsiCodePage()),
      status_(std::make_unique<StatusWindow>()),
      save_question_(this, save_place_, prompts) {
  setWindowTitle(MainCaption());
  setWindowIcon(QIcon(QStringLiteral(":/quenlite/quenlite.png")));
  setAcceptDrops(true);
  // The controls must exist before ConnectControls and RefreshControls touch them.
  c_ = BuildMainDialogControls(this);
  ConnectControls();

  connect(&runner_, &BatchRunner::statusLine, this, &MainDialog::LogLine);
  connect(&runner_, &BatchRunner::counted, this, [this](int total) {
    c_.progress->setRange(0, total);
    c_.progress->setValue(0);
  });
  connect(&runner_, &BatchRunner::fileStarted, this,
          [this](int processed) { c_.progress->setValue(processed); });
  connect(&runner_, &BatchRunner::finished, this, &MainDialog::BatchFinished);
  // A filter on qApp sees events for every object in the program, so events aimed at child widgets
  // can be blocked too.
  qApp->installEventFilter(this);

  // The settings start from their defaults. With an empty selection, the path boxes come out empty
  // and Start is disabled.
  settings_.Reset();
  RefreshControls();
  ShowSource();
  ShowDestination();
}

MainDialog::~MainDialog() {
  // The filter is removed first, so no event reaches eventFilter while the dialog is being torn
  // down. Wait then lets the worker thread end before the runner goes away.
  qApp->removeEventFilter(this);
  runner_.Wait();
}

// Every control changes the settings through one command; the controls are then set again.
void MainDialog::ConnectControls() {
  connect(c_.from_files, &QRadioButton::clicked, this, [this] { SetSourceMode(SourceMode::Files); });
  connect(c_.from_directory, &QRadioButton::clicked, this,
          [this] { SetSourceMode(SourceMode::Directory); });
  connect(c_.source_browse, &QPushButton::clicked, this, &MainDialog::BrowseSource);
  connect(c_.destination_browse, &QPushButton::clicked, this, &MainDialog::BrowseDestination);
  connect(c_.source_encoding_button, &QPushButton::clicked, this, [this] { ChooseCodePage(true); });
  connect(c_.destination_encoding_button, &QPushButton::clicked, this,
          [this] { ChooseCodePage(false); });
  // One lambda serves four plain boolean settings through a pointer to member. The click's own
  // check state is ignored: the setting is flipped and RefreshControls sets the box again.
  auto toggle = [this](QCheckBox* box, bool Settings::*flag) {
    connect(box, &QCheckBox::clicked, this, [this, flag] {
      settings_.*flag = !(settings_.*flag);
      RefreshControls();
    });
  };
  toggle(c_.show_status, &Settings::show_status_window);
  toggle(c_.recursive, &Settings::recursive_subdirectories);
  toggle(c_.force_unicode, &Settings::force_unicode_check);
  toggle(c_.add_break, &Settings::add_break_at_line_ends);
  // The naming options also rebuild the destination name, since it is derived from them.
  connect(c_.file_name_conversion, &QCheckBox::clicked, this,
          [this] { ToggleNamingOption(&Settings::encoding_conversion_with_file_name); });
  connect(c_.split_album, &QCheckBox::clicked, this,
          [this] { ToggleNamingOption(&Settings::split_album_name); });
  connect(c_.auto_rename, &QCheckBox::clicked, this,
          [this] { ToggleNamingOption(&Settings::auto_rename); });
  connect(c_.content_conversion, &QCheckBox::clicked, this, &MainDialog::ToggleContentConversion);
  connect(c_.format_conversion, &QCheckBox::clicked, this, &MainDialog::ToggleFormatConversion);
  connect(c_.tag_type_conversion, &QCheckBox::clicked, this, &MainDialog::ToggleTagTypeConversion);
  connect(c_.source_format, &QComboBox::activated, this, [this](int i) { FormatChosen(true, i); });
  connect(c_.destination_format, &QComboBox::activated, this,
          [this](int i) { FormatChosen(false, i); });
  connect(c_.source_tag_type, &QComboBox::activated, this, [this](int i) { TagTypeChosen(true, i); });
  connect(c_.destination_tag_type, &QComboBox::activated, this,
          [this](int i) { TagTypeChosen(false, i); });
  connect(c_.start, &QPushButton::clicked, this, &MainDialog::Start);
  connect(c_.reset, &QPushButton::clicked, this, &MainDialog::Reset);
  connect(c_.more, &common::qt::LinkLabel::clicked, this, &MainDialog::OpenAdvancedOptions);
  connect(c_.version, &common::qt::LinkLabel::clicked, this, &MainDialog::VersionHistory);
  connect(c_.manual, &common::qt::LinkLabel::clicked, this, [this] { prompts_.OpenUrl(ManualUrl()); });
  connect(c_.banner, &common::qt::PictureLabel::clicked, this,
          [this] { prompts_.OpenUrl(HomePageUrl()); });
}

void MainDialog::RefreshControls() {
  const Settings& s = settings_;
  // Showing or hiding happens here, so every path that changes show_status_window takes effect on
  // the next refresh.
  if (s.show_status_window) status_->ShowBeside(*this);
  else status_->hide();
  c_.show_status->setChecked(s.show_status_window);

  c_.source_encoding->setText(CodePageName(s.source_code_page));
  c_.destination_encoding->setText(CodePageName(s.destination_code_page));
  // Without this, a long name would show its end instead of its start.
  c_.source_encoding->setCursorPosition(0);
  c_.destination_encoding->setCursorPosition(0);

  c_.from_files->setChecked(s.source_mode == SourceMode::Files);
  c_.from_directory->setChecked(s.source_mode == SourceMode::Directory);
  c_.recursive->setChecked(s.recursive_subdirectories);
  // Recursion only has a meaning for a source folder, so the box is disabled in Files mode.
  c_.recursive->setEnabled(s.source_mode == SourceMode::Directory);

  c_.start->setEnabled(selection_.SourceSet(s) && selection_.DestinationSet());

  c_.content_conversion->setChecked(s.encoding_conversion_with_content);
  c_.add_break->setChecked(s.add_break_at_line_ends);
  c_.file_name_conversion->setChecked(s.encoding_conversion_with_file_name);
  // The code-page boxes are in use when either the content or the file-name conversion is on.
  const bool encodings = s.encoding_conversion_with_content || s.encoding_conversion_with_file_name;
  for (QWidget* w : {static_cast<QWidget*>(c_.source_encoding),
                     static_cast<QWidget*>(c_.destination_encoding),
                     static_cast<QWidget*>(c_.source_encoding_button),
                     static_cast<QWidget*>(c_.destination_encoding_button)})
    w->setEnabled(encodings);

  c_.format_conversion->setChecked(s.format_conversion);
  c_.source_format->setEnabled(s.format_conversion);
  c_.destination_format->setEnabled(s.format_conversion);
  // The combo box index is the enum value itself, so the item order must match the enum order.
  c_.source_format->setCurrentIndex(static_cast<int>(s.source_format));
  c_.destination_format->setCurrentIndex(static_cast<int>(s.destination_format));

  c_.tag_type_conversion->setChecked(s.tag_type_conversion);
  c_.source_tag_type->setEnabled(s.tag_type_conversion);
  c_.destination_tag_type->setEnabled(s.tag_type_conversion);
  c_.source_tag_type->setCurrentIndex(common::ConverterListIndex(s.source_tag_type));
  c_.destination_tag_type->setCurrentIndex(common::ConverterListIndex(s.destination_tag_type));

  c_.split_album->setChecked(s.split_album_name);
  c_.auto_rename->setChecked(s.auto_rename);
  c_.force_unicode->setChecked(s.force_unicode_check);

  // Line-end breaks are offered only when tags are converted to Html.
  c_.add_break->setEnabled(s.tag_type_conversion &&
                           s.destination_tag_type == common::MarkupDialect::Html);
}

// Besides drawing the box, this fills in destination values in Files mode. An unset destination
// folder becomes the source folder, and a single source file gets a destination name from
// MakeDestName. With three names, the box shows the folder followed by "{3 files}".
void MainDialog::ShowSource() {
  QString text;
  if (selection_.SourceSet(settings_)) {
    const QString folder = FromCorePath(selection_.source_folder);
    if (settings_.source_mode == SourceMode::Directory) {
      text = folder;
    } else {
      // This assignment is what lets Start be enabled without a separate destination choice.
      if (!selection_.DestinationSet()) selection_.destination_folder = selection_.source_folder;
      if (selection_.source_names.size() == 1) {
        selection_.destination_file_name = MakeDestName(settings_, selection_.source_names.front());
        text = QStringLiteral("%1%2").arg(folder, FromCorePath(selection_.source_names.front()));
      } else {
        text = QStringLiteral("%1{%2 files}").arg(folder).arg(selection_.source_names.size());
      }
    }
  }
  ShowPath(c_.source_path, text);
}

void MainDialog::ShowDestination() {
  QString text;
  if (selection_.DestinationSet()) {
    const QString folder = FromCorePath(selection_.destination_folder);
    if (settings_.source_mode == SourceMode::Directory) {
      text = folder;
    } else if (selection_.source_names.size() <= 1) {
      text = folder + FromCorePath(selection_.destination_file_name);
    } else {
      text = QStringLiteral("%1{%2 files}").arg(folder).arg(selection_.source_names.size());
    }
  }
  ShowPath(c_.destination_path, text);
}

// A path box shows its whole text as a tip, from the start; Start follows what is chosen.
void MainDialog::ShowPath(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setToolTip(text);
  box->setCursorPosition(0);
  // The selection can change without the settings changing, so Start is checked again here rather
  // than only in RefreshControls.
  c_.start->setEnabled(selection_.SourceSet(settings_) && selection_.DestinationSet());
}

void MainDialog::ClearSource() {
  selection_.source_folder.clear();
  selection_.source_names.clear();
}

void MainDialog::ClearDestination() {
  selection_.destination_folder.clear();
  selection_.destination_file_name.clear();
}

void MainDialog::SetSourceMode(SourceMode mode) {
  // A selection made in one mode means nothing in the other, so a mode change drops the source.
  // Picking the same mode keeps it, and the destination is kept in both cases.
  if (settings_.source_mode != mode) {
    settings_.source_mode = mode;
    ClearSource();
    c_.source_path->clear();
  }
  RefreshControls();
}

// A new source: the path boxes follow it and the progress bar starts again from 0.
void MainDialog::SourceChanged() {
  ShowSource();
  ShowDestination();
  c_.progress->setValue(0);
}

void MainDialog::BrowseSource() {
  if (settings_.source_mode == SourceMode::Files) {
    const QStringList files = prompts_.ChooseSourceFiles(this);
    // Picked files go through the same checks and display as dropped files. DropSource also
    // redraws the boxes itself.
    if (files.isEmpty() || !DropSource(files)) return;
  } else {
    // On success the folder is written straight into the selection; cancelling leaves it
    // unchanged.
    if (!ChooseFolder(QStringLiteral("Please choose the source folder:"),
                      selection_.source_folder)) {
      return;
    }
    SourceChanged();
  }
}

bool MainDialog::DropSource(const QStringList& paths) {
  if (paths.isEmpty()) return false;
  // A single folder switches to Directory mode. Several items, or a single file, are taken as
  // files.
  if (paths.size() == 1 && QFileInfo(paths.front()).isDir()) {
    // SetSourceMode clears the source when the mode changes, so the new folder must be stored
    // after it.
    SetSourceMode(SourceMode::Directory);
    selection_.source_folder = ToCoreFolder(QFileInfo(paths.front()).absoluteFilePath());
    SourceChanged();
    return true;
  }
  // Files of one folder, in the order given.
  const QString folder = QFileInfo(paths.front()).absolutePath();
  std::vector<std::u16string> names;
  for (const QString& p : paths) {
    const QFileInfo info(p);
    // One folder or a foreign path rejects the whole drop. The names are collected locally, so a
    // rejected drop leaves the selection untouched. For example, /a/x.lrc with /b/y.lrc fails
    // because the folders differ.
    if (info.isDir() || info.absolutePath() != folder || info.fileName().isEmpty()) return false;
    names.push_back(ToCorePath(info.fileName()));
  }
  SetSourceMode(SourceMode::Files);
  selection_.source_folder = ToCoreFolder(folder);
  selection_.source_names = std::move(names);
  SourceChanged();
  return true;
}

void MainDialog::BrowseDestination() {
  // Only a single source file gets a save-file dialog; a folder source or several files need only
  // a folder.
  if (settings_.source_mode == SourceMode::Files && selection_.source_names.size() <= 1) {
    QString preset;
    if (!selection_.destination_file_name.empty())
      preset = FromCorePath(selection_.destination_folder + selection_.destination_file_name);
    const QString path = prompts_.ChooseSaveFile(this, preset);
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    selection_.destination_folder = ToCoreFolder(info.absolutePath());
    selection_.destination_file_name = ToCorePath(info.fileName());
  } else {
    if (!ChooseFolder(QStringLiteral("Please choose the destination folder:"),
                      selection_.destination_folder)) {
      return;
    }
  }
  ShowDestination();
}

bool MainDialog::ChooseFolder(const QString& prompt, std::u16string& folder) {
  const QString chosen = prompts_.ChooseFolder(this, prompt);
  // An empty answer means cancel, so the caller's folder is left as it was.
  if (chosen.isEmpty()) return false;
  folder = ToCoreFolder(chosen);
  return true;
}

void MainDialog::ChooseCodePage(bool source) {
  common::CodePage& cp = source ? settings_.source_code_page : settings_.destination_code_page;
  cp = SelectEncoding(this, cp, encoding_place_);
  RefreshControls();
}

void MainDialog::RegenerateDestinationName() {
  // Only a single source file has a destination name of its own to rebuild.
  if (settings_.source_mode == SourceMode::Files && selection_.source_names.size() == 1)
    selection_.destination_file_name = MakeDestName(settings_, selection_.source_names.front());
}

void MainDialog::AdjustDestinationExtension() {
  if (!selection_.destination_file_name.empty())
    AdjustExtension(settings_, selection_.destination_file_name);
}

void MainDialog::ToggleNamingOption(bool Settings::*option) {
  settings_.*option = !(settings_.*option);
  RefreshControls();
  RegenerateDestinationName();
  ShowDestination();
}

// The system's ANSI code page, read once when the dialog was built, is passed along with the new
// state.
void MainDialog::ToggleContentConversion() {
  settings_.SetContentConversion(!settings_.encoding_conversion_with_content, ansi_code_page_);
  RefreshControls();
}

void MainDialog::ToggleFormatConversion() {
  settings_.SetFormatConversion(!settings_.format_conversion);
  RefreshControls();
  AdjustDestinationExtension();
  ShowDestination();
}

void MainDialog::ToggleTagTypeConversion() {
  settings_.SetTagTypeConversion(!settings_.tag_type_conversion);
  RefreshControls();
}

void MainDialog::FormatChosen(bool source, int index) {
  // Activations are ignored while format conversion is off, and so is index -1, which means no
  // item.
  if (!settings_.format_conversion || index < 0) return;
  if (source) {
    settings_.source_format = static_cast<FormatSource>(index);
    RefreshControls();
  } else {
    // A new destination format may change the file extension, so the name is adjusted and shown
    // again.
    settings_.destination_format = static_cast<FormatDestination>(index);
    RefreshControls();
    AdjustDestinationExtension();
    ShowDestination();
  }
}

void MainDialog::TagTypeChosen(bool source, int index) {
  if (!settings_.tag_type_conversion || index < 0) return;
  (source ? settings_.source_tag_type : settings_.destination_tag_type) =
      common::DialectAtConverterListIndex(index);
  RefreshControls();
}

void MainDialog::Start() {
  // A second Start while a batch runs, or an incomplete selection, does nothing.
  if (runner_.running() || !selection_.SourceSet(settings_) || !selection_.DestinationSet()) return;
  if (status_->isVisible()) {
    status_->raise();
    status_->activateWindow();
  }
  setCursor(Qt::BusyCursor);
  // The lines are cleared so that the failure offer later holds only this batch's lines.
  batch_lines_.clear();
  runner_.Start(settings_, selection_, save_question_);
}

// Every batch ends with a summary line. When files failed while the Status window is off, a
// message box says so and offers to show the window with this batch's lines.
void MainDialog::BatchFinished(const BatchSummary& summary) {
  unsetCursor();
  // The summary goes through LogLine, so when the Status window is off it is also kept among the
  // lines offered.
  LogLine(QString::fromStdU16String(SummaryLine(summary)));
  if (summary.failed > 0 && !settings_.show_status_window) {
    const QString text =
        QStringLiteral("%1 of %2 files could not be converted.\n\nShow the status window?")
            .arg(summary.failed)
            .arg(summary.processed);
    if (prompts_.AskYesNo(this, QStringLiteral("Quenlite"), text)) {
      settings_.show_status_window = true;
      // The stored lines are replayed into the window that has just been switched on.
      for (const QString& line : batch_lines_) status_->AppendLine(line);
      RefreshControls();
    }
  }
  batch_lines_.clear();
  emit batchFinished();
}

void MainDialog::Reset() {
  settings_.Reset();
  ClearSource();
  ClearDestination();
  // The link text is set directly, because settings_.Reset does not go through UpdateMoreLink.
  c_.more->setText(QStringLiteral("more ..."));
  RefreshControls();
  ShowSource();
  ShowDestination();
}

void MainDialog::UpdateMoreLink() {
  // The link shows whether any advanced mapping is on after OK or Cancel.
  c_.more->setText(settings_.advanced.Active() ? QStringLiteral("(activated) more ...")
                                               : QStringLiteral("more ..."));
}

void MainDialog::OpenAdvancedOptions() {
  ShowAdvancedOptions(this, settings_.advanced, history_place_);
  UpdateMoreLink();
}

void MainDialog::VersionHistory() {
  common::qt::ShowVersionHistory(this, QuenliteHistory(), history_place_);
}

// Lines offered while the Status window is switched off are not shown; the current batch's
// are kept until it ends, for the offer to show them.
void MainDialog::LogLine(const QString& line) {
  if (settings_.show_status_window) status_->AppendLine(line);
  else batch_lines_ << line;
}

// Left empty, so Esc and every other reject path keep the dialog open.
void MainDialog::reject() {}

void MainDialog::showEvent(QShowEvent* event) {
  // Centring happens once, on the first show. adjustSize runs first so the frame size is final.
  // For example, a 1920x1080 screen at 0,0 and a 400x300 frame give move(760, 390).
  if (!centred_) {
    centred_ = true;
    adjustSize();
    if (QScreen* s = screen()) {
      const QRect full = s->geometry();
      const QRect frame = frameGeometry();
      move(full.left() + (full.width() - frame.width()) / 2,
           full.top() + (full.height() - frame.height()) / 2);
    }
  }
  QDialog::showEvent(event);
}

void MainDialog::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps the batch, and its reports to this dialog, running to their end.
  if (runner_.running()) {  // a batch in progress ends first
    event->ignore();
    return;
  }
  // The close box ends the program; Esc (reject) does not, so QDialog's own handling, which
  // goes through reject, is bypassed.
  status_->hide();
  // The selection is cleared on close, while the settings are kept.
  ClearSource();
  ClearDestination();
  event->accept();
}

// The Status window follows the main dialog's minimising and restoring while it is shown.
void MainDialog::changeEvent(QEvent* event) {
  // was_minimized_ holds the previous state, so only real changes move the Status window. It is
  // updated even when the window is off, so switching the window on later starts from the true
  // state.
  if (event->type() == QEvent::WindowStateChange) {
    const bool minimized = isMinimized();
    if (settings_.show_status_window) {
      if (minimized && !was_minimized_) status_->showMinimized();
      else if (!minimized && was_minimized_) status_->showNormal();
    }
    was_minimized_ = minimized;
  }
  QDialog::changeEvent(event);
}

// While a batch runs the main dialog takes no input; the Status window and the Save dialog do.
bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
  if (runner_.running() && watched->isWidgetType() && IsUserInput(event->type())) {
    auto* w = static_cast<QWidget*>(watched);
    // QWidget::isAncestorOf does not cross window boundaries. The Status window and the Save
    // dialog are separate windows, so their input passes through.
    if (w == this || isAncestorOf(w)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptProposedAction, no drop follows. During a batch, or when any URL is not a local
  // file, nothing is accepted.
  if (runner_.running() || !event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls())
    if (!url.isLocalFile()) return;
  event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
  // A drop that DropSource rejects is not accepted, and the selection stays as it was.
  if (DropSource(paths)) event->acceptProposedAction();
}

}  // namespace quenlite::app
