# Entry points for a fresh Debian 12 machine: `make run`, `make test` and `make package`.
# Warnings are errors in the builds made here (not in a plain `cmake` configure).
BUILD ?= build
RELEASE ?= build-release
JOBS ?= 2
CMAKE_FLAGS ?=
# The package build: Release with Debian's build flags, only what is installed.
PACKAGE_FLAGS ?= -DOQ_BUILD_TESTS=OFF -DOQ_BUILD_BENCH=OFF

.PHONY: setup configure build run run-quenlite test package package-check bench fuzz dict train clean

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DOQ_WERROR=ON $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/editor/app/orvi

run-quenlite: build
	./$(BUILD)/converter/app/quenlite

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# A .deb of both programs in $(RELEASE)/, hardened as Debian builds its packages.
$(RELEASE)/build.ninja:
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g; \
	CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DOQ_WERROR=ON $(PACKAGE_FLAGS)

package: setup $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j$(JOBS) --target package

# The package unpacked into a temporary root, its four programs run from there, and the
# lintian, desktop-file-validate and appstreamcli checks.
package-check: package
	@bash scripts/setup.sh --package
	bash packaging/check.sh $(RELEASE)

bench: build
	bash bench/run.sh $(BUILD)

# libFuzzer targets in their own clang build (not part of `make test`).
fuzz:
	bash scripts/setup.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOQ_BUILD_FUZZ=ON -DOQ_BUILD_APPS=OFF -DOQ_BUILD_TESTS=OFF -DOQ_BUILD_BENCH=OFF -DOQ_MANPAGES=OFF
	cmake --build fuzz-build -j$(JOBS)

# Regenerates resources/dict from the Debian lexicons; the same package versions give the
# same bytes (see resources/dict/README.md).
dict:
	bash scripts/setup.sh --dict
	mkdir -p build-dict
	c++ -std=c++20 -O2 tools/dictgen/lzma_alone_pack.cpp -llzma -o build-dict/lzma_alone_pack
	python3 -B tools/dictgen/dictgen.py --out build-dict/tables --packer build-dict/lzma_alone_pack
	for t in small large kanji suffix; do \
	  xz --format=lzma -dc build-dict/tables/$${t}_table.lzma | cmp - build-dict/tables/$${t}_table.txt || exit 1; \
	done
	cp build-dict/tables/small_table.lzma build-dict/tables/large_table.lzma \
	  build-dict/tables/kanji_table.lzma build-dict/tables/suffix_table.lzma \
	  build-dict/tables/conjugation_table.txt resources/dict/

# Regenerates the word lattice (resources/dict/lattice_*.lzma) from the IPA dictionary, UniDic
# (read here only) and the literature ruby counts under EVAL_DIR, whose first HOLDOUT sentences
# are kept out of the counts so that they can measure the result.
EVAL_DIR ?= ../shared/eval
HOLDOUT ?= 20000
train:
	bash scripts/setup.sh --dict --train
	mkdir -p build-dict
	c++ -std=c++20 -O2 tools/dictgen/lzma_alone_pack.cpp -llzma -o build-dict/lzma_alone_pack
	python3 -B tools/dictgen/latticegen.py --out build-dict/lattice --packer build-dict/lzma_alone_pack \
	  --unidic /usr/share/mecab/dic/unidic/lex_3_1.csv \
	  --counts $(EVAL_DIR)/aozora/ruby-counts.tsv.xz \
	  --sentences $(EVAL_DIR)/aozora/ruby-sentences.tsv.xz --holdout $(HOLDOUT) \
	  --edict /usr/share/edict/edict
	xz --format=lzma -dc build-dict/lattice/lattice_words.lzma | cmp - build-dict/lattice/lattice_words.txt
	xz --format=lzma -dc build-dict/lattice/lattice_matrix.lzma | cmp - build-dict/lattice/lattice_matrix.bin
	cp build-dict/lattice/lattice_words.lzma build-dict/lattice/lattice_matrix.lzma resources/dict/

clean:
	rm -rf $(BUILD) $(RELEASE) fuzz-build build-dict
