#pragma once

// The prompter the editor-window benchmarks start from: every question is answered with OK or
// the way out, and no menu, font or colour is chosen; a file is chosen only when a benchmark
// names it in next_file. Each benchmark says how it answers the dialogs the window runs.

#include <QString>
#include <QStringList>

#include "editor/app/prompter.h"

class BenchPrompter : public orvi::Prompter {
 public:
  Answer Ask(QWidget*, const QString&, Buttons, Icon) override { return Answer::Ok; }
  // Questions with buttons in words are answered with the way out.
  int Choose(QWidget*, const QString&, const QStringList& buttons, Icon) override {
    return static_cast<int>(buttons.size()) - 1;
  }
  QAction* RunMenu(QMenu&, const QPoint&) override { return nullptr; }
  bool ChooseFont(QWidget*, const QFont&, QFont&) override { return false; }
  bool ChooseColour(QWidget*, const QColor&, QColor&) override { return false; }
  // The next file dialog answers next_file once; without one it is cancelled.
  QString next_file;
  bool ChooseFile(QWidget*, FileRequest& request) override {
    if (next_file.isEmpty()) return false;
    request.path = next_file;
    next_file.clear();
    return true;
  }
  void OpenUrl(const QUrl&) override {}
};
