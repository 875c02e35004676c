#pragma once

// The Ruby Table: the annotations as rows, kept in step with the document it shows.

#include <QTableView>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/core/document_observer.h"

namespace orvi {

class RubyList;
class RubyTableModel;
struct RubyEntry;

// The Ruby Table: one row per annotation, sorted by start, with the columns "Start", "End",
// "Kanji", "Kana" and "Ruby ID". Several rows may be selected; the headers can be dragged into
// another order.
//
// As a view of the document it adds, changes and removes one row per change, and is built
// afresh when the whole text is replaced. Its rows are a model over the entries
// (RubyTableModel): nothing is made per cell.
class RubyTable : public QTableView, public DocumentObserver {
  Q_OBJECT
 public:
  enum Column { kStart = 0, kEnd = 1, kKanji = 2, kKana = 3, kRubyId = 4 };

  explicit RubyTable(QWidget* parent = nullptr);

  // Called with the screen point when the right button is released over the table.
  void set_popup_handler(std::function<void(const QPoint&)> handler) {
    popup_handler_ = std::move(handler);
  }

  // Adds the entry's row at its place in start order, selects it alone and scrolls to it.
  void AddRow(const RubyEntry& entry);
  // Between these two, rows are added without selecting or scrolling (each of which measures
  // every row again); the end selects the last row added and scrolls to it once.
  void BeginBatch();
  void EndBatch();
  // Selects the entry's row alone and scrolls to it; with no entry only clears the selection.
  void SelectRowOf(const RubyEntry* entry);
  // The row of the entry with this id and start, or -1.
  int RowOf(std::int32_t id, std::int32_t start) const;
  // The "Ruby ID" of a row, read back from its cell; -1 when it is not a number.
  std::int32_t IdOfRow(int row) const;
  // The selected rows, top to bottom.
  std::vector<int> SelectedRows() const;
  QString CellText(int row, Column column) const;
  int rowCount() const;
  int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
  void removeRow(int row);
  void RemoveAllRows();
  // Replaces every row by the rows of these entries, given in start order, with no selection.
  void ReplaceRows(const std::vector<const RubyEntry*>& entries);

  // Kanji and Kana from the client width; "Ruby ID" sized to its header.
  void SetColumnWidths(int kanji, int kana);

  // The list whose entries the table shows, for the events that rebuild it.
  void set_list(const RubyList* list) { list_ = list; }

  // DocumentObserver
  void EntryAdded(const RubyEntry& entry) override { AddRow(entry); }
  void ReadingChanged(const RubyEntry& entry, const std::u16string& old_reading) override;
  void EntryDeleting(const RubyEntry& entry) override;
  void Cleared() override { RemoveAllRows(); }
  void ChangesReplayed(const std::vector<RubyChange>& made) override;
  void TextReplaced() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Selects the row alone, makes it current and scrolls to it.
  void ShowRow(int row);

  RubyTableModel* model_;
  std::function<void(const QPoint&)> popup_handler_;
  const RubyList* list_ = nullptr;
  bool batch_ = false;
  // The last row added in a batch, by id and start; id -1: none.
  std::int32_t batch_last_id_ = -1;
  std::int32_t batch_last_start_ = -1;
};

}  // namespace orvi
