/*
 * Shows a UserReadings list as an editable, searchable table with buttons to import, export and
 * delete. Edits flow from the view through the SearchModel proxy into UserReadingsModel::setData,
 * which replaces the entry in the list and reports the outcome through its told callback to
 * ShowMessage. Import, delete and outside changes reset the model so every row is read again.
 * ShowListState runs at construction and on Reload, and it syncs the learning box, the enabled
 * buttons, the file line and the message with the list's state.
 */
#include "editor/app/user_readings_dialog.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "editor/app/qt_text.h"
#include "editor/core/user_readings.h"

namespace orvi {

// The list as a table: one row per entry, in the list's order; edits go to the list.
class UserReadingsModel : public QAbstractTableModel {
 public:
  // The model holds only a reference, so the list must outlive it; rows are read straight from the
  // list on each call and never cached.
  UserReadingsModel(UserReadings& list, QObject* parent)
      : QAbstractTableModel(parent), list_(list) {}

  // A flat table: a valid parent has no children.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() == UserReadingsDialog::kTimesUsed) {
      return QVariant::fromValue<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Display and edit share one value, so the editor opens on the text shown. Any column past
    // Times Used is Last Used.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const UserReading& e = list_.entry(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
      case UserReadingsDialog::kKanji: return ToQString(e.base);
      case UserReadingsDialog::kKana: return ToQString(e.reading);
      case UserReadingsDialog::kTimesUsed: return QVariant::fromValue<qlonglong>(e.times_used);
      default: return QString::fromStdString(e.last_used);
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
      return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const kNames[] = {"Kanji", "Kana", "Times Used", "Last Used"};
    return QString::fromLatin1(kNames[section]);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // A list whose file could not be read is not changed: nothing would keep the change.
    const bool broken = !list_.path().empty() && !list_.bound();
    return QAbstractTableModel::flags(index) | (broken ? Qt::NoItemFlags : Qt::ItemIsEditable);
  }

  // Edits a copy of the row's entry, trimmed of outer spaces, and lets the list decide whether to
  // take it.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const std::size_t k = static_cast<std::size_t>(index.row());
    UserReading e = list_.entry(k);
    switch (index.column()) {
      case UserReadingsDialog::kKanji: e.base = FromQString(value.toString().trimmed()); break;
      case UserReadingsDialog::kKana: e.reading = FromQString(value.toString().trimmed()); break;
      case UserReadingsDialog::kTimesUsed: {
        bool ok = false;
        e.times_used = value.toLongLong(&ok);
        // Text that is not a number becomes 0 rather than failing here, and the list's own checks
        // then decide.
        if (!ok) e.times_used = 0;
        break;
      }
      default: e.last_used = value.toString().trimmed().toStdString(); break;
    }
    // Nothing changed: no write and no message.
    if (e == list_.entry(k)) return true;
    const std::uint64_t generation = list_.generation();
    const bool written = list_.Replace(k, e);
    if (list_.generation() != generation) {
      // Another program had changed the file: the rows are shown again once the edit is over.
      QMetaObject::invokeMethod(this, [this] { Reset(); }, Qt::QueuedConnection);
    }
    // Whether the edit was taken is judged by finding the new entry in the list, not by Replace's
    // result. For example, Replace may return false because the file could not be written while
    // the entry is held in memory; that counts as taken, and the write error is shown.
    const std::vector<const UserReading*> now = list_.ReadingsOf(e.base);
    const bool taken =
        std::any_of(now.begin(), now.end(), [&](const UserReading* r) { return *r == e; });
    if (!taken) {
      // With the status ok or CannotWrite the refusal came from the entry itself, so the rules are
      // spelled out; any other status carries its own message.
      told(list_.status().ok() || list_.status().kind == UserReadingsStatus::Kind::CannotWrite
               ? QStringLiteral("Not changed: a row needs a kanji text and a kana text without "
                                "tabs, a number of times above 0 and a date as YYYY-MM-DD, and "
                                "no two rows may be the same.")
               : QString::fromStdString(list_.status().message),
           true);
      return false;
    }
    // Taken; the message says when the file could not be written.
    emit dataChanged(index, index);
    // An empty text clears any earlier message.
    told(written ? QString() : QString::fromStdString(list_.status().message), true);
    return true;
  }

  // An empty reset makes the proxy and the view drop every row and ask for them again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

  // Told what became of an edit: why it was refused or not written; empty when all went well.
  std::function<void(const QString& text, bool error)> told;

 private:
  UserReadings& list_;
};

namespace {

// Searches the Kanji and Kana columns alone, case and width as typed.
class SearchModel : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // invalidateFilter makes the proxy run filterAcceptsRow again over every row.
  void SetNeedle(const QString& needle) {
    needle_ = needle.trimmed();
    invalidateFilter();
  }

 protected:
  // An empty needle keeps every row; otherwise a row stays when either column contains the needle,
  // whatever the letter case.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QString& needle = needle_;
    if (needle.isEmpty()) return true;
    for (int column : {UserReadingsDialog::kKanji, UserReadingsDialog::kKana}) {
      const QModelIndex index = sourceModel()->index(row, column, parent);
      if (sourceModel()->data(index).toString().contains(needle, Qt::CaseInsensitive)) {
        return true;
      }
    }
    return false;
  }

 private:
  QString needle_;
};

}  // namespace

UserReadingsDialog::UserReadingsDialog(UserReadings& list, QWidget* parent)
    : QDialog(parent), list_(list) {
  setWindowTitle(QStringLiteral("User Readings"));
  // The model and the proxy are children of the dialog and are deleted with it.
  model_ = new UserReadingsModel(list_, this);
  model_->told = [this](const QString& text, bool error) { ShowMessage(text, error); };
  auto* search_model = new SearchModel(this);
  proxy_ = search_model;
  proxy_->setSourceModel(model_);
  proxy_->setSortRole(Qt::EditRole);

  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search kanji or kana"));
  search_->setClearButtonEnabled(true);
  // The filter follows every keystroke in the search field.
  connect(search_, &QLineEdit::textChanged, search_model, &SearchModel::SetNeedle);
  auto* search_row = new QHBoxLayout;
  search_row->addWidget(new QLabel(QStringLiteral("Search:"), this));
  search_row->addWidget(search_);

  table_ = new QTableView(this);
  table_->setModel(proxy_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(-1, Qt::AscendingOrder);  // the list's order until a header is clicked
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Typing on a cell starts an edit; the Delete key is taken first by the event filter installed
  // below.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(kKanji, 140);
  table_->setColumnWidth(kKana, 160);
  table_->setColumnWidth(kTimesUsed, 90);
  table_->installEventFilter(this);

  learn_ = new QCheckBox(QStringLiteral("Learn readings I set by hand"), this);
  // ShowListState calls setChecked, which also emits toggled; the check stops that echo from
  // writing the list or emitting learningChanged again.
  connect(learn_, &QCheckBox::toggled, this, [this](bool on) {
    if (on == list_.learning()) return;
    list_.set_learning(on);
    emit learningChanged(on);
  });

  place_ = new QLabel(this);
  place_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  place_->setWordWrap(true);
  message_ = new QLabel(this);
  message_->setWordWrap(true);

  // Import and Delete are kept as members so ShowListState can disable them for a broken list;
  // Export stays enabled.
  import_ = new QPushButton(QStringLiteral("Import..."), this);
  auto* import_button = import_;
  auto* export_button = new QPushButton(QStringLiteral("Export..."), this);
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  auto* close_button = new QPushButton(QStringLiteral("Close"), this);
  connect(import_button, &QPushButton::clicked, this, [this] {
    // chooser_ is read when the button is clicked, so a chooser set after construction is the one
    // used. An empty path means the choice was cancelled.
    const QString path = chooser_(false);
    if (!path.isEmpty()) ImportFrom(path);
  });
  connect(export_button, &QPushButton::clicked, this, [this] {
    const QString path = chooser_(true);
    if (!path.isEmpty()) ExportTo(path);
  });
  connect(delete_, &QPushButton::clicked, this, &UserReadingsDialog::DeleteSelected);
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(import_button);
  buttons->addWidget(export_button);
  buttons->addWidget(delete_);
  buttons->addStretch();
  buttons->addWidget(close_button);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search_row);
  layout->addWidget(table_, 1);
  layout->addWidget(learn_);
  layout->addWidget(place_);
  layout->addWidget(message_);
  layout->addLayout(buttons);
  resize(560, 420);

  const QString filter = QStringLiteral("Reading lists (*.tsv *.txt);;All files (*)");
  // Assigned after the buttons are connected; the button handlers only read chooser_ once they are
  // clicked.
  chooser_ = [this, filter](bool save) {
    return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Export User Readings"),
                                               QStringLiteral("user-readings.tsv"), filter)
                : QFileDialog::getOpenFileName(this, QStringLiteral("Import User Readings"),
                                               QString(), filter);
  };
  // Sets the first enabled states and shows any error the list already has.
  ShowListState();
}

UserReadingsDialog::~UserReadingsDialog() = default;

bool UserReadingsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Delete in the table deletes the selected rows (a cell being edited has the keys itself).
  if (watched == table_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    DeleteSelected();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void UserReadingsDialog::ShowMessage(const QString& text, bool error) {
  // The error flag only colours the text; an empty text hides the line, so callers pass true even
  // when clearing it.
  message_->setStyleSheet(error ? QStringLiteral("color: #a00000") : QString());
  message_->setText(text);
  message_->setVisible(!text.isEmpty());
}

void UserReadingsDialog::ShowListState() {
  // A list whose file could not be read takes no change until the file is mended (the message
  // names it and the line).
  const bool broken = !list_.path().empty() && !list_.bound();
  learn_->setChecked(list_.learning());
  learn_->setEnabled(!broken);
  import_->setEnabled(!broken);
  delete_->setEnabled(!broken);
  // A broken list shows no file line; its message comes from the status below.
  if (broken) {
    place_->clear();
  } else if (list_.path().empty()) {
    place_->setText(QStringLiteral("This list is kept in no file."));
  } else {
    place_->setText(QStringLiteral("Kept in %1").arg(QString::fromStdString(list_.path())));
  }
  ShowMessage(list_.status().ok() ? QString() : QString::fromStdString(list_.status().message),
              true);
}

void UserReadingsDialog::Reload() {
  model_->Reset();
  ShowListState();
}

// Reads the file into a separate list first, so a file that fails to read or parse leaves this
// list untouched.
bool UserReadingsDialog::ImportFrom(const QString& path) {
  UserReadings other;
  const UserReadingsStatus read = other.ReadFile(path.toStdString());
  if (read.kind != UserReadingsStatus::Kind::Ok) {
    ShowMessage(QString::fromStdString(read.message), true);
    return false;
  }
  // The count reported is the number of entries in the file, not the number of rows the merge
  // added.
  const bool written = list_.Merge(other);
  // The rows are read again whether the merged list was written or not.
  model_->Reset();
  ShowMessage(written ? QStringLiteral("Imported %1 readings from %2.").arg(other.size()).arg(path)
                      : QString::fromStdString(list_.status().message),
              !written);
  return written;
}

bool UserReadingsDialog::ExportTo(const QString& path) {
  const UserReadingsStatus written = list_.WriteFile(path.toStdString());
  // The count is taken from the list after the write.
  ShowMessage(written.ok()
                  ? QStringLiteral("Exported %1 readings to %2.").arg(list_.size()).arg(path)
                  : QString::fromStdString(written.message),
              !written.ok());
  return written.ok();
}

void UserReadingsDialog::DeleteSelected() {
  // Selected rows are mapped to list indices and kept in descending order without duplicates, so
  // each removal leaves the lower indices valid. For example, rows 2 and 5 are removed as 5 then
  // 2; removing 2 first would move the old row 5 to index 4.
  std::set<std::size_t, std::greater<>> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.insert(static_cast<std::size_t>(proxy_->mapToSource(index).row()));
  }
  // Nothing selected: the list and the message stay as they are.
  if (rows.empty()) return;
  bool written = true;
  // Remove runs first in the expression, so every row is removed even after an earlier write
  // failed; written ends false if any write failed.
  for (std::size_t k : rows) written = list_.Remove(k) && written;
  model_->Reset();
  ShowMessage(written ? QString() : QString::fromStdString(list_.status().message), true);
}

}  // namespace orvi
