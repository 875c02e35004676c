#include "editor/app/external_editor.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QUrl>

#include <optional>
#include <string>

#include "common/file_io.h"
#include "editor/app/prompter.h"
#include "editor/app/qt_text.h"
#include "editor/app/text_window.h"
#include "editor/app/window_host.h"
#include "editor/core/document.h"
#include "editor/core/markup_parser.h"

namespace orvi {

namespace {

// An editor that ends sooner than this without having changed the file most likely handed
// the file to a window that was already running.
constexpr qint64 kHandOverMillis = 2000;

// The file's bytes; nothing when it cannot be read.
std::optional<QByteArray> ReadBack(const QString& path) {
  std::string bytes;
  if (!common::ReadWholeFile(QFile::encodeName(path).toStdString(), bytes).ok()) return {};
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The user's own editor command: VISUAL, else EDITOR; empty when neither is set.
QStringList EditorCommand() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const QString value = env.value(QString::fromLatin1(name)).trimmed();
    if (!value.isEmpty()) return QProcess::splitCommand(value);
  }
  return {};
}

// Line ends of any kind become CR LF, as the parser counts them.
std::u16string WithCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

void ExternalEditor::Run() {
  if (!host_.ruby_mode()) return;
  Prompter* prompter = host_.prompter();
  QWidget* window = host_.host_widget();
  // 1. A private file with an unpredictable name in the temporary folder, created exclusively.
  QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/orvi-XXXXXX.txt"));
  temp.setAutoRemove(false);
  if (!temp.open()) {
    prompter->Ask(window,
                   QStringLiteral("The temporary file could not be created: %1")
                       .arg(temp.errorString()),
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return;
  }
  const QString path = temp.fileName();

  // 2, 3. The document in the brackets dialect, as UTF-8 with LF line ends: what the
  // desktop's editors and tools take for text. UTF-16 written back is read as well.
  QString content = ToQString(text_in_brackets_());
  content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QByteArray bytes = content.toUtf8();
  const bool written = temp.write(bytes) == bytes.size() && temp.flush();
  temp.close();
  if (!written) {
    QFile::remove(path);
    prompter->Ask(window, QStringLiteral("The temporary file could not be written."),
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return;
  }

  // 4. The user's editor, waited for; a desktop application cannot be waited for.
  bool ask_when_saved = false;
  const QStringList command = EditorCommand();
  if (!command.isEmpty()) {
    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop wait;
    QObject::connect(&editor, &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(&editor, &QProcess::errorOccurred, &wait, [&wait, &editor] {
      if (editor.state() == QProcess::NotRunning) wait.quit();
    });
    QElapsedTimer clock;
    clock.start();
    editor.start(command.front(), command.mid(1) << path);
    // The window takes no input while the editor has the document.
    window->setEnabled(false);
    if (editor.state() != QProcess::NotRunning) wait.exec();
    window->setEnabled(true);
    if (editor.error() == QProcess::FailedToStart) {
      QFile::remove(path);
      prompter->Ask(window,
                     QStringLiteral("The text editor \"%1\" could not be started: %2")
                         .arg(command.join(u' '), editor.errorString()),
                     Prompter::Buttons::Ok, Prompter::Icon::Error);
      return;
    }
    ask_when_saved = clock.elapsed() < kHandOverMillis && ReadBack(path) == bytes;
  } else {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
      QFile::remove(path);
      prompter->Ask(window,
                     QStringLiteral("No text editor could be started. Set VISUAL or EDITOR to "
                                    "the editor of your choice."),
                     Prompter::Buttons::Ok, Prompter::Icon::Error);
      return;
    }
    ask_when_saved = true;
  }
  if (ask_when_saved) {
    const Prompter::Answer answer = prompter->Ask(
        window,
        QStringLiteral("The text is open in your text editor:\n%1\n\n"
                       "Press OK when you have saved it there, or Cancel to keep the "
                       "document as it is.")
            .arg(path),
        Prompter::Buttons::OkCancel, Prompter::Icon::Information);
    if (answer != Prompter::Answer::Ok) {
      QFile::remove(path);
      return;
    }
  }

  // 5. Read back; a file that is gone or unreadable leaves the document as it was.
  const std::optional<QByteArray> read_back = ReadBack(path);
  if (!read_back) {
    // The established message for a file that cannot be read back, kept word for word on
    // purpose although nothing here is called CreateFile.
    prompter->Ask(window, QStringLiteral("CreateFile failed."), Prompter::Buttons::Ok,
                   Prompter::Icon::Error);
    return;
  }
  const QByteArray& back = *read_back;
  // 6. Empty, or UTF-16 too short or of an odd length: the document stays and the file is
  // kept.
  std::u16string edited;
  if (back.startsWith(QByteArrayLiteral("\xFF\xFE"))) {
    if (back.size() < 3 || back.size() % 2 != 0) return;
    // 7, 8. The text after the first code unit (the signature) is taken apart again.
    edited.reserve(static_cast<std::size_t>(back.size() / 2));
    for (qsizetype k = 2; k + 1 < back.size(); k += 2) {
      edited.push_back(static_cast<char16_t>(static_cast<unsigned char>(back[k]) |
                                             (static_cast<unsigned char>(back[k + 1]) << 8)));
    }
  } else {
    // Many editors save in UTF-8 whatever they read: such a file is taken as UTF-8. Bytes
    // that are neither would only become garbage in the document, so it stays as it was.
    if (back.isEmpty()) return;
    QByteArray utf8 = back;
    if (utf8.startsWith(QByteArrayLiteral("\xEF\xBB\xBF"))) utf8.remove(0, 3);
    const QString decoded = QString::fromUtf8(utf8);
    if (decoded.toUtf8() != utf8) {
      prompter->Ask(window,
                     QStringLiteral("The edited text is neither UTF-16 nor UTF-8; the document "
                                    "was left as it was. The file is kept:\n%1")
                         .arg(path),
                     Prompter::Buttons::Ok, Prompter::Icon::Error);
      return;
    }
    edited = FromQString(decoded);
  }
  // The text and every entry are replaced as one step of the history, which keeps the text
  // from before: undo brings back the text and its readings together.
  const std::u16string before = host_.text_window()->WholeText();
  Document& document = host_.document();
  document.MakeCurrent(nullptr);
  // The table and the Verify pane are built afresh once the list is complete.
  const std::u16string plain = document.ReplaceEntries(
      [&](RubyList& list) { return ParseBrackets(WithCrLf(edited), list); });
  host_.ShowReplacedText(plain);
  document.history().NoteTextReplaced(before, plain);
  // 9.
  QFile::remove(path);
}

}  // namespace orvi
