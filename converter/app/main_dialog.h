#pragma once

// The converter's main window: source and destination, every option of a batch, Start, the
// links and the Status window.

#include <QDialog>
#include <memory>

#include "common/placement.h"
#include "converter/app/batch_runner.h"
#include "converter/app/main_dialog_controls.h"
#include "converter/app/quenlite_links.h"
#include "converter/app/save_dialog_question.h"
#include "converter/core/naming.h"
#include "converter/core/settings.h"

class QLineEdit;

namespace quenlite::app {

class Prompts;
class StatusWindow;

// Quenlite's main dialog: the source and destination, the options, Start and the progress bar,
// the links, and the Status window it shows and hides. Every control changes the settings
// through one command and then the controls are set again from the settings.
class MainDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MainDialog(Prompts& prompts, QWidget* parent = nullptr);
  ~MainDialog() override;

  const Settings& settings() const { return settings_; }
  const Selection& selection() const { return selection_; }
  StatusWindow* statusWindow() const { return status_.get(); }
  bool busy() const { return runner_.running(); }
  BatchRunner& runner() { return runner_; }

  // Sets every control from the settings and the selection.
  void RefreshControls();
  // Write the source and destination path boxes; the source side fills in a missing
  // destination in file mode.
  void ShowSource();
  void ShowDestination();

  // Makes paths the source exactly as the "..." button would: one folder (directory mode) or
  // files of one folder (file mode). False, and nothing changed, for anything else.
  bool DropSource(const QStringList& paths);

  // The controls, for the program's tests.
  using Controls = MainDialogControls;
  const Controls& controls() const { return c_; }

  void reject() override;  // Esc does not close the main dialog

 signals:
  void batchFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ConnectControls();
  void SetSourceMode(SourceMode mode);
  void BrowseSource();
  void BrowseDestination();
  // Asks for a folder with the prompt; false, and folder unchanged, when none is chosen.
  bool ChooseFolder(const QString& prompt, std::u16string& folder);
  void ChooseCodePage(bool source);
  void ToggleNamingOption(bool Settings::*option);
  void ToggleContentConversion();
  void ToggleFormatConversion();
  void ToggleTagTypeConversion();
  void FormatChosen(bool source, int index);
  void TagTypeChosen(bool source, int index);
  void Start();
  void Reset();
  void OpenAdvancedOptions();
  void VersionHistory();
  void RegenerateDestinationName();
  void AdjustDestinationExtension();
  void SourceChanged();
  void ShowPath(QLineEdit* box, const QString& text);
  void ClearSource();
  void ClearDestination();
  void UpdateMoreLink();
  void LogLine(const QString& line);
  void BatchFinished(const BatchSummary& summary);

  Prompts& prompts_;
  Settings settings_;
  Selection selection_;
  common::CodePage ansi_code_page_;
  Controls c_{};
  std::unique_ptr<StatusWindow> status_;
  BatchRunner runner_;
  common::RememberedPlace encoding_place_;
  common::RememberedPlace save_place_;
  common::RememberedPlace history_place_;  // shared by Version History and Advanced Options
  SaveDialogQuestion save_question_;
  // The lines of the batch under way, kept while the Status window is off, so that they can
  // be shown when the user asks to see why files failed.
  QStringList batch_lines_;
  bool centred_ = false;
  bool was_minimized_ = false;
};

}  // namespace quenlite::app
