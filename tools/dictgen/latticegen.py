#!/usr/bin/env python3
"""Builds the word lattice tables of Auto notation from the MeCab IPA dictionary.

    latticegen.py --ipadic DIR --out DIR [--unidic LEX.csv]
                  [--counts FILE.xz --sentences FILE.xz --holdout N [--edict EDICT]]
                  [--packer PROGRAM]

Writes into --out:
  lattice_words.txt    UTF-16LE text: a header line "lattice UNKNOWN WORDS", then UNKNOWN
                       lines for the character classes ("!CLASS<TAB><TAB>left<TAB>right<TAB>cost"),
                       then WORDS lines "surface<TAB>readings<TAB>left<TAB>right<TAB>cost"
                       sorted by surface (UTF-16 code units), then readings, ids and cost
  lattice_matrix.bin   the connection costs: two uint16 (right ids, left ids), then one int16
                       per pair, row by row over the right id of the word before (little endian)
  *.lzma               the same as LZMA-alone streams (made by PROGRAM)

A word's readings are the readings of its kanji runs (kanji, 々, 〆, ヶ, ヵ), in hiragana,
joined by "|"; the kana of the surface is aligned against the word's reading and left out, so
that okurigana is never part of a kanji run's reading (取り扱い: と|あつか). A word without kanji has
no readings; a word whose kana does not align has the reading "?" (it still cuts the text,
but gives no reading). Entries that differ only in their features are merged, keeping the
lowest cost.

With --unidic, the words of the UniDic lexicon that the IPA dictionary lacks join it: nouns
written in kanji alone, and nouns, pronouns, adverbs, adnominals and conjunctions written with
kanji and kana, with the IPA context id of their part of speech, and the inflected
forms of verbs and adjectives written with kanji and kana with the IPA ids that the forms both
lexicons hold most often have for the same UniDic inflection (蠢く, 冠り). Their own word cost
is kept (at least UNIDIC_MIN_COST).

With --counts, the ruby counts of published literature (base, reading, count, works) adjust
the cost of words that are a bare kanji run: each reading of a base gets
LITERATURE_WEIGHT * -log(smoothed share of that reading) added, so that of two words that
write the same kanji the one literature reads more often wins; a reading the counts give a
base often (at least MIN_NEW_COUNT times and MIN_NEW_SHARE of the base) that the lexicon
lacks becomes a word of its own, as a common noun. --sentences with --holdout N subtracts
the rubies of the first N sentences of that file from the counts first, so that those
sentences can measure what the counts did not see. With --edict as well, the kanji runs the
other sentences print without ruby count for the run's ordinary reading (the one reading EDICT
marks as common): a common word's printed rubies are mostly its unusual readings, and the
occurrences that go without one pull its share back toward the ordinary reading. Where a run
goes without ruby far more often than with one (ORDINARY_BARE_RATIO times, scaled to the
counts' size), its ordinary reading becomes the cheapest of the words that write the run with
the same context ids, prefixes and suffixes excepted: the lexicon's cost gap between two
readings can be more than the counts' share moves, and these words cut the text alike, so only
the reading changes. Last, a place name of two kanji or more followed by 国 becomes a word of
its own read with の: the old province of that name (備前国: びぜんのくに).

Standard library only; the output depends only on the input files.
"""
import argparse
import glob
import lzma
import math
import os
import re
import struct

from table_pack import pack, run_tool

NOUN_ID = 1285          # the lexicon's common-noun context id
LITERATURE_WEIGHT = 400  # cost units per nat of the reading's share in literature
SMOOTHING = 1.0          # added to every reading's count
MIN_COUNT = 3            # a base read fewer times in all adds nothing
MIN_NEW_COUNT = 5
MIN_NEW_SHARE = 0.2
NEW_WORD_PENALTY = 1500  # a reading only literature gives starts this much dearer
UNANNOTATED_WEIGHT = 0.5  # of a kanji run's occurrences without ruby, the share read the ordinary way
ORDINARY_MIN_BARE = 20    # a run printed without ruby at least this often...
ORDINARY_BARE_RATIO = 10  # ...and this many times as often as with one is read the ordinary way


def is_kanji(c):
    o = ord(c)
    return (0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF
            or c in "々〆ヶヵ")


def to_hiragana(s):
    return "".join(chr(ord(c) - 0x60) if 0x30A1 <= ord(c) <= 0x30F6 else c for c in s)


KANJI_CLASS = "\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff々〆ヶヵ"
PARTS_RE = re.compile("[%s]+|[^%s]+" % (KANJI_CLASS, KANJI_CLASS))


def align(surface, reading):
    """The readings of the surface's kanji runs, or None when its kana does not match."""
    parts = PARTS_RE.findall(surface)
    if not any(is_kanji(p[0]) for p in parts):
        return ""
    pattern = "".join("(.+?)" if is_kanji(p[0]) else re.escape(to_hiragana(p)) for p in parts)
    m = re.fullmatch(pattern, reading)
    if not m:
        return None
    return "|".join(m.groups())


def read_ipadic(directory):
    words = {}
    for path in sorted(glob.glob(os.path.join(directory, "*.csv"))):
        with open(path, encoding="euc-jp") as f:
            for line in f:
                cols = line.rstrip("\n").split(",")
                if len(cols) < 13:
                    continue
                surface, left, right, cost = cols[0], int(cols[1]), int(cols[2]), int(cols[3])
                if not surface or "\t" in surface or surface.startswith("!"):
                    continue
                reading = to_hiragana(cols[11]) if cols[11] != "*" else ""
                aligned = align(surface, reading)
                if aligned is None:
                    aligned = "?"
                key = (surface, aligned, left, right)
                if key not in words or cost < words[key]:
                    words[key] = cost
    return words


def read_unknown(directory):
    out = []
    with open(os.path.join(directory, "unk.def"), encoding="euc-jp") as f:
        for line in f:
            cols = line.rstrip("\n").split(",")
            if len(cols) >= 4:
                out.append((cols[0], int(cols[1]), int(cols[2]), int(cols[3])))
    return out


def read_matrix(directory):
    with open(os.path.join(directory, "matrix.def")) as f:
        rows, cols = (int(x) for x in f.readline().split())
        costs = [0] * (rows * cols)
        for line in f:
            r, l, c = line.split()
            costs[int(r) * cols + int(l)] = int(c)
    return rows, cols, costs


# Context ids of the IPA dictionary that words of the UniDic lexicon take, by part of speech.
UNIDIC_IDS = [
    (("名詞", "普通名詞", "サ変可能"), 1283),
    (("名詞", "普通名詞", "サ変形状詞可能"), 1283),
    (("名詞", "普通名詞", "形状詞可能"), 1287),
    (("名詞", "普通名詞"), 1285),
    (("名詞", "固有名詞", "人名", "姓"), 1290),
    (("名詞", "固有名詞", "人名", "名"), 1291),
    (("名詞", "固有名詞", "人名"), 1289),
    (("名詞", "固有名詞", "地名", "国"), 1294),
    (("名詞", "固有名詞", "地名"), 1293),
    (("名詞", "固有名詞"), 1288),
    (("形状詞", "一般"), 1287),
]
# Words written with kanji and kana take these too (此れ, 兎に角, あお空): pronouns, adverbs,
# adnominals, conjunctions and the nouns above.
UNIDIC_MIXED_IDS = [
    (("代名詞",), 1306),
    (("副詞",), 1281),
    (("連体詞",), 1315),
    (("接続詞",), 555),
]
PLACE_ID = 1293         # the lexicon's context id of place names (名詞 固有名詞 地域 一般)
PROVINCE_PENALTY = 2000  # a place name + 国 as one word costs this much more than the name
UNIDIC_OFFSET = 0       # added to a UniDic word's own cost
UNIDIC_MIN_COST = 2000


def read_unidic(path, words):
    """Adds the UniDic words whose surface the IPA dictionary lacks: nouns and adjectival nouns
    written in kanji alone, nouns, pronouns, adverbs, adnominals and conjunctions written with
    kanji and kana, with the IPA context id of their part of speech, and inflected verbs and
    adjectives written with kanji and kana (see below)."""
    import csv
    known = {key[0] for key in words}
    ipa_ids = {}
    for (surface, aligned, left, right) in words:
        ipa_ids.setdefault((surface, aligned), set()).add((left, right))
    added = {}
    # Inflected words (verbs, adjectives) written with kanji and kana take the IPA ids that the
    # words both lexicons hold most often have for the same UniDic inflection.
    inflection_votes = {}
    inflected = []
    with open(path, encoding="utf-8", newline="") as f:
        for row in csv.reader(f):
            if len(row) < 25:
                continue
            surface = row[0]
            if (row[4] in ("動詞", "形容詞") and row[8] != "*" and any(is_kanji(c) for c in surface)
                    and not all(is_kanji(c) for c in surface) and row[24] not in ("", "*")):
                reading = to_hiragana(row[24])
                aligned = align(surface, reading)
                if aligned is None:
                    continue
                kind = (row[4], row[8], row[9])
                if surface in known:
                    for ids in ipa_ids.get((surface, aligned), ()):
                        votes = inflection_votes.setdefault(kind, {})
                        votes[ids] = votes.get(ids, 0) + 1
                else:
                    inflected.append((surface, aligned, kind, int(row[3])))
                continue
            if not any(is_kanji(c) for c in surface) or len(surface) > 12:
                continue
            if surface in known:
                continue
            pos = tuple(row[4:8])
            ident = None
            mixed = not all(is_kanji(c) for c in surface)
            for prefix, i in (UNIDIC_MIXED_IDS if mixed else []) + UNIDIC_IDS:
                if pos[:len(prefix)] == prefix:
                    ident = i
                    break
            if ident is None or row[24] in ("", "*"):
                continue
            reading = to_hiragana(row[24])
            if mixed:
                # Written with kanji and kana: the kana is aligned out of the reading.
                reading = align(surface, reading)
                if not reading:
                    continue
            cost = max(UNIDIC_MIN_COST, int(row[3])) + UNIDIC_OFFSET
            key = (surface, reading, ident, ident)
            if key not in added or cost < added[key]:
                added[key] = cost
    for surface, aligned, kind, cost in inflected:
        votes = inflection_votes.get(kind)
        if not votes:
            continue
        left, right = max(votes.items(), key=lambda kv: (kv[1], kv[0]))[0]
        key = (surface, aligned, left, right)
        cost = max(UNIDIC_MIN_COST, cost) + UNIDIC_OFFSET
        if key not in added or cost < added[key]:
            added[key] = cost
    words.update(added)
    return len(added)


def add_provinces(words):
    """A place name of two kanji or more written with 国 after it is the old province of that
    name and reads のくに there (備前国: びぜんのくに); as the suffix 国 reads こく, the place and
    国 together become a place name of their own, read with the place's cheapest reading once
    literature's shares are in its costs. A surface the lexicon already holds (中国, 四国, or a
    reading literature added) is left as it is."""
    known = {key[0] for key in words}
    cheapest = {}
    for (surface, aligned, left, right), cost in words.items():
        if (left == right == PLACE_ID and len(surface) >= 2 and all(is_kanji(c) for c in surface)
                and aligned not in ("", "?") and "|" not in aligned):
            best = cheapest.get(surface)
            if best is None or (cost, aligned) < best:
                cheapest[surface] = (cost, aligned)
    added = 0
    for surface, (cost, aligned) in sorted(cheapest.items()):
        if surface + "国" in known:
            continue
        words[(surface + "国", aligned + "のくに", PLACE_ID, PLACE_ID)] = cost + PROVINCE_PENALTY
        added += 1
    return added


RUBY_RE = re.compile(r"｜([^｜《》]+)《([^《》]*)》")


def read_counts(path, sentences, holdout):
    counts = {}
    with lzma.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            base, reading, count, _works = line.rstrip("\n").split("\t")
            counts.setdefault(base, {})[reading] = int(count)
    if sentences and holdout:
        seen = 0
        with lzma.open(sentences, "rt", encoding="utf-8") as f:
            for line in f:
                if line.startswith("#"):
                    continue
                seen += 1
                if seen > holdout:
                    break
                for base, reading in RUBY_RE.findall(line.split("\t")[0]):
                    per = counts.get(base)
                    if per and reading in per:
                        per[reading] -= 1
    return counts


def read_edict_common(path):
    """The readings EDICT marks as common (P) per kanji surface: {surface: set(hiragana)}."""
    common = {}
    with open(path, encoding="euc-jp", errors="replace") as f:
        for line in f:
            m = re.match(r"([^ ]+) \[([^\]]+)\] /", line)
            if m and "/(P)/" in line:
                common.setdefault(m.group(1), set()).add(m.group(2))
    return common


def read_unannotated(sentences, holdout):
    """How often each kanji run stands without ruby in the sentences after the first
    `holdout` ({run: occurrences}), and how many rubies those sentences hold."""
    plain_runs = {}
    rubies = 0
    run_re = re.compile("[%s〇]+" % KANJI_CLASS)
    seen = 0
    with lzma.open(sentences, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            seen += 1
            if seen <= holdout:
                continue
            text = line.split("\t")[0]
            rubies += len(RUBY_RE.findall(text))
            # An annotated span is cut out, so that the kanji beside it do not join its run.
            for run in run_re.findall(RUBY_RE.sub("\u3000", text)):
                plain_runs[run] = plain_runs.get(run, 0) + 1
    return plain_runs, rubies


def add_unannotated(counts, plain_runs, rubies, common, words):
    """A word printed without ruby is read the ordinary way: the occurrences of a kanji run
    without ruby, scaled to the counts' size and weighted by UNANNOTATED_WEIGHT, count for its
    ordinary reading, the one reading EDICT marks as common, when the lattice has that reading
    for the run. Printed rubies are mostly a common word's unusual readings; this pulls its
    share back toward the reading readers take without help."""
    total = sum(max(c, 0) for per in counts.values() for c in per.values())
    scale = total / rubies if rubies else 0.0
    readings_of = {}
    for key in words:
        readings_of.setdefault(key[0], set()).add(key[1])
    pulled = 0
    for run, n in plain_runs.items():
        ordinary = common.get(run)
        if not ordinary or len(ordinary) != 1:
            continue
        reading = next(iter(ordinary))
        if reading not in readings_of.get(run, ()):
            continue
        per = counts.setdefault(run, {})
        per[reading] = per.get(reading, 0) + int(round(UNANNOTATED_WEIGHT * scale * n))
        pulled += 1
    return pulled


def read_affix_ids(directory):
    """The context ids of prefixes and suffixes (接頭詞, 名詞 接尾), from left-id.def."""
    ids = set()
    with open(os.path.join(directory, "left-id.def"), encoding="euc-jp") as f:
        for line in f:
            ident, _, feature = line.rstrip("\n").partition(" ")
            pos = feature.split(",")
            if pos[0] == "接頭詞" or (len(pos) > 1 and pos[1] == "接尾"):
                ids.add(int(ident))
    return ids


def prefer_ordinary(words, annotated, plain_runs, rubies, common, affix_ids):
    """Of the words that write the same kanji run with the same context ids, and so cut and join
    the text alike, the one with the run's ordinary reading (the one EDICT marks as common) costs
    the least, when the run goes without ruby far more often than with one: literature prints a
    common word's ruby mostly for its unusual readings, so those readings' share of the rubies
    says little about how the word is read, and the cost gap between the readings in the lexicon
    may be more than the counts can move. Only the reading changes; the path does not.
    Prefixes and suffixes (`affix_ids`) are left alone: a run standing alone says nothing of
    how it reads bound to another word (者 alone もの, after a noun しゃ). The
    sentences are a sample of the works the counts come from: the runs without ruby are scaled
    to the counts' size, as in add_unannotated."""
    total = sum(max(c, 0) for per in annotated.values() for c in per.values())
    scale = total / rubies if rubies else 0.0
    groups = {}
    for key in words:
        groups.setdefault((key[0], key[2], key[3]), []).append(key)
    changed = 0
    for (surface, left, right), keys in sorted(groups.items()):
        if len(keys) < 2 or left in affix_ids or right in affix_ids:
            continue
        ordinary = common.get(surface)
        if not ordinary or len(ordinary) != 1:
            continue
        reading = next(iter(ordinary))
        bare = plain_runs.get(surface, 0) * scale
        ruby = sum(max(c, 0) for c in annotated.get(surface, {}).values())
        if plain_runs.get(surface, 0) < ORDINARY_MIN_BARE or bare < ORDINARY_BARE_RATIO * ruby:
            continue
        target = [k for k in keys if k[1] == reading]
        if not target:
            continue
        cheapest = min(words[k] for k in keys if k[1] != reading)
        if words[target[0]] >= cheapest:
            words[target[0]] = cheapest - 1
            changed += 1
    return changed


def apply_counts(words, counts):
    """Literature's reading shares as costs; frequent readings the lexicon lacks as words."""
    by_base = {}
    for key in words:
        surface, aligned = key[0], key[1]
        if "|" not in aligned and aligned not in ("", "?") and all(is_kanji(c) for c in surface):
            by_base.setdefault(surface, []).append(key)
    added = adjusted = 0
    for base, per in counts.items():
        total = sum(max(c, 0) for c in per.values())
        if total < MIN_COUNT:
            continue
        keys = by_base.get(base, [])
        known = {k[1] for k in keys}
        new = [r for r, c in per.items()
               if r not in known and c >= MIN_NEW_COUNT and c >= MIN_NEW_SHARE * total]
        readings = known | set(new)
        denominator = total + SMOOTHING * len(readings)

        def extra(r):
            share = (max(per.get(r, 0), 0) + SMOOTHING) / denominator
            return int(round(-LITERATURE_WEIGHT * math.log(share)))

        for key in keys:
            words[key] += extra(key[1])
            adjusted += 1
        if new:
            cheapest = min((words[k] for k in keys), default=None)
            for r in new:
                base_cost = (cheapest if cheapest is not None else 6000) + NEW_WORD_PENALTY
                words[(base, r, NOUN_ID, NOUN_ID)] = base_cost + extra(r)
                added += 1
    return adjusted, added


def clamp(cost):
    return max(-32768, min(32767, cost))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ipadic", default="/usr/share/mecab/dic/ipadic")
    ap.add_argument("--unidic", help="UniDic lex.csv: its kanji nouns the IPA lacks are added")
    ap.add_argument("--counts")
    ap.add_argument("--sentences")
    ap.add_argument("--holdout", type=int, default=0)
    ap.add_argument("--edict", help="EDICT: its common (P) readings are the ordinary ones")
    ap.add_argument("--out", required=True)
    ap.add_argument("--packer")
    args = ap.parse_args(argv)

    words = read_ipadic(args.ipadic)
    if args.unidic:
        print("unidic: %d words added" % read_unidic(args.unidic, words))
    if args.counts:
        counts = read_counts(args.counts, args.sentences, args.holdout)
        annotated = {base: dict(per) for base, per in counts.items()}
        plain_runs = common = None
        if args.sentences and args.edict:
            plain_runs, rubies = read_unannotated(args.sentences, args.holdout)
            common = read_edict_common(args.edict)
            print("unannotated: %d runs pulled toward their common reading" % add_unannotated(
                counts, plain_runs, rubies, common, words))
        adjusted, added = apply_counts(words, counts)
        print("literature: %d words re-costed, %d readings added" % (adjusted, added))
        if plain_runs is not None:
            print("ordinary: %d readings made the cheapest of their word" % prefer_ordinary(
                words, annotated, plain_runs, rubies, common, read_affix_ids(args.ipadic)))
    print("provinces: %d place names with 国 added" % add_provinces(words))
    unknown = read_unknown(args.ipadic)
    lines = ["lattice %d %d\n" % (len(unknown), len(words))]
    for name, left, right, cost in unknown:
        lines.append("!%s\t\t%d\t%d\t%d\n" % (name, left, right, cost))
    for (surface, aligned, left, right), cost in sorted(
            words.items(), key=lambda kv: (kv[0][0].encode("utf-16-be"), kv[0][1], kv[0][2],
                                           kv[0][3])):
        lines.append("%s\t%s\t%d\t%d\t%d\n" % (surface, aligned, left, right, clamp(cost)))
    os.makedirs(args.out, exist_ok=True)
    text_path = os.path.join(args.out, "lattice_words.txt")
    with open(text_path, "wb") as f:
        f.write("\ufeff".encode("utf-16-le") + "".join(lines).encode("utf-16-le"))
    rows, cols, costs = read_matrix(args.ipadic)
    matrix_path = os.path.join(args.out, "lattice_matrix.bin")
    with open(matrix_path, "wb") as f:
        f.write(struct.pack("<HH", rows, cols))
        f.write(struct.pack("<%dh" % len(costs), *costs))
    print("lattice: %d words, %d unknown classes, matrix %dx%d" % (len(words), len(unknown),
                                                                   rows, cols))
    if args.packer:
        for path in (text_path, matrix_path):
            pack(args.packer, path)
    return 0


if __name__ == "__main__":
    run_tool("latticegen", main)
