/*
 * The Ruby Table keeps a RubyTableModel in step with the document: each observer callback becomes
 * one insertion, removal or redraw in the model, and a replaced text or a large replayed step
 * rebuilds every row from the list set by set_list. While a batch is open, AddRow only remembers
 * the id and start of the last entry added, and EndBatch flushes the model and then selects and
 * scrolls to that row once. A filter on the viewport swallows right-button presses so the
 * selection stays, and hands the release's screen point to the popup handler.
 */
#include "editor/app/ruby_table.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "editor/app/ruby_table_model.h"
#include "editor/core/ruby_history.h"
#include "editor/core/ruby_list.h"

namespace orvi {

// Kanji and Kana start at width 0 until SetColumnWidths sizes them; the filter on the viewport
// lets eventFilter see mouse presses before the view's own selection handling does.
RubyTable::RubyTable(QWidget* parent) : QTableView(parent), model_(new RubyTableModel(this)) {
  setModel(model_);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setColumnWidth(kStart, 50);
  setColumnWidth(kEnd, 50);
  setColumnWidth(kKanji, 0);
  setColumnWidth(kKana, 0);
  setColumnWidth(kRubyId, 80);
  setContextMenuPolicy(Qt::NoContextMenu);
  viewport()->installEventFilter(this);
}

// The remembered row is reset so that a batch that adds nothing ends without selecting anything.
void RubyTable::BeginBatch() {
  batch_ = true;
  batch_last_id_ = batch_last_start_ = -1;
  model_->BeginBatch();
}

// The model is flushed first because the pending rows are not in it before then, so RowOf would
// answer -1; a row removed during the batch also answers -1, and then nothing is selected.
void RubyTable::EndBatch() {
  if (!batch_) return;
  batch_ = false;
  model_->EndBatch();
  if (batch_last_id_ < 0) return;
  const int row = RowOf(batch_last_id_, batch_last_start_);
  batch_last_id_ = batch_last_start_ = -1;
  if (row >= 0) ShowRow(row);
}

// NoUpdate moves the current index to the row without touching the selection made by selectRow.
void RubyTable::ShowRow(int row) {
  clearSelection();
  selectRow(row);
  const QModelIndex cell = model_->index(row, kStart);
  selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
  scrollTo(cell);
}

void RubyTable::AddRow(const RubyEntry& entry) {
  // In a batch the model answers -1 for the row, so only the id and start are kept for EndBatch to
  // find the row later.
  if (batch_) {
    model_->Add(entry);
    batch_last_id_ = entry.id;
    batch_last_start_ = entry.start;
    return;
  }
  clearSelection();
  ShowRow(model_->Add(entry));
}

void RubyTable::ReplaceRows(const std::vector<const RubyEntry*>& entries) {
  clearSelection();
  model_->Replace(entries);
}

int RubyTable::RowOf(std::int32_t id, std::int32_t start) const {
  return model_->RowOf(id, start);
}

void RubyTable::SelectRowOf(const RubyEntry* entry) {
  clearSelection();
  if (!entry) return;
  const int row = RowOf(entry->id, entry->start);
  if (row >= 0) ShowRow(row);
}

std::int32_t RubyTable::IdOfRow(int row) const { return model_->IdOfRow(row); }

// The rows are sorted ascending so that callers can walk them top to bottom, whatever order the
// selection model gives them in.
std::vector<int> RubyTable::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString RubyTable::CellText(int row, Column column) const { return model_->CellText(row, column); }

int RubyTable::rowCount() const { return model_->rowCount(); }

void RubyTable::removeRow(int row) { model_->RemoveRow(row); }

void RubyTable::RemoveAllRows() { model_->Replace({}); }

// Negative widths are clamped to 0, which hides the column.
void RubyTable::SetColumnWidths(int kanji, int kana) {
  setColumnWidth(kKanji, std::max(0, kanji));
  setColumnWidth(kKana, std::max(0, kana));
  setColumnWidth(kRubyId, horizontalHeader()->sectionSizeHint(kRubyId));
}

bool RubyTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      // A right click never changes the selection.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
    }
    // The release is consumed even when no popup handler is set.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      if (popup_handler_) {
        popup_handler_(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      }
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

// --- the document's events -------------------------------------------------------------------

void RubyTable::ReadingChanged(const RubyEntry& entry, const std::u16string&) {
  // The old reading is not needed: the Kana cell is read from the entry each time it is drawn.
  model_->ReadingChanged(entry.id, entry.start);
}

// Called before the entry goes, but the row is found by the id and start it keeps.
void RubyTable::EntryDeleting(const RubyEntry& entry) { model_->Remove(entry.id, entry.start); }

void RubyTable::ChangesReplayed(const std::vector<RubyChange>& made) {
  // A large step (a Clear, a whole notation) rebuilds the table at once; a small one moves
  // row by row so that the table keeps its scroll position.
  constexpr std::size_t kRowByRow = 64;
  // With more than 64 changes (65, say) the table is rebuilt from the list, while 64 or fewer go
  // row by row; without a list even a large step goes row by row.
  if (made.size() > kRowByRow && list_) {
    ReplaceRows(list_->Entries());
    return;
  }
  // The changes are made already: a row is found by the id and start it keeps, and an
  // inserted row shows the entry in the list, never the change's copy.
  for (const RubyChange& change : made) {
    switch (change.kind) {
      case RubyChange::Kind::Inserted:
        if (list_) {
          // An inserted entry that the list no longer holds gets no row.
          if (const RubyEntry* entry = list_->FindById(change.entry.id)) AddRow(*entry);
        }
        break;
      case RubyChange::Kind::Deleted: model_->Remove(change.entry.id, change.entry.start); break;
      case RubyChange::Kind::ReadingChanged:
        model_->ReadingChanged(change.entry.id, change.entry.start);
        break;
    }
  }
}

void RubyTable::TextReplaced() {
  // With no list set, nothing changes.
  if (list_) ReplaceRows(list_->Entries());
}

}  // namespace orvi
