# The two commands that do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds and starts the game
#   make test   installs what is missing, builds and runs every test
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps deps-web build run po golden test test-release test-sanitize test-fuzz-corpora test-web test-deb deb fuzz bench pack data fonts clean play-goldens web web-st web-dist web-serve web-measure

all: build

deps:
	@./scripts/install-deps.sh

deps-web:
	@./scripts/install-deps.sh --web

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only the game itself is built; it runs in data/, which holds its Resource
# folder and the ranking it starts from. The player's ranking lives in
# $$XDG_DATA_HOME/pitapitabox/ (~/.local/share/pitapitabox/), as for the installed game.
run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target pitapita
	cd data && $(abspath $(BUILD))/pitapita $(ARGS)

# Gathers the game's texts into po/pitapitabox.pot and merges them into every
# language's catalogue (po/LINGUAS); a new language is a new po/LANG.po made
# from the template (msginit) and named in po/LINGUAS.
PO_SOURCES = $(sort $(wildcard app/*.cpp play/*.cpp screens/*.cpp))
po:
	xgettext --from-code=UTF-8 -k -kTranslated:1c,2 -kTranslatedPath:1c,2 --no-location --sort-output \
	  --package-name=PitaPitaBox --package-version=1.0.0 -o po/pitapitabox.pot $(PO_SOURCES)
	for lang in $$(grep -v '^#' po/LINGUAS); do \
	  msgmerge --quiet --update --backup=none --no-location --sort-output po/$$lang.po po/pitapitabox.pot || exit 1; \
	  msgattrib --no-obsolete --sort-output -o po/$$lang.po po/$$lang.po || exit 1; \
	done

# Rewrites the reference screens (tests/golden/screens/) from a headless whole
# game; look at every changed image before committing it.
golden: build
	cd $(BUILD) && PITAPITA_UPDATE_GOLDEN=1 ./pitapita-tests --gtest_filter='WholeGame.*:EnglishGame.*'

test: deps test-release test-sanitize test-fuzz-corpora test-web test-deb

test-release:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPITAPITA_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPITAPITA_WERROR=ON \
	  -DPITAPITA_SANITIZE=ON -DPITAPITA_BENCH=OFF >/dev/null
	cmake --build build-sanitize -j $(JOBS) --target pitapita-tests pitapita-replay pitapita-assets
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

# The browser version (docs/web.md): build-web/ holds the game built with
# threads and build-web-st/ without; `make web-dist` puts both, one data
# package, the page and its service worker into build-web-dist/pitapitabox/
# (and a .zip of it), which any static host can serve. The wasm libraries are
# built once from Debian's source packages and kept in ~/.cache/pitapita-web.
WEB_BUILD ?= build-web
WEB_ST_BUILD ?= build-web-st
WEB_DIST ?= build-web-dist
WEB_PORT ?= 8017
web: deps-web
	THREADS=ON JOBS=$(JOBS) ./web/build.sh $(WEB_BUILD)

web-st: deps-web
	THREADS=OFF JOBS=$(JOBS) ./web/build.sh $(WEB_ST_BUILD)

# The native asset tool cuts the bundle's fonts.
web-dist: web web-st
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target pitapita-assets
	PITAPITA_ASSETS=$(abspath $(BUILD))/pitapita-assets node web/make-dist.js $(WEB_BUILD) $(WEB_ST_BUILD) $(WEB_DIST)

# Serves the bundle on http://127.0.0.1:$(WEB_PORT)/ as a good host would: the
# isolation headers threads need, precompressed files, validators.
web-serve: web-dist
	node web/serve.js $(WEB_DIST)/pitapitabox $(WEB_PORT)

# The wasm runner under node plays the whole-game capture test (driven by the
# native test program) from the bundle's data; then headless Chromium plays the bundle: served by
# web-serve (threads) by keyboard and mouse, then by gamepad, then again with
# the network gone; served by a plain static server (no threads) by touch,
# and what the player sees when a browser or a host lets the page down.
test-web: web-dist
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPITAPITA_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target pitapita-tests
	cd $(BUILD) && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
	  PITAPITA_REPLAY_RUNNER="node --no-experimental-fetch $(abspath $(WEB_BUILD))/pitapita-replay.js" \
	  PITAPITA_REPLAY_RESOURCE=$(abspath $(WEB_DIST))/resource/Resource \
	  ./pitapita-tests --gtest_filter='WholeGame.*'
	node web/smoke-test.js $(WEB_DIST)/pitapitabox $(WEB_DIST)/smoke-test
	node web/pad-test.js $(WEB_DIST)/pitapitabox $(WEB_DIST)/pad-test
	node web/offline-test.js $(WEB_DIST)/pitapitabox $(WEB_DIST)/offline-test
	node web/touch-test.js $(WEB_DIST)/pitapitabox $(WEB_DIST)/touch-test
	node web/failure-test.js $(WEB_DIST)/pitapitabox $(WEB_DIST)/failure-test

# Figures for docs/web.md: visits' cost, time to the title, frames (about 2 min).
web-measure: web-dist
	node web/measure.js $(WEB_DIST)/pitapitabox

# Builds the Debian packages (make deb), unpacks both into one folder and plays
# the installed game there under Xvfb (the release build's test program drives it).
test-deb: deb
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPITAPITA_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target pitapita-tests
	rm -rf build-deb/root
	for p in build-deb/*.deb; do dpkg -x $$p build-deb/root; done
	cd $(BUILD) && SDL_AUDIODRIVER=dummy PITAPITA_INSTALLED_ROOT=$(CURDIR)/build-deb/root \
	  ./pitapita-tests --gtest_filter='RealWindow.TheInstalledPackagesPlayFromTheirArchive'

FUZZ_CMAKE = cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPITAPITA_FUZZ=ON -DPITAPITA_BENCH=OFF \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null

# Only the fuzz targets: the rest of build-fuzz is built as they need it.
FUZZ_TARGETS = $(patsubst fuzz/%.cpp,fuzz_%,$(wildcard fuzz/*.cpp))

# Replays every fuzz corpus (and every kept crash file) once.
test-fuzz-corpora:
	$(FUZZ_CMAKE)
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	./scripts/replay-fuzz-corpora.sh build-fuzz

# Runs each fuzz target for FUZZ_SECONDS (default 300) on its corpus.
FUZZ_SECONDS ?= 300
fuzz: deps
	$(FUZZ_CMAKE)
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	./scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# The game data as one keyed archive, beside (not in) the folder the game runs in:
# copy it next to a Resource folder to have the game read from it.
pack: build
	mkdir -p $(BUILD)/pack
	$(BUILD)/pitapita-assets pack data/Resource $(BUILD)/pack/Resource.resource

# Rewrites the play scene's reference captures; look at them before committing.
play-goldens: build
	./scripts/make-play-goldens.sh $(BUILD)

# Every benchmark's own output, then the one report table in docs/performance.md.
bench: build
	./scripts/run-benchmarks.sh $(BUILD)
	./scripts/performance-report.sh $(BUILD) docs/performance.md

# Remakes the fonts, redraws every picture and icon and re-renders every sound into
# data/Resource/ and data/linux/ (Debian's python3 with PIL, numpy, scipy and
# colorspacious, lame and libebur128), then checks the block colours' distances and the
# sounds' loudness and peaks. Slow (a few minutes); the results are committed.
DATA_PY = /usr/bin/python3
data: fonts
	./data/src/install-tools.sh
	$(DATA_PY) data/src/make_images.py
	$(DATA_PY) data/src/make_icons.py
	$(DATA_PY) data/src/check_colours.py
	$(DATA_PY) data/src/make_sounds.py
	$(DATA_PY) data/src/measure_sounds.py
	$(DATA_PY) data/src/check_contrast.py $(BUILD)

# Remakes the game's four font data files (data/Resource/Fonts) with our font
# maker from Motoya L Maruberi; quick, and the results are committed too.
fonts: build
	PITAPITA_ASSETS=$(CURDIR)/$(BUILD)/pitapita-assets ./data/src/make-fonts.sh

# The two Debian packages, pitapitabox and pitapitabox-data, in build-deb/ (lintian-checked).
deb: deps
	JOBS=$(JOBS) ./scripts/build-deb.sh build-deb

clean:
	rm -rf build build-sanitize build-fuzz build-web build-web-st build-web-dist build-deb
