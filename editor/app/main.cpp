#include <QApplication>
#include <QFont>
#include <QIcon>

#include "common/qt/desktop_start.h"
#include "editor/app/candidates.h"
#include "editor/app/main_window.h"
#include "editor/app/prompter.h"
#include "editor/core/user_readings.h"

int main(int argc, char** argv) {
  static constexpr common::qt::DesktopProgram kOrvi = {
      "orvi", "Orvi", " [FILE]",
      "Orvi, the ruby (furigana) editor: attach kana readings to runs of kanji, by hand or\n"
      "from the built-in reading dictionary, and write them as HTML ruby tags, VEXA BBS\n"
      "tags or brackets. FILE, when given, is opened at start.\n",
      "orvi-cli converts and notates ruby markup from the command line.\n"};
  if (common::qt::AnswerInfoOrPrepare(argc, argv, kOrvi)) return 0;
  QApplication app(argc, argv);
  orvi::InitResources();
  app.setWindowIcon(QIcon(QStringLiteral(":/orvi/orvi.png")));
  app.setApplicationName(QStringLiteral("Orvi"));
  app.setDesktopFileName(QStringLiteral("orvi"));
  // The editor's face keeps its name; the installed Japanese font renders it.
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));

  orvi::QtPrompter prompter(orvi::MainWindow::Title());
  orvi::DictionaryCandidates dictionary;
  const orvi::TableStatus loaded = dictionary.Load();
  orvi::MainWindow window(&prompter, &dictionary);
  window.RestoreSettings();
  window.show();
  if (!loaded) {
    // Not fatal: the editor works without readings; Auto Hint then finds none.
    prompter.Ask(&window,
                 QStringLiteral("The reading dictionary could not be loaded (%1). "
                                "Auto Hint will offer no readings.")
                     .arg(QString::fromStdString(loaded.message)),
                 orvi::Prompter::Buttons::Ok, orvi::Prompter::Icon::Warning);
  }
  // The user's own readings, learned from every reading set by hand; without a home folder
  // they are learned for this session only.
  if (const std::string path = orvi::DefaultUserReadingsPath(); !path.empty()) {
    window.OpenUserReadings(path);
  }
  // `orvi FILE` opens FILE; the path is taken whole, blanks included.
  window.OpenFromArguments(app.arguments());
  return app.exec();
}
