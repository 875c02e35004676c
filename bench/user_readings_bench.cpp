// A translator's session replayed: the lines of a reading set (text TAB gold reading) are taken
// in order, each notated in Auto mode, and every annotated run whose reading differs from the
// gold line's is corrected by hand (counted). Run twice: once with the dictionary alone, once
// with a user reading list that learns each correction, as Orvi learns a reading set by hand.
// Prints the corrections each way.
//
// Which part of the gold line belongs to which run: the line's text is a sequence of runs (their
// readings, or none when the notation left the kanji bare) and of kana that stand for themselves;
// the gold reading is aligned to it at the least cost, a kana of the text that the gold line
// does not have (or has another) costing 1 and a run whose share of the gold line is not its
// reading costing 1 (that run needs a correction). Digits and Latin letters may stand for any
// kana at no cost (3人 reads さんにん). Both sides keep only kana (katakana as hiragana) and ー.
//
// USER_READINGS_BENCH_SHOW=1 lists every correction on standard error (base: reading -> gold).
// Usage: user_readings_bench [SET.tsv]   (default: readings-dev.tsv in EVAL_DIR, by default
// shared/eval beside the checkout; without it the bench says so and does nothing)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/kanji.h"
#include "common/utf_codecs.h"
#include "editor/core/notation.h"
#include "editor/core/reading_table.h"
#include "editor/core/ruby_list.h"
#include "editor/core/user_readings.h"

using namespace orvi;
namespace fs = std::filesystem;

namespace {

bool IsKanaKept(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x30FC; }

char16_t ToHiragana(char16_t c) { return c >= 0x30A1 && c <= 0x30F6 ? c - 0x60 : c; }

std::u16string Normalise(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s) {
    c = ToHiragana(c);
    if (IsKanaKept(c)) out += c;
  }
  return out;
}

bool IsFree(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
         (c >= 0xFF41 && c <= 0xFF5A);
}

// One piece of a notated line, as aligned against the gold reading.
struct Token {
  enum Kind { Kana, Run, Free } kind;
  char16_t kana = 0;        // Kana
  std::u16string base;      // Run
  std::u16string reading;   // Run: normalised; empty for a bare kanji run
  std::u16string gold;      // Run: its share of the gold line, after alignment
};

// The line as tokens: every annotation a run, every stretch of kanji left bare a run without a
// reading, kana as themselves, digits and Latin letters free, anything else nothing.
std::vector<Token> Tokens(std::u16string_view text, const RubyList& list) {
  std::vector<Token> out;
  std::vector<const RubyEntry*> entries = list.Entries();
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (next < entries.size() && static_cast<std::size_t>(entries[next]->start) == i) {
      const RubyEntry* e = entries[next++];
      out.push_back({Token::Run, 0, e->base, Normalise(e->reading), {}});
      i = static_cast<std::size_t>(e->end);
      continue;
    }
    const char16_t c = text[i];
    if (common::IsKanji(c)) {
      std::size_t j = i;
      while (j < text.size() && common::IsKanji(text[j]) &&
             !(next < entries.size() && static_cast<std::size_t>(entries[next]->start) == j)) {
        ++j;
      }
      out.push_back({Token::Run, 0, std::u16string(text.substr(i, j - i)), {}, {}});
      i = j;
      continue;
    }
    const char16_t h = ToHiragana(c);
    if (IsKanaKept(h)) {
      out.push_back({Token::Kana, h, {}, {}, {}});
    } else if (IsFree(c)) {
      if (out.empty() || out.back().kind != Token::Free) out.push_back({Token::Free, 0, {}, {}, {}});
    }
    ++i;
  }
  return out;
}

// Aligns the gold reading to the tokens at the least cost and gives every run its share.
void Align(std::vector<Token>& tokens, std::u16string_view gold) {
  const std::size_t T = tokens.size();
  const std::size_t G = gold.size();
  constexpr int kInf = std::numeric_limits<int>::max() / 2;
  std::vector<std::vector<int>> cost(T + 1, std::vector<int>(G + 1, kInf));
  std::vector<std::vector<int>> from(T + 1, std::vector<int>(G + 1, -1));  // previous j
  std::vector<std::vector<char>> move(T + 1, std::vector<char>(G + 1, 0));
  cost[0][0] = 0;
  for (std::size_t k = 0; k <= T; ++k) {
    for (std::size_t j = 0; j <= G; ++j) {
      const int c = cost[k][j];
      if (c >= kInf) continue;
      // A gold kana no token has.
      if (j < G && c + 1 < cost[k][j + 1]) {
        cost[k][j + 1] = c + 1;
        from[k][j + 1] = static_cast<int>(j);
        move[k][j + 1] = 'i';
      }
      if (k == T) continue;
      const Token& t = tokens[k];
      if (t.kind == Token::Kana) {
        if (c + 1 < cost[k + 1][j]) {
          cost[k + 1][j] = c + 1;
          from[k + 1][j] = static_cast<int>(j);
          move[k + 1][j] = 'd';
        }
        if (j < G) {
          const int m = c + (gold[j] == t.kana ? 0 : 1);
          if (m < cost[k + 1][j + 1]) {
            cost[k + 1][j + 1] = m;
            from[k + 1][j + 1] = static_cast<int>(j);
            move[k + 1][j + 1] = 't';
          }
        }
      } else {
        for (std::size_t e = j; e <= G; ++e) {
          const int m = t.kind == Token::Free
                            ? c
                            : c + (gold.substr(j, e - j) == t.reading ? 0 : 1);
          if (m < cost[k + 1][e]) {
            cost[k + 1][e] = m;
            from[k + 1][e] = static_cast<int>(j);
            move[k + 1][e] = 't';
          }
        }
      }
    }
  }
  // Back from the end, giving each run its share.
  std::size_t k = T;
  std::size_t j = G;
  while (k > 0 || j > 0) {
    const char m = move[k][j];
    const std::size_t pj = static_cast<std::size_t>(from[k][j]);
    if (m == 'i') {
      j = pj;
      continue;
    }
    if (tokens[k - 1].kind == Token::Run) tokens[k - 1].gold.assign(gold.substr(pj, j - pj));
    --k;
    j = pj;
  }
}

struct Tally {
  long runs = 0;
  long corrections = 0;
};

// Notates every line in order, counts the corrections, and learns them when `learn`.
Tally Replay(const ReadingDictionary& dictionary,
             const std::vector<std::pair<std::u16string, std::u16string>>& set, bool learn) {
  Tally tally;
  UserReadings user;
  SilentNotationView view;
  for (const auto& [text, gold] : set) {
    RubyList list;
    NotationRequest request;
    request.user_readings = learn ? &user : nullptr;
    Notate(dictionary, text, list, request, view);
    std::vector<Token> tokens = Tokens(text, list);
    Align(tokens, Normalise(gold));
    for (const Token& t : tokens) {
      if (t.kind != Token::Run) continue;
      ++tally.runs;
      if (t.gold == t.reading) continue;
      ++tally.corrections;
      if (std::getenv("USER_READINGS_BENCH_SHOW")) {
        std::string b, r, g;
        std::size_t lone = 0;
        common::detail::EncodeUtf8(t.base, b, lone);
        common::detail::EncodeUtf8(t.reading, r, lone);
        common::detail::EncodeUtf8(t.gold, g, lone);
        std::fprintf(stderr, "%s %s: %s -> %s\n", learn ? "list" : "dict", b.c_str(), r.c_str(),
                     g.c_str());
      }
      // The user sets the run's reading by hand, and the list learns it.
      if (learn && !t.gold.empty()) user.Record(t.base, t.gold, "2026-01-01");
    }
  }
  return tally;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path path;
  if (argc > 1) {
    path = argv[1];
  } else {
    const char* eval_dir = std::getenv("EVAL_DIR");
    path = (eval_dir && *eval_dir ? fs::path(eval_dir)
                                  : fs::path(OQ_SOURCE_DIR) / ".." / "shared" / "eval") /
           "readings-dev.tsv";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::printf("user readings: no reading set at %s; skipped\n", path.string().c_str());
    return 0;
  }
  std::vector<std::pair<std::u16string, std::u16string>> set;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::u16string text;
    std::u16string gold;
    if (!common::detail::DecodeUtf8(line.substr(0, tab), text) ||
        !common::detail::DecodeUtf8(line.substr(tab + 1), gold)) {
      continue;
    }
    set.emplace_back(std::move(text), std::move(gold));
  }
  ReadingDictionary dictionary;
  TableStatus status = LoadReadingTables(dictionary);
  if (status) status = dictionary.EnsureLattice();
  if (!status) {
    std::fprintf(stderr, "user readings: cannot load the dictionary: %s\n", status.message.c_str());
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const Tally alone = Replay(dictionary, set, false);
  const auto t1 = std::chrono::steady_clock::now();
  const Tally learning = Replay(dictionary, set, true);
  const auto t2 = std::chrono::steady_clock::now();
  const auto ms = [](auto a, auto b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  std::printf("user readings: %zu lines of %s, notated in order (Auto), wrong runs corrected\n",
              set.size(), path.filename().string().c_str());
  std::printf("  dictionary alone:   %ld corrections of %ld runs  (%.0f ms)\n", alone.corrections,
              alone.runs, ms(t0, t1));
  std::printf("  with the user list: %ld corrections of %ld runs  (%.0f ms)\n",
              learning.corrections, learning.runs, ms(t1, t2));
  if (alone.corrections > 0) {
    std::printf("  corrections saved:  %ld (%.1f%%)\n", alone.corrections - learning.corrections,
                100.0 * static_cast<double>(alone.corrections - learning.corrections) /
                    static_cast<double>(alone.corrections));
  }
  return 0;
}
