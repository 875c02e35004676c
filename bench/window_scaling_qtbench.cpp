// The window half of the editor's scaling benchmark: the real editor window, offscreen, opens
// each text, notates it, goes to its last line, imports the annotated text and opens the
// Verify pane, and generates the HTML export; the figures are printed beside orvi-cli's.
//
//   QT_QPA_PLATFORM=offscreen build/bench/window_scaling_window_bench [sizes in KB]

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/bench_prompter.h"
#include "bench/window_scaling_bench.h"
#include "editor/app/candidates.h"
#include "editor/app/commands.h"
#include "editor/app/export_dialog.h"
#include "editor/app/go_to_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/select_encoding_dialog.h"
#include "editor/app/text_window.h"

namespace {

using orvi::Command;

// Answers the file dialogs with the file the step names and runs the step's dialog script.
class ScalingPrompter : public BenchPrompter {
 public:
  std::function<void(QDialog&)> dialog_script;

  int RunDialog(QDialog& dialog) override {
    if (dialog_script) {
      dialog_script(dialog);
    } else {
      dialog.reject();
    }
    return dialog.result();
  }
};

// Lets the window finish what the step queued and paint: the step is over when the window
// responds again.
void Settle(orvi::MainWindow& window) {
  QApplication::processEvents();
  window.text_window()->viewport()->repaint();
  QApplication::processEvents();
}

class WindowHalf : public bench::WindowSteps {
 public:
  WindowHalf() {
    const orvi::TableStatus loaded = dictionary_.Load();
    if (!loaded.ok) std::fprintf(stderr, "dictionary: %s\n", loaded.message.c_str());
  }

  std::optional<double> Open(const bench::ScalingFiles& files) override {
    // A fresh window for every size, so that one size's state does not weigh on the next.
    window_.reset();
    window_ = std::make_unique<orvi::MainWindow>(&prompter_, &dictionary_);
    window_->resize(1024, 768);
    window_->show();
    Settle(*window_);
    prompter_.next_file = QString::fromStdString(files.shift_jis);
    bool chosen = false;
    prompter_.dialog_script = [&](QDialog& d) {
      auto* dialog = dynamic_cast<orvi::SelectEncodingDialog*>(&d);
      if (!dialog) return d.reject();
      const auto items = dialog->list()->findItems(QStringLiteral("932"), Qt::MatchStartsWith);
      if (!items.isEmpty()) {
        dialog->list()->setCurrentItem(items.first());
        dialog->button(QStringLiteral(">> Select"))->click();
      }
      chosen = dialog->chosen() == 932;
      dialog->button(QStringLiteral("OK"))->click();
    };
    return Timed([&] { window_->Dispatch(Command::Open); }, [&] { return chosen; });
  }

  std::optional<double> Notate() override {
    if (!window_) return std::nullopt;
    prompter_.dialog_script = nullptr;
    return Timed([&] { window_->Dispatch(Command::Notate); },
                 [&] { return window_->list().total_count() > 0; });
  }

  std::optional<double> GoToLastLine() override {
    if (!window_) return std::nullopt;
    orvi::TextWindow* text = window_->text_window();
    const int last = text->LineCount();
    text->PutCaret(0);
    text->ensureCursorVisible();
    Settle(*window_);
    prompter_.dialog_script = [&](QDialog& d) {
      auto* dialog = dynamic_cast<orvi::GoToDialog*>(&d);
      if (!dialog) return d.reject();
      dialog->line_edit()->setText(QString::number(last));
      dialog->ok_button()->click();
    };
    return Timed([&] { window_->Dispatch(Command::GoTo); }, [&] {
      return text->LineOf(text->SelectionStart()) == last - 1;
    });
  }

  std::optional<double> Verify(const bench::ScalingFiles& files) override {
    if (!window_) return std::nullopt;
    prompter_.dialog_script = nullptr;
    prompter_.next_file = QString::fromStdString(files.annotated);
    window_->Dispatch(Command::ImportFromFile);  // the clearing question is answered OK
    Settle(*window_);
    if (window_->list().empty()) return std::nullopt;
    return Timed([&] { window_->Dispatch(Command::Verify); },
                 [&] { return window_->verify_pane() != nullptr; });
  }

  std::optional<double> Export() override {
    if (!window_) return std::nullopt;
    window_->Dispatch(Command::VerifyEnd);
    std::optional<double> seconds;
    prompter_.dialog_script = [&](QDialog& d) {
      auto* dialog = dynamic_cast<orvi::ExportDialog*>(&d);
      if (!dialog) return d.reject();
      QElapsedTimer clock;
      clock.start();
      dialog->generate_button()->click();
      QApplication::processEvents();
      dialog->output()->viewport()->repaint();
      if (!dialog->OutputText().empty()) seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      dialog->reject();
    };
    window_->Dispatch(Command::Export);
    prompter_.dialog_script = nullptr;
    return seconds;
  }

 private:
  // Seconds of `step` until the window responds again; nullopt when `done` says the step did
  // not do its work.
  std::optional<double> Timed(const std::function<void()>& step,
                              const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    step();
    Settle(*window_);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!done()) return std::nullopt;
    return seconds;
  }

  orvi::DictionaryCandidates dictionary_;
  ScalingPrompter prompter_;
  std::unique_ptr<orvi::MainWindow> window_;
};

}  // namespace

int main(int argc, char** argv) {
  // Sizes in KB are taken from the command line by the shared half; Qt reads none of them.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  WindowHalf window;
  return bench::RunScalingBench(ORVI_CLI_PATH, &window, argc, argv);
}
