"""Tests of the word lattice generator's cost adjustments (standard library only)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "dictgen"))
import latticegen  # noqa: E402


class PreferOrdinaryTest(unittest.TestCase):
    """A run literature mostly prints without ruby takes its common reading among the words
    that write it with the same context ids; nothing else moves."""

    def words(self):
        # A made-up two-kanji run the lexicon reads two ways with the same ids, the common one
        # far dearer, plus the same reading under other ids and an unrelated word.
        return {
            ("山川", "さんせん", 10, 10): 3000,
            ("山川", "やまかわ", 10, 10): 9000,
            ("山川", "やまかわ", 20, 20): 8000,
            ("川", "かわ", 10, 10): 4000,
        }

    def test_cases(self):
        cases = [
            # (name, bare occurrences, rubies in the sentences, counts per reading, common readings,
            #  expected cost of the common reading with ids 10, of the other reading)
            ("rarely annotated: the common reading wins", 40, 100,
             {"さんせん": 8, "やまかわ": 2}, {"やまかわ"}, 2999, 3000),
            ("annotated too often: left alone", 40, 100,
             {"さんせん": 80, "やまかわ": 20}, {"やまかわ"}, 9000, 3000),
            ("too few bare occurrences: left alone", 5, 10,
             {"さんせん": 8, "やまかわ": 2}, {"やまかわ"}, 9000, 3000),
            ("two common readings: left alone", 40, 100,
             {"さんせん": 8, "やまかわ": 2}, {"やまかわ", "さんせん"}, 9000, 3000),
            ("ids of a suffix: left alone", 40, 100,
             {"さんせん": 8, "やまかわ": 2}, {"やまかわ"}, 9000, 3000, {10}),
        ]
        for name, bare, rubies, per, common, ordinary_cost, other_cost, *affixes in cases:
            with self.subTest(name):
                words = self.words()
                # Other bases fill the counts, so that the scale from sentences to counts is 10.
                annotated = {"山川": per, "他": {"た": 10 * rubies - sum(per.values())}}
                latticegen.prefer_ordinary(words, annotated, {"山川": bare}, rubies,
                                           {"山川": common}, affixes[0] if affixes else set())
                self.assertEqual(words[("山川", "やまかわ", 10, 10)], ordinary_cost)
                self.assertEqual(words[("山川", "さんせん", 10, 10)], other_cost)
                # Words under other ids and other surfaces keep their costs.
                self.assertEqual(words[("山川", "やまかわ", 20, 20)], 8000)
                self.assertEqual(words[("川", "かわ", 10, 10)], 4000)


class ProvincesTest(unittest.TestCase):
    def test_place_names_with_kuni(self):
        place = latticegen.PLACE_ID
        words = {
            ("備前", "びぜん", place, place): 5000,
            ("備前", "びまえ", place, place): 9000,
            ("山城", "やましろ", place, place): 6000,
            ("山城国", "やましろこく", 1285, 1285): 7000,  # already a word: kept as it is
            ("谷", "たに", place, place): 4000,            # one kanji: no province
            ("前川", "まえかわ", 1290, 1290): 4000,        # a surname, not a place
        }
        before = dict(words)
        latticegen.add_provinces(words)
        added = {key: cost for key, cost in words.items() if key not in before}
        # Only 備前国, with the place's cheapest reading; everything else unchanged.
        self.assertEqual(added, {("備前国", "びぜんのくに", place, place):
                                 5000 + latticegen.PROVINCE_PENALTY})
        self.assertEqual({key: words[key] for key in before}, before)


if __name__ == "__main__":
    unittest.main()
