#include <QApplication>
#include <QIcon>

#include "common/file_io.h"
#include "common/program_info.h"
#include "converter/app/main_dialog.h"
#include "converter/app/prompts.h"

int main(int argc, char** argv) {
  if (common::AnswerInfoOption(
          argc, argv, "quenlite (Quenlite) " OQ_VERSION "\n",
          "Usage: quenlite [OPTION]...\n"
          "Quenlite, the batch converter for lyric files: decodes many files at once from one\n"
          "code page and encodes them to another, converting ruby tags, LRC, KRA and plain\n"
          "lyrics, letter case, Chinese characters and kana on the way.\n\n"
          "  --help     display this help and exit\n"
          "  --version  output version information and exit\n\n"
          "The standard Qt options (such as -platform, -style and -stylesheet) are accepted\n"
          "too. quenlite-cli runs the same batch from the command line.\n")) {
    return 0;
  }
  // A save interrupted by a signal leaves no temporary file beside its destination.
  common::RemoveTemporariesOnEndingSignals();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenlite"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quenlite/quenlite.png")));
  quenlite::app::DesktopPrompts prompts;
  quenlite::app::MainDialog dialog(prompts);
  dialog.show();
  return app.exec();
}
