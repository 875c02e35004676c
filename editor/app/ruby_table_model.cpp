/*
 * The model keeps each row's start and id beside the entry pointer, so the rows stay sorted by
 * start and can be found by binary search even after their entry has gone, while cell text is
 * formatted from the pointer only when asked for. Add places a row after every row with the same
 * start, so equal starts keep the order they arrived in. In a batch, rows wait in pending_ and
 * EndBatch either appends them in one insertion or merges them with a model reset.
 */
#include "editor/app/ruby_table_model.h"

#include <algorithm>

#include "editor/app/qt_text.h"
#include "editor/core/ruby_list.h"

namespace orvi {

// A valid parent gets no rows or columns, which keeps the model a flat table.
int RubyTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RubyTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QString RubyTableModel::CellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  // The stored pointer is dereferenced, so a row must be removed before its entry is freed.
  const RubyEntry& entry = *rows_[static_cast<std::size_t>(row)].entry;
  switch (column) {
    case kStart: return QString::number(entry.start);
    case kEnd: return QString::number(entry.end);
    case kKanji: return ToQString(entry.base);
    case kKana: return ToQString(entry.reading);
    case kRubyId: return QString::number(entry.id);
    default: return {};
  }
}

QVariant RubyTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant RubyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case kStart: return QStringLiteral("Start");
    case kEnd: return QStringLiteral("End");
    case kKanji: return QStringLiteral("Kanji");
    case kKana: return QStringLiteral("Kana");
    case kRubyId: return QStringLiteral("Ruby ID");
    default: return {};
  }
}

Qt::ItemFlags RubyTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// For row starts [3, 5, 5, 8] and start 5, the lower bound is 1 and the upper bound is 3.
std::size_t RubyTableModel::Bound(const std::vector<Row>& rows, std::int32_t start, bool upper) {
  const auto at = upper ? std::upper_bound(rows.begin(), rows.end(), start,
                                           [](std::int32_t s, const Row& r) { return s < r.start; })
                        : std::lower_bound(rows.begin(), rows.end(), start,
                                           [](const Row& r, std::int32_t s) { return r.start < s; });
  return static_cast<std::size_t>(at - rows.begin());
}

int RubyTableModel::Add(const RubyEntry& entry) {
  const Row added{entry.start, entry.id, &entry};
  // In a batch no row number exists yet, so -1 is answered.
  if (batch_) {
    pending_.push_back(added);
    return -1;
  }
  // The upper bound puts the new row after equal starts: start 5 added to [3, 5, 5, 8] becomes row
  // 3.
  const std::size_t row = Bound(rows_, entry.start, true);
  beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), added);
  endInsertRows();
  return static_cast<int>(row);
}

void RubyTableModel::BeginBatch() { batch_ = true; }

void RubyTableModel::EndBatch() {
  if (!batch_) return;
  batch_ = false;
  if (pending_.empty()) return;
  std::vector<Row> added;
  added.swap(pending_);
  // stable_sort keeps the arrival order among rows with the same start.
  std::stable_sort(added.begin(), added.end(),
                   [](const Row& a, const Row& b) { return a.start < b.start; });
  // When the smallest pending start is not below the last row's start, the rows go in as one
  // range: 10 rows plus 3 added signal rows 10 to 12.
  if (rows_.empty() || rows_.back().start <= added.front().start) {
    // A walk adds its rows after all the others: one insertion at the end.
    const int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
    rows_.insert(rows_.end(), added.begin(), added.end());
    endInsertRows();
    return;
  }
  beginResetModel();
  std::vector<Row> merged;
  merged.reserve(rows_.size() + added.size());
  // On equal starts std::merge takes the existing row first, so the result matches what Add would
  // give one row at a time.
  std::merge(rows_.begin(), rows_.end(), added.begin(), added.end(), std::back_inserter(merged),
             [](const Row& a, const Row& b) { return a.start < b.start; });
  rows_.swap(merged);
  endResetModel();
}

int RubyTableModel::RowOf(std::int32_t id, std::int32_t start) const {
  // The scan starts at the first row with this start and stops when the start changes, costing a
  // binary search plus the length of that run.
  for (std::size_t row = Bound(rows_, start, false); row < rows_.size() && rows_[row].start == start;
       ++row) {
    if (rows_[row].id == id) return static_cast<int>(row);
  }
  return -1;
}

// A row not yet in rows_ may still be pending; it is dropped from the batch instead.
void RubyTableModel::Remove(std::int32_t id, std::int32_t start) {
  const int row = RowOf(id, start);
  if (row >= 0) {
    RemoveRow(row);
    return;
  }
  // A row still waiting for the batch's end.
  std::erase_if(pending_, [&](const Row& r) { return r.id == id && r.start == start; });
}

void RubyTableModel::RemoveRow(int row) {
  // A row out of range is ignored.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void RubyTableModel::ReadingChanged(std::int32_t id, std::int32_t start) {
  const int row = RowOf(id, start);
  // Only the Kana cell is signalled, because a reading change alters nothing else in the row.
  if (row >= 0) emit dataChanged(index(row, kKana), index(row, kKana));
}

void RubyTableModel::Replace(const std::vector<const RubyEntry*>& entries) {
  beginResetModel();
  // Rows pending in an open batch are dropped as well, though the batch stays open; each entry is
  // dereferenced, so none may be null.
  pending_.clear();
  rows_.clear();
  rows_.reserve(entries.size());
  for (const RubyEntry* entry : entries) rows_.push_back({entry->start, entry->id, entry});
  endResetModel();
}

std::int32_t RubyTableModel::IdOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return -1;
  return rows_[static_cast<std::size_t>(row)].id;
}

}  // namespace orvi
