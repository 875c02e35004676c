#pragma once

// The one fixture of the window tests: a real editor window over a scripted prompter and,
// when wanted, a fixed candidate provider; every question the window asked must have had an
// answer by the time the test ends.

#include <QTest>
#include <memory>

#include "editor/app/candidates.h"
#include "editor/app/main_window.h"
#include "editor/app/ruby_table.h"
#include "editor/app/text_window.h"
#include "fakes.h"

namespace orvi::testing {

// The test classes derive from this one (they carry Q_OBJECT themselves). P is the prompter's
// type, for tests that run some things for real.
template <typename P = FakePrompter>
class MainWindowFixture : public QObject {
 protected:
  // What the test waits for once the window is shown: nothing, the keyboard focus (the window
  // activated), or the window on the screen.
  enum class Wait { None, Active, Exposed };

  std::unique_ptr<P> prompter_;
  std::unique_ptr<FakeCandidates> candidates_;
  std::unique_ptr<MainWindow> window_;

  TextWindow* text() { return window_->text_window(); }
  RubyTable* table() { return window_->table(); }

  // A new window over a new prompter and, with `candidates`, a FakeCandidates (else no
  // dictionary at all); resized to `size` first when it is valid.
  void MakeWindow(bool candidates = true, Wait wait = Wait::None, QSize size = QSize()) {
    window_.reset();
    prompter_ = std::make_unique<P>();
    candidates_.reset();
    if (candidates) candidates_ = std::make_unique<FakeCandidates>();
    window_ = std::make_unique<MainWindow>(prompter_.get(), candidates_.get());
    if (size.isValid()) window_->resize(size);
    window_->show();
    if (wait == Wait::Active) {
      window_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    if (wait == Wait::Exposed) QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  // Ends a test: nothing was asked without an answer; the window goes.
  void CloseWindow() {
    QCOMPARE(prompter_->unexpected, 0);
    window_.reset();
  }
};

// A shown window over the real reading dictionary and a scripted prompter, holding a text: for
// tests of what the window does with the dictionary's own readings.
struct DictionaryWindow {
  DictionaryCandidates dictionary;
  FakePrompter prompter;
  std::unique_ptr<MainWindow> window;

  // False when the shipped tables cannot be read.
  bool Open(const QString& text) {
    if (!dictionary.Load().ok) return false;
    window = std::make_unique<MainWindow>(&prompter, &dictionary);
    window->show();
    window->LoadText(text);
    return true;
  }
};

}  // namespace orvi::testing
