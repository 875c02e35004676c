#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace orvi {

// Every modal question, message, dialog run and pop-up menu of the editor goes through this
// interface, so that tests can answer them without a nested event loop.
class Prompter {
 public:
  enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
  enum class Icon { Information, Question, Warning, Error };
  enum class Answer { Ok, Cancel, Yes, No };

  // One entry of a file dialog's type list: the name shown and the patterns it matches,
  // separated by blanks.
  struct NameFilter {
    QString name;
    QString patterns;
  };
  // What an open or save dialog is asked to show, and what the user chose.
  struct FileRequest {
    bool save = false;  // a save dialog confirms before replacing an existing file
    QList<NameFilter> filters;
    int filter_index = 0;    // in: the type shown; out: the type last chosen
    QString path;            // in: the name field's start (may be empty); out: the chosen file
    QString default_suffix;  // added when the user types a name without one (save only)
    QString folder;          // the folder shown first, when not empty
  };

  virtual ~Prompter() = default;
  // A message box with the editor's title as caption.
  virtual Answer Ask(QWidget* owner, const QString& text, Buttons buttons, Icon icon) = 0;
  // A message box whose buttons say in words what each choice does; the first is the default
  // and the last is the one Escape and the close box press. Answers the index of the button
  // pressed.
  virtual int Choose(QWidget* owner, const QString& text, const QStringList& buttons,
                     Icon icon) = 0;
  // Runs a prepared modal dialog; answers its result code.
  virtual int RunDialog(QDialog& dialog) = 0;
  // Shows a pop-up menu at a screen point; answers the chosen action, or none. The chosen
  // action is not triggered: the caller carries it out.
  virtual QAction* RunMenu(QMenu& menu, const QPoint& screen_point) = 0;
  // The font dialog; false when it was cancelled.
  virtual bool ChooseFont(QWidget* owner, const QFont& initial, QFont& chosen) = 0;
  // The colour chooser, fully opened, any colour allowed; false when it was cancelled.
  virtual bool ChooseColour(QWidget* owner, const QColor& initial, QColor& chosen) = 0;
  // The open or save dialog; false when it was cancelled. An open dialog offers only existing
  // files.
  virtual bool ChooseFile(QWidget* owner, FileRequest& request) = 0;
  // Hands a web page or a local page to the user's browser; failures are not reported.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The real thing: message boxes, exec() and the platform's font dialog.
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QString caption) : caption_(std::move(caption)) {}
  Answer Ask(QWidget* owner, const QString& text, Buttons buttons, Icon icon) override;
  int Choose(QWidget* owner, const QString& text, const QStringList& buttons,
             Icon icon) override;
  int RunDialog(QDialog& dialog) override;
  QAction* RunMenu(QMenu& menu, const QPoint& screen_point) override;
  bool ChooseFont(QWidget* owner, const QFont& initial, QFont& chosen) override;
  bool ChooseColour(QWidget* owner, const QColor& initial, QColor& chosen) override;
  bool ChooseFile(QWidget* owner, FileRequest& request) override;
  void OpenUrl(const QUrl& url) override;

 private:
  QString caption_;
};

}  // namespace orvi
