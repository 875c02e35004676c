/*
 * Checks which DocumentObserver events Document sends for Annotate, SetReading, DeleteEntry, undo
 * and redo, ReplaceEntries and ClearEntries, and in what order. Recorder logs each event as one
 * line with the entry's id, range and reading, so each test compares a list of strings. Bulk
 * changes must arrive as one replay, not entry by entry. An observer may remove itself during a
 * call. WriteFile clears the modified flag only on success.
 */
#include "editor/core/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvi::Document;
using orvi::DocumentObserver;
using orvi::ReadingSource;
using orvi::RubyChange;
using orvi::RubyEntry;

namespace {

// Writes down every event as one line, with what the list says at that moment.
class Recorder : public DocumentObserver {
 public:
  // Registers on construction and unregisters on destruction. It is declared after the Document it
  // watches, so it is destroyed first.
  explicit Recorder(Document& document) : document_(document) { document_.AddObserver(this); }
  ~Recorder() override { document_.RemoveObserver(this); }

  std::vector<std::string> events;

  void EntryAdded(const RubyEntry& e) override { Note("added", e); }
  void EntryAnnotated(const RubyEntry& e) override { Note("annotated", e); }
  void ReadingChanged(const RubyEntry& e, const std::u16string& old) override {
    Note("changed from " + Ascii(old), e);
  }
  void EntryDeleting(const RubyEntry& e) override {
    // The entry must still be in the list, so that a view can find where it stands.
    Note(document_.list().FindById(e.id) == &e ? "deleting (still in the list)" : "deleting (gone)",
         e);
  }
  void Cleared() override { events.push_back("cleared"); }
  void ChangesReplayed(const std::vector<RubyChange>& made) override {
    events.push_back("replayed " + std::to_string(made.size()));
  }
  void ReadingSetByHand(const RubyEntry& e, ReadingSource source) override {
    // Indexed by the integer value of ReadingSource, so the names must follow the enum's order.
    static const char* const kNames[] = {"Pronunce", "RubyTable", "BatchFill", "Find"};
    Note(std::string("by hand from ") + kNames[static_cast<int>(source)], e);
  }

 private:
  // Narrows each UTF-16 unit to one char; enough for the ASCII readings these tests use.
  static std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  // Writes "what #id [start,end) reading", for example "added #0 [0,2) ab".
  void Note(const std::string& what, const RubyEntry& e) {
    events.push_back(what + " #" + std::to_string(e.id) + " [" + std::to_string(e.start) + "," +
                     std::to_string(e.end) + ") " + Ascii(e.reading));
  }
  Document& document_;
};

TEST(Document, AnnotateTellsTheViewsAndReportsReadingsGivenByHand) {
  Document doc;
  Recorder seen(doc);
  // The first entry has identifier 0, which the list also answers for a refusal.
  EXPECT_TRUE(doc.Annotate(0, 2, u"AB", u"ab", ReadingSource::Find));
  EXPECT_TRUE(doc.Annotate(3, 4, u"C", u"", ReadingSource::Pronunce));  // no reading: not by hand
  EXPECT_TRUE(doc.Annotate(5, 6, u"D", u"d", std::nullopt));
  EXPECT_FALSE(doc.Annotate(1, 3, u"BX", u"bx", ReadingSource::Pronunce));  // overlaps [0,2)
  EXPECT_FALSE(doc.Annotate(7, 9, u"E", u"e", ReadingSource::Pronunce));   // base of the wrong length
  // Each accepted Annotate sends added, then annotated. "by hand" follows only when the reading is
  // non-empty and a source is given, so only #0 gets it: #1 has no reading and #2 no source.
  // Refused calls send nothing.
  EXPECT_EQ(seen.events, (std::vector<std::string>{
                             "added #0 [0,2) ab", "annotated #0 [0,2) ab",
                             "by hand from Find #0 [0,2) ab",
                             "added #1 [3,4) ", "annotated #1 [3,4) ",
                             "added #2 [5,6) d", "annotated #2 [5,6) d"}));
  EXPECT_TRUE(doc.annotations_unexported());
  EXPECT_TRUE(doc.ReadingsAtStake());
}

TEST(Document, SetReadingIsTheOnePlaceAReadingChanges) {
  Document doc;
  ASSERT_TRUE(doc.Annotate(0, 2, u"AB", u"", std::nullopt));
  // The Recorder joins after the Annotate, so only the SetReading events are logged.
  Recorder seen(doc);
  RubyEntry& entry = *doc.list().FindById(0);
  doc.SetReading(entry, u"ab", ReadingSource::RubyTable);
  doc.SetReading(entry, u"", ReadingSource::BatchFill);  // emptied: nothing given by hand
  // A reading longer than the list holds leaves the entry unfilled, and the views hear so.
  doc.SetReading(entry, std::u16string(orvi::RubyList::kReadingCapacity + 1, u'x'),
                 ReadingSource::Pronunce);
  // The doubled space is the empty old reading. The last event's old reading is empty because the
  // call before emptied it.
  EXPECT_EQ(seen.events, (std::vector<std::string>{"changed from  #0 [0,2) ab",
                                                   "by hand from RubyTable #0 [0,2) ab",
                                                   "changed from ab #0 [0,2) ",
                                                   "changed from  #0 [0,2) "}));
  EXPECT_EQ(doc.list().filled_count(), 0);
}

TEST(Document, DeletingTellsBeforeTheEntryGoes) {
  Document doc;
  ASSERT_TRUE(doc.Annotate(0, 2, u"AB", u"ab", std::nullopt));
  Recorder seen(doc);
  doc.DeleteEntry(7);  // no such entry: nothing happens
  doc.DeleteEntry(0);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"deleting (still in the list) #0 [0,2) ab"}));
  EXPECT_TRUE(doc.list().empty());
}

TEST(Document, UndoAndRefillsAreToldOnceNotEntryByEntry) {
  Document doc;
  {
    Document::Step step(doc.history());
    ASSERT_TRUE(doc.Annotate(0, 1, u"A", u"a", std::nullopt));
    ASSERT_TRUE(doc.Annotate(2, 3, u"B", u"b", std::nullopt));
  }
  // Joins after the step, so the two adds themselves are not logged.
  Recorder seen(doc);
  std::optional<std::u16string> text;
  EXPECT_EQ(doc.Undo(&text).size(), 2u);  // the step took both
  EXPECT_FALSE(text);
  EXPECT_EQ(doc.Redo(&text).size(), 2u);
  EXPECT_TRUE(doc.Undo(nullptr).size() == 2u && doc.Undo(nullptr).empty());  // nothing more
  // ReplaceEntries hands the list to the callback and returns its result. FillBase and FillReading
  // set the base and reading that the next Insert uses, so one entry is filled.
  const int filled = doc.ReplaceEntries([](orvi::RubyList& list) {
    list.FillBase(u"C");
    list.FillReading(u"c");
    list.Insert(4, 5);
    return list.filled_count();
  });
  EXPECT_EQ(filled, 1);
  doc.ClearEntries();
  // Undo, redo and undo each send one replay of 2. The Undo with nothing left sends nothing.
  // ReplaceEntries and ClearEntries together add a single "cleared".
  EXPECT_EQ(seen.events,
            (std::vector<std::string>{"replayed 2", "replayed 2", "replayed 2", "cleared"}));
}

TEST(Document, AnObserverMayLeaveWhileItIsTold) {
  Document doc;
  struct Leaver : DocumentObserver {
    Document* doc = nullptr;
    int told = 0;
    void EntryAdded(const RubyEntry&) override {
      ++told;
      doc->RemoveObserver(this);
    }
  } leaver;
  leaver.doc = &doc;
  doc.AddObserver(&leaver);
  // Registered after the leaver, so it shows that observers after one that removes itself are
  // still told.
  Recorder after(doc);
  ASSERT_TRUE(doc.Annotate(0, 1, u"A", u"", std::nullopt));
  ASSERT_TRUE(doc.Annotate(1, 2, u"B", u"", std::nullopt));
  EXPECT_EQ(leaver.told, 1);
  EXPECT_EQ(after.events.size(), 4u);  // added and annotated, twice
}

TEST(Document, WritingClearsTheModifiedFlagOnlyWhenItSucceeds) {
  Document doc;
  doc.set_modified(true);
  // The folder does not exist, so the write fails and the flag must stay set.
  EXPECT_FALSE(doc.WriteFile("/nonexistent-folder/x/song.txt", "text").ok());
  EXPECT_TRUE(doc.modified());
  const std::string path = ::testing::TempDir() + "document_test_song.txt";
  EXPECT_TRUE(doc.WriteFile(path, "text").ok());
  EXPECT_FALSE(doc.modified());
  std::string back;
  EXPECT_TRUE(doc.ReadFile(path, back).ok());
  EXPECT_EQ(back, "text");
  // Removes the temporary file so later runs start without it.
  std::remove(path.c_str());
}

}  // namespace
