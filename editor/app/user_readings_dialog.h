#pragma once

// "User Readings": the readings the user has set by hand, as Orvi remembers them to offer them
// first next time. A table of the entries (Kanji, Kana, Times Used, Last Used), sortable by any
// column and narrowed by a search field; a cell edited or a row deleted changes the list at
// once (and its file, when the list has one); Import... merges a list file into it, Export...
// writes it to a file in the same form; "Learn readings I set by hand" switches learning off
// and on. Messages (a file that cannot be read, an edit refused) show in a line under the
// table rather than in boxes of their own.
//
// The dialog works on a UserReadings it does not own and knows nothing of the main window: the
// window opens it over its list and keeps the learning switch (learningChanged).

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace orvi {

class UserReadings;
class UserReadingsModel;

class UserReadingsDialog : public QDialog {
  Q_OBJECT
 public:
  enum Column { kKanji = 0, kKana = 1, kTimesUsed = 2, kLastUsed = 3 };

  explicit UserReadingsDialog(UserReadings& list, QWidget* parent = nullptr);
  ~UserReadingsDialog() override;

  // Merges the list file at path into the list; false, with the reason shown, when it cannot be
  // read or does not parse (the list is then unchanged).
  bool ImportFrom(const QString& path);
  // Writes the list to path; false, with the reason shown, when that fails.
  bool ExportTo(const QString& path);
  // Deletes the selected rows.
  void DeleteSelected();
  // Shows the entries again after the list changed outside the dialog.
  void Reload();

  // Asks for a file name: for opening (save false) or saving. Tests replace it.
  void set_file_chooser(std::function<QString(bool save)> chooser) {
    chooser_ = std::move(chooser);
  }

  QTableView* table() const { return table_; }
  QSortFilterProxyModel* view_model() const { return proxy_; }
  QLineEdit* search_field() const { return search_; }
  QCheckBox* learn_box() const { return learn_; }
  QLabel* message_label() const { return message_; }
  QPushButton* delete_button() const { return delete_; }

 signals:
  void learningChanged(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowMessage(const QString& text, bool error);
  void ShowListState();

  UserReadings& list_;
  UserReadingsModel* model_ = nullptr;
  QSortFilterProxyModel* proxy_ = nullptr;
  QTableView* table_ = nullptr;
  QLineEdit* search_ = nullptr;
  QCheckBox* learn_ = nullptr;
  QLabel* place_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* delete_ = nullptr;
  std::function<QString(bool save)> chooser_;
};

}  // namespace orvi
