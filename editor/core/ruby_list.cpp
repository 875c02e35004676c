/*
 * Keeps the ruby entries in a treap ordered by start. Nodes are carved from fixed-size chunks and
 * reused through a free chain, and an id index pairs a dense vector with a map for far-off ids.
 * Each node carries the summed displacement of its subtree, so the verify offset of a position
 * (the position plus the displacement of every entry starting before it) comes from one walk down
 * the tree. Insert takes its base and reading from the two fill buffers, so FillBase and
 * FillReading come first. Each change is reported to the recorder, then the observer, then the
 * counts.
 */
#include "editor/core/ruby_list.h"

#include <string>

namespace orvi {

std::u16string StatusText(int filled, int total) {
  // The text is built in ASCII, so the unit-by-unit widening to UTF-16 keeps it intact.
  const std::string text =
      "Filled/Total:  " + std::to_string(filled) + "/" + std::to_string(total) + " rubies";
  return std::u16string(text.begin(), text.end());
}

namespace {

bool HasLineBreak(std::u16string_view s) {
  return s.find_first_of(u"\r\n") != std::u16string_view::npos;
}

bool HasBlank(std::u16string_view s) {
  // A blank is an ASCII space or the ideographic space U+3000.
  return s.find_first_of(u" \u3000") != std::u16string_view::npos;
}

}  // namespace

RubyList::RubyList() = default;

RubyList::~RubyList() = default;

bool RubyList::FillBase(std::u16string_view text) {
  // The buffer is emptied first, so a text over capacity leaves it empty, and a later Insert then
  // refuses with 0.
  base_buffer_.clear();
  if (text.size() > kBaseCapacity) return false;
  base_buffer_.assign(text);
  return true;
}

bool RubyList::FillReading(std::u16string_view text) {
  reading_buffer_.clear();
  if (text.size() > kReadingCapacity) return false;
  reading_buffer_.assign(text);
  return true;
}

void RubyList::Update(Node* n) {
  // Needs the children's sums to be current already, so callers update bottom-up.
  n->subtree_displacement = SumOf(n->left) + n->entry.displacement() + SumOf(n->right);
}

// Splits by start: `less` gets the entries starting before key, `rest` the others. The output
// references may be the very child links being split, which is how the recursion relinks the
// halves.
void RubyList::Split(Node* n, std::int32_t key, Node*& less, Node*& rest) {
  if (!n) {
    less = rest = nullptr;
    return;
  }
  if (n->entry.start < key) {
    Split(n->right, key, n->right, rest);
    less = n;
  } else {
    Split(n->left, key, less, n->left);
    rest = n;
  }
  Update(n);
}

// Every start in `a` must precede every start in `b`; the higher priority becomes the root,
// keeping the heap order of the treap.
RubyList::Node* RubyList::Merge(Node* a, Node* b) {
  if (!a) return b;
  if (!b) return a;
  if (a->priority > b->priority) {
    a->right = Merge(a->right, b);
    Update(a);
    return a;
  }
  b->left = Merge(a, b->left);
  Update(b);
  return b;
}

RubyList::Node* RubyList::NodeById(std::int32_t id) const {
  // A null slot in the vector still falls through to the map, since an id may live there.
  if (id >= 0 && static_cast<std::size_t>(id) < by_id_.size()) {
    if (Node* node = by_id_[static_cast<std::size_t>(id)]) return node;
  }
  if (by_far_id_.empty()) return nullptr;
  const auto it = by_far_id_.find(id);
  return it == by_far_id_.end() ? nullptr : it->second;
}

void RubyList::SetNodeById(std::int32_t id, Node* node) {
  // Ids up to kIdSlack past the vector's end go into it, padded with nulls. Negative ids, or ids
  // further away, go to the map, so one huge id cannot grow the vector. Placing an id in the
  // vector drops any older map entry for it.
  if (id >= 0 && static_cast<std::size_t>(id) < by_id_.size() + kIdSlack) {
    if (static_cast<std::size_t>(id) == by_id_.size()) {
      by_id_.push_back(node);
    } else {
      if (static_cast<std::size_t>(id) > by_id_.size()) {
        by_id_.resize(static_cast<std::size_t>(id) + 1, nullptr);
      }
      by_id_[static_cast<std::size_t>(id)] = node;
    }
    if (!by_far_id_.empty()) by_far_id_.erase(id);
  } else {
    by_far_id_[id] = node;
  }
}

void RubyList::EraseId(std::int32_t id) {
  if (id >= 0 && static_cast<std::size_t>(id) < by_id_.size() &&
      by_id_[static_cast<std::size_t>(id)]) {
    by_id_[static_cast<std::size_t>(id)] = nullptr;
  } else {
    by_far_id_.erase(id);
  }
}

RubyList::Node* RubyList::NewNode() {
  Node* node;
  // Recycled nodes come first, chained through `right`. Otherwise the next slot of the current
  // chunk is used. After Clear, chunk_ is 0 but chunks_ keeps its memory, so nodes and their
  // strings are reused in order.
  if (recycled_) {
    node = recycled_;
    recycled_ = node->right;
  } else {
    if (chunk_ < chunks_.size() && chunk_used_ == kChunkNodes) {
      ++chunk_;
      chunk_used_ = 0;
    }
    if (chunk_ == chunks_.size()) chunks_.push_back(std::make_unique<Node[]>(kChunkNodes));
    node = &chunks_[chunk_][chunk_used_++];
  }
  node->left = nullptr;
  node->right = nullptr;
  return node;
}

void RubyList::RecycleNode(Node* node) {
  node->left = nullptr;
  node->right = recycled_;
  recycled_ = node;
}

std::uint32_t RubyList::NextPriority() {
  // xorshift64*: cheap, deterministic priorities for the treap.
  random_state_ ^= random_state_ >> 12;
  random_state_ ^= random_state_ << 25;
  random_state_ ^= random_state_ >> 27;
  return static_cast<std::uint32_t>((random_state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Descends from the root to find the leftmost entry whose end lies after p (strict) or at or after
// p (not strict).
RubyList::Node* RubyList::FirstEndingAtOrAfter(std::int32_t p, bool strict) const {
  // Entries do not overlap, so their ends ascend with their starts.
  Node* found = nullptr;
  Node* n = root_;
  while (n) {
    const bool after = strict ? n->entry.end > p : n->entry.end >= p;
    if (after) {
      found = n;
      n = n->left;
    } else {
      n = n->right;
    }
  }
  return found;
}

bool RubyList::GapIsFree(std::int32_t start, std::int32_t end) const {
  // Entries do not overlap, so none ends after the last one.
  if (!last_ || last_->entry.end <= start) return true;
  // The first entry that ends after start is the only one that can overlap from the left;
  // every later one starts at or after its end.
  const Node* n = FirstEndingAtOrAfter(start, /*strict=*/true);
  // Example: with entries over 2 to 4 and 6 to 8, the gap 4 to 6 is free. The first entry ending
  // after 4 is the one at 6, and 6 is not before 6.
  return !n || end <= n->entry.start;
}

bool RubyList::CanAnnotate(std::int32_t start, std::int32_t end) const {
  const std::u16string_view b = base_buffer_;
  if (start >= end || b.empty()) return false;
  // The base in the buffer must span exactly the range and contain no line break or blank.
  if (static_cast<std::size_t>(end - start) != b.size()) return false;
  if (HasLineBreak(b) || HasBlank(b)) return false;
  return GapIsFree(start, end);
}

std::int32_t RubyList::Insert(std::int32_t start, std::int32_t end) {
  const std::u16string_view b = base_buffer_;
  if (start >= end || b.empty() || static_cast<std::size_t>(end - start) != b.size() ||
      HasLineBreak(b)) {
    // A return of 0 means the input was refused; -1 means the range overlaps an entry.
    return 0;
  }
  if (!GapIsFree(start, end)) return -1;

  ++counter_;
  Node* node = NewNode();
  node->entry.id = counter_;
  node->entry.start = start;
  node->entry.end = end;
  node->entry.base.assign(b);
  node->entry.reading.assign(reading_buffer_);
  // The reading buffer is consumed, so a filled reading goes to one entry only; the base buffer
  // stays for the next Insert.
  reading_buffer_.clear();
  Link(node);
  return node->entry.id;
}

void RubyList::Link(Node* node) {
  node->priority = NextPriority();
  // Down from the root to the first node of lower priority, adding the new displacement to the
  // sums on the way (the new node joins each of their subtrees); the new node takes that
  // node's place, with its subtree split around the new start.
  const std::int64_t displacement = node->entry.displacement();
  Node** link = &root_;
  while (*link && (*link)->priority > node->priority) {
    Node* n = *link;
    n->subtree_displacement += displacement;
    link = node->entry.start < n->entry.start ? &n->left : &n->right;
  }
  if (!last_ || node->entry.start > last_->entry.start) {
    // Appended after every entry: the whole subtree goes to the left, its sums unchanged.
    node->left = *link;
    node->right = nullptr;
    last_ = node;
  } else {
    Split(*link, node->entry.start, node->left, node->right);
  }
  Update(node);
  *link = node;
  SetNodeById(node->entry.id, node);
  ++total_;
  if (node->entry.filled()) ++filled_;

  // The recorder sees the entry before the observer does, and the counts go out last.
  if (recorder_) recorder_->EntryInserted(node->entry);
  if (observer_) observer_->OnEntryInserted(node->entry);
  NotifyCounts();
}

// Puts an entry back under its own id without touching the counter. It refuses an empty range, an
// id already in use, a base whose length differs from the range, and a range that overlaps another
// entry.
bool RubyList::Restore(const RubyEntry& entry) {
  if (entry.start >= entry.end || entry.base.size() != static_cast<std::size_t>(entry.end - entry.start) ||
      NodeById(entry.id) != nullptr || !GapIsFree(entry.start, entry.end)) {
    return false;
  }
  Node* node = NewNode();
  node->entry.id = entry.id;
  node->entry.start = entry.start;
  node->entry.end = entry.end;
  node->entry.base = entry.base;
  node->entry.reading = entry.reading;
  Link(node);
  return true;
}

void RubyList::ReplaceReading(RubyEntry& entry, std::u16string_view reading) {
  std::u16string old = std::move(entry.reading);
  // The filled count moves by the old and new emptiness of the reading, so a replacement that
  // keeps a reading filled leaves the count unchanged.
  if (!old.empty()) --filled_;
  entry.reading.assign(reading);
  if (entry.filled()) ++filled_;
  // The path from the root down to the entry is updated, because the entry's displacement is taken
  // from it anew.
  RefreshSubtreeSumsTo(entry.start);
  if (recorder_) recorder_->ReadingChanged(entry, old);
  NotifyCounts();
}

void RubyList::RefreshSubtreeSumsTo(std::int32_t start) {
  std::vector<Node*> path;
  Node* n = root_;
  while (n) {
    path.push_back(n);
    // Starts are unique, so matching the start finds the node; the loop then recomputes bottom-up,
    // so each parent sums children that are already current.
    if (start == n->entry.start) break;
    n = start < n->entry.start ? n->left : n->right;
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) Update(*it);
}

void RubyList::SetReading(RubyEntry& entry) {
  std::u16string reading;
  // Swapping empties the reading buffer, just as Insert does.
  reading.swap(reading_buffer_);
  ReplaceReading(entry, reading);
}

void RubyList::Delete(std::int32_t id) {
  Node* node = NodeById(id);
  if (!node) return;

  // Deleting removes the current entry's highlight, whichever entry is current.
  current_ = nullptr;
  if (observer_) observer_->OnCurrentEntryCleared();

  Node* less = nullptr;
  Node* rest = nullptr;
  Node* same = nullptr;
  Node* greater = nullptr;
  // Cuts the tree into starts below, equal to and above the entry's start. Starts are unique, so
  // `same` is that one node.
  Split(root_, node->entry.start, less, rest);
  Split(rest, node->entry.start + 1, same, greater);
  root_ = Merge(less, greater);
  EraseId(id);
  --total_;
  if (node->entry.filled()) --filled_;
  if (recorder_) recorder_->EntryDeleted(same->entry);
  RecycleNode(same);
  // When the last node goes, the new last is the rightmost node of the merged tree.
  if (same == last_) {
    last_ = root_;
    while (last_ && last_->right) last_ = last_->right;
  }
  NotifyCounts();
}

void RubyList::Clear() {
  // The recorder gets ListClearing while the entries still exist, and ListCleared once the counter
  // is back at -1.
  if (recorder_) recorder_->ListClearing(*this);
  // Every node goes back to the chunks at once; their strings are reused as they are refilled.
  root_ = nullptr;
  last_ = nullptr;
  chunk_ = 0;
  chunk_used_ = 0;
  recycled_ = nullptr;
  by_id_.clear();
  by_far_id_.clear();
  counter_ = -1;
  filled_ = total_ = 0;
  current_ = nullptr;
  if (recorder_) recorder_->ListCleared();
  NotifyCounts();
}

void RubyList::NotifyCounts() {
  if (observer_) observer_->OnCountsChanged(filled_, total_);
}

RubyEntry* RubyList::FindById(std::int32_t id) const {
  Node* node = NodeById(id);
  return node ? &node->entry : nullptr;
}

RubyEntry* RubyList::FindCovering(std::int32_t p) const {
  // An entry covers its end position but does not contain it. Example: for an entry over 3 to 5,
  // FindCovering(5) finds it and FindContaining(5) does not.
  Node* n = FirstEndingAtOrAfter(p, /*strict=*/false);
  return n && n->entry.start <= p ? &n->entry : nullptr;
}

RubyEntry* RubyList::FindContaining(std::int32_t p) const {
  Node* n = FirstEndingAtOrAfter(p, /*strict=*/true);
  return n && n->entry.start <= p ? &n->entry : nullptr;
}

std::int64_t RubyList::DisplacementBefore(std::int32_t p) const {
  // Going right adds the left subtree and the node itself, since all of them start before p.
  std::int64_t sum = 0;
  const Node* n = root_;
  while (n) {
    if (n->entry.start < p) {
      sum += SumOf(n->left) + n->entry.displacement();
      n = n->right;
    } else {
      n = n->left;
    }
  }
  return sum;
}

bool RubyList::VerifyRange(const RubyEntry& entry, VerifySpan& span) const {
  const Node* node = NodeById(entry.id);
  // Only the stored entry for that id passes, not a copy of it. The span starts at the verify
  // offset of entry.start and is as long as the reading.
  if (!node || &node->entry != &entry) return false;
  span.start = static_cast<std::int32_t>(entry.start + DisplacementBefore(entry.start));
  span.end = span.start + static_cast<std::int32_t>(entry.reading.size());
  return true;
}

RubyEntry* RubyList::FindAtVerifyOffset(std::int32_t q) const {
  // Verify ranges ascend with the list order and never overlap but at their ends, so the
  // first entry whose verify range ends at or after q is the only candidate.
  Node* found = nullptr;
  std::int64_t found_start = 0;
  std::int64_t before = 0;  // displacement of everything left of the current subtree
  Node* n = root_;
  while (n) {
    // `before` plus the left subtree's sum is the displacement of every entry preceding this one,
    // which gives its verify start.
    const std::int64_t vstart = n->entry.start + before + SumOf(n->left);
    const std::int64_t vend = vstart + static_cast<std::int64_t>(n->entry.reading.size());
    if (vend >= q) {
      found = n;
      found_start = vstart;
      n = n->left;
    } else {
      before += SumOf(n->left) + n->entry.displacement();
      n = n->right;
    }
  }
  // The leftmost entry ending at or after q still has to start at or before q to hold it.
  return found && found_start <= q ? &found->entry : nullptr;
}

std::int32_t RubyList::ToVerifyOffset(std::int32_t p) const {
  return static_cast<std::int32_t>(p + DisplacementBefore(p));
}

std::vector<const RubyEntry*> RubyList::Entries() const {
  std::vector<const RubyEntry*> out;
  out.reserve(static_cast<std::size_t>(total_));
  ForEach([&out](const RubyEntry& e) { out.push_back(&e); });
  return out;
}

}  // namespace orvi
