#pragma once

// The document's files: Open with the Select Encoding dialog and Format > Encoding..., Save
// and Save As with their questions about the readings, the imports, the clearing and closing
// questions, About and the manual.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <string>

#include "common/codepages.h"
#include "common/tag_type.h"
#include "editor/app/prompter.h"

namespace orvi {

class Document;
class WindowHost;
struct DialogPlaces;

class FileCommands {
 public:
  FileCommands(WindowHost& host, DialogPlaces& places);

  // The types offered by Open and Save As, in order; the Export dialog's Save as... shows its
  // own list but shares the remembered position.
  static const QList<Prompter::NameFilter>& DocumentFilters();
  // The bundled manual beside the program, in the source tree, or on the home page.
  static QUrl ManualUrl();
  static QUrl HomePageUrl();

  // File > Open...: false when nothing was loaded.
  bool OpenTextFile();
  // Opens a file into the text window: a file that cannot be read is reported with its name
  // and reason and changes nothing. True when a text was loaded.
  bool OpenPath(const QString& path);
  // Asks the code page again and decodes the kept bytes afresh.
  void ChangeEncoding();
  // Writes the text (FF FE, UTF-16LE, CR LF) to path without ever leaving a partial file; on
  // success clears the modified flag. On failure the reason is kept for the message.
  bool WriteDocument(const QString& path);
  void SaveDocument(bool choose_path);
  void ImportFromFile();
  void ImportFromClipboard();
  void ShowAbout();
  void ToggleAutoDetect() { auto_detect_ = !auto_detect_; }
  bool auto_detect() const { return auto_detect_; }
  // The folder the Open and Save As dialogs show first: the one last chosen in either.
  const QString& last_folder() const { return last_folder_; }
  void set_last_folder(const QString& folder) { last_folder_ = folder; }
  // The name Save As proposes: the document's own, Untitled.txt for a new text.
  QString ProposedSaveName() const;
  // The dialect of the last import; none when its Tag Type question was cancelled.
  std::optional<common::MarkupDialect> tag_type() const { return tag_type_; }

  // The clearing confirmation: asks before text or annotations are lost; on OK empties the
  // list. False: the caller leaves everything as it is.
  // Asks before the text and its readings go; with clear_now the readings go at once, else
  // the caller lets them go (ClearAgreed) once it has replaced the text.
  bool ConfirmClear(bool clear_now = true);
  void ClearAgreed();
  // Asks about unsaved work before the window closes; true when it may close.
  bool ReadyToExit();

  // The text with its readings in brackets, as Save With Readings and the external editor
  // write it.
  std::u16string TextInBrackets() const;

 private:
  common::CodePage SelectEncoding(const QString& file_name, const std::string& bytes);
  void DecodeRawBytes(const QString& file_name);
  void ReportCut(const QString& what);
  // The text as Save writes it: plain, or with its readings in brackets.
  std::u16string SavedText() const;
  // Whether Import would bring the text and every annotation back from the brackets form.
  bool BracketsBringEverythingBack() const;
  QString ReadingsPhrase() const;
  // Before the text is written without readings that no file holds, says so and lets the user
  // keep them; false when the text is not to be saved now.
  bool ChooseSaveForm();
  // Asks a question whose buttons say what they do; answers the text of the button pressed.
  QString ChooseButton(const QString& text, const QStringList& buttons, Prompter::Icon icon);
  void CommonImport();
  // Whether the text holds ruby markup that Import would read as annotations.
  static bool HoldsReadingsInMarkup(const std::u16string& text);

  WindowHost& host_;
  Document& document_;
  Prompter* prompter_;
  DialogPlaces& places_;
  common::CodePage ansi_code_page_;
  int file_filter_index_ = 0;
  bool auto_detect_ = true;
  QString last_folder_;
  QString last_write_error_;
  std::optional<common::MarkupDialect> tag_type_;
};

}  // namespace orvi
