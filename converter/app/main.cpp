/*
 * Starts the desktop converter. It first lets the shared start-up helper answer for the program;
 * if not, it creates the Qt application, shows the main dialog and runs the event loop.
 */
#include <QApplication>
#include <QIcon>

#include "common/qt/desktop_start.h"
#include "converter/app/desktop_prompts.h"
#include "converter/app/main_dialog.h"

int main(int argc, char** argv) {
  static constexpr common::qt::DesktopProgram kQuenlite = {
      "quenlite", "Quenlite", "",
      "Quenlite, the batch converter for lyric files: decodes many files at once from one\n"
      "code page and encodes them to another, converting ruby tags, LRC, KRA and plain\n"
      "lyrics, letter case, Chinese characters and kana on the way.\n",
      "quenlite-cli runs the same batch from the command line.\n"};
  // When the helper answers true, the program ends with 0 before any QApplication exists.
  if (common::qt::AnswerInfoOrPrepare(argc, argv, kQuenlite)) return 0;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenlite"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quenlite/quenlite.png")));
  // prompts is declared before dialog, so it outlives the dialog, which keeps a reference to it.
  quenlite::app::DesktopPrompts prompts;
  quenlite::app::MainDialog dialog(prompts);
  dialog.show();
  return app.exec();
}
