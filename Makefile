# Entry points. Each target does its own set-up (packages, configure, build) on a fresh machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= 2
FUZZ_SECONDS ?= 30
# Leak checking of the sanitizer run: Mesa's driver is unloaded at SDL_Quit and leaves allocations
# LeakSanitizer can no longer name, so CI runs without it; `make test-sanitize LEAKS=1` shows them.
LEAKS ?= 0
# CI builds with warnings as errors (WERROR=ON).
WERROR ?= OFF
XVFB = xvfb-run -a -s "-screen 0 1920x1080x24"
TEST_ENV = env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

.PHONY: all deps build test test-sanitize fuzz demo dist timeline bench bench-show stills effect-stills compare-start contrast scan sync format format-check clean

all: build

# The package check runs once per build folder: its stamp is made when every package is there.
deps: $(BUILD)/.deps-ok
$(BUILD)/.deps-ok: scripts/install-deps
	@bash scripts/install-deps
	@mkdir -p $(BUILD) && touch $@

# Configured on every build so that WERROR=ON after a plain build (and back) takes effect; with
# nothing changed cmake only checks its cache.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOWCORE_WERROR=$(WERROR) > /dev/null
	cmake --build $(BUILD) -j$(JOBS)

test: build
	$(TEST_ENV) $(XVFB) ctest --test-dir $(BUILD) --output-on-failure -j1

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSHOWCORE_SANITIZE=ON -DSHOWCORE_BENCH=OFF \
	    -DSHOWCORE_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target unit_tests
	$(TEST_ENV) ASAN_OPTIONS=detect_leaks=$(LEAKS) LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    $(XVFB) $(ASAN_BUILD)/unit_tests

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DSHOWCORE_FUZZ=ON -DSHOWCORE_TESTS=OFF -DSHOWCORE_BENCH=OFF -DSHOWCORE_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	bash scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# With a display the demo plays on it (the launcher comes first); without one it is
# rendered under a virtual display into out/showcore.mp4.
demo: build
	@if [ -n "$$DISPLAY" ]; then \
	    ./$(BUILD)/showcore; \
	else \
	    mkdir -p out && \
	    env SDL_AUDIODRIVER=dummy $(XVFB) ./$(BUILD)/showcore --window=1280x720 --capture=out/showcore.mp4 && \
	    echo "Rendered the show to out/showcore.mp4"; \
	fi

# The release bundle dist/showcore-<version>-linux-x86_64.tar.gz: the program, resources/ and
# HOW-TO-RUN.txt; unpacked anywhere it runs from any working directory.
dist: build
	bash scripts/make-dist $(BUILD)/showcore dist

# The shipped show's timeline beside its music, shown in docs/show.md.
timeline: build
	./$(BUILD)/showcore --timeline=docs/timeline.svg > /dev/null

# Every benchmark runs; the target fails when one of them fails.
bench: build
	@status=0; for b in $(BUILD)/bench_*; do \
	    [ -x "$$b" ] || continue; \
	    $(TEST_ENV) $(XVFB) $$b || { echo "bench: $$b failed"; status=1; }; \
	done; exit $$status

# Each scene of the show timed live at 1280x720 (see docs/show.md); RUNS=3 by default.
RUNS ?= 3
bench-show: build
	WHOLE=1 SHOWCORE=$(BUILD)/showcore bash bench/show_scenes.sh $(RUNS)

# The contact sheet docs/show.png: one labelled still per scene of docs/show-scenes.txt.
stills: build
	bash scripts/stills.sh $(BUILD) out/stills

# The still of every effect page in docs/effects/, from the page's example script.
effect-stills: build
	bash scripts/effect-stills.sh $(BUILD)

# Same time, same picture: frames played from their scene's start against captures started at
# their time and against 30 frames/s, at least 30 dB apart (table in out/compare/table.txt).
compare-start: build
	bash scripts/compare_start.sh $(BUILD) out/compare

# Every line of text of the show against what is behind it, on frames captured at 1280x720.
contrast: build
	bash scripts/text_contrast.sh $(BUILD) out/contrast

# The whole show captured at 4 frames/s and scanned for black or flat frames outside the
# fades docs/show-scenes.txt plans.
scan: build
	rm -rf out/scan && mkdir -p out
	$(TEST_ENV) $(XVFB) ./$(BUILD)/showcore --window=1280x720 --capture=out/scan --fps=4 > out/scan.log
	./$(BUILD)/scan_frames docs/show-scenes.txt out/scan --fps=4

# The show on the beat: the whole show captured at 60 frames/s (320x180); every planned cut and
# flash of docs/show-scenes.txt against the music's kicks, in frames (report in out/sync.txt).
sync: build
	bash scripts/sync.sh $(BUILD) out/sync

SOURCES = $(shell git ls-files '*.cpp' '*.h')
format:
	clang-format -i $(SOURCES)
# Only the formatter is needed, not the whole package list.
format-check:
	@command -v clang-format > /dev/null || { \
	    SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	    $$SUDO apt-get update -qq && $$SUDO apt-get install -y -qq --no-install-recommends clang-format; }
	clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) out dist
