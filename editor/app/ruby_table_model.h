#pragma once

// The Ruby Table's rows as a model over the document's entries: one row per entry in start
// order, each cell read from the entry when it is drawn, so that a table of a million entries
// costs one pointer per row and nothing per cell.

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

namespace orvi {

struct RubyEntry;

class RubyTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kStart = 0, kEnd = 1, kKanji = 2, kKana = 3, kRubyId = 4, kColumns = 5 };

  explicit RubyTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Adds the entry's row after every row that starts no later; answers the row.
  int Add(const RubyEntry& entry);
  // Rows added between these two are told to the views at once, at the end.
  void BeginBatch();
  void EndBatch();
  // Takes out the row of the entry with this id and start (the entry may be gone already:
  // rows are found by the id and start they keep, never through the entry).
  void Remove(std::int32_t id, std::int32_t start);
  void RemoveRow(int row);
  // The row of the entry with this id and start, or -1.
  int RowOf(std::int32_t id, std::int32_t start) const;
  // The entry's reading changed: its row is drawn again.
  void ReadingChanged(std::int32_t id, std::int32_t start);
  // Every row replaced by these entries, given in start order.
  void Replace(const std::vector<const RubyEntry*>& entries);
  std::int32_t IdOfRow(int row) const;
  QString CellText(int row, int column) const;

 private:
  struct Row {
    std::int32_t start;
    std::int32_t id;
    const RubyEntry* entry;
  };
  // The first row that starts after `start` (upper) or at or after it (lower).
  static std::size_t Bound(const std::vector<Row>& rows, std::int32_t start, bool upper);

  std::vector<Row> rows_;
  bool batch_ = false;
  std::vector<Row> pending_;  // added in the batch, in the order they came
};

}  // namespace orvi
