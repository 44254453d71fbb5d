# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_GEN  := -G Ninja
# KISS_SETS=<folder> points the tests that load real doll sets at another
# folder (kept in each build's cache afterwards).
CMAKE_SETS := $(if $(KISS_SETS),-DPUPALO_KISS_SETS=$(abspath $(KISS_SETS)))
# The test commands build with warnings as errors (WERROR=ON, kept in the
# build's cache); a plain `make` or `make run` leaves the cache as it is, so
# a fresh build of the viewer never stops at a warning.
CMAKE_WERROR = $(if $(WERROR),-DPUPALO_WERROR=$(WERROR))
test test-fast test-asan test-fuzz: WERROR = ON

.PHONY: all setup configure build viewer install run test test-fast test-asan test-fuzz fuzz bench bench-smoke clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_SETS) $(CMAKE_WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program, for running it.
viewer: configure
	@cmake --build $(BUILD) -j $(JOBS) --target pupalo

# The program, its desktop entry, file type, icon and manual page under
# PREFIX (DESTDIR is honoured, for packaging).
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target pupalo pupalo_icons
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Runs the viewer on the bundled demo set. Without a display the demo is
# replayed through a short input script that snaps what can be seen.
run: viewer
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/pupalo demo; \
	else \
	  mkdir -p snapshots; \
	  echo "No display found: running the demo set through demo/preview.script"; \
	  ( cd snapshots && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	    PUPALO_SCRIPT=../demo/preview.script ../$(BUILD)/pupalo ../demo ); \
	  echo "Snapshots are in $(CURDIR)/snapshots/"; \
	fi

# Every test command ends with how many tests were skipped and why.
test-fast: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --output-junit ctest.xml; \
	  status=$$?; scripts/skipped-tests $(BUILD)/ctest.xml; exit $$status

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPUPALO_SANITIZE=ON -DPUPALO_BENCH=OFF $(CMAKE_SETS) $(CMAKE_WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --output-junit ctest.xml; \
	  status=$$?; scripts/skipped-tests $(ASAN_BUILD)/ctest.xml; exit $$status

# The fuzz targets for a short while, so that they keep building and running;
# `make fuzz` is the long local run (FUZZ_SECONDS, ten minutes by default).
FUZZ_SECONDS ?= 600
test-fuzz: setup
	@PUPALO_WERROR=$(WERROR) fuzz/run.sh 20

fuzz: setup
	@fuzz/run.sh $(FUZZ_SECONDS)

# The whole suite, the fuzz targets briefly, then the suite under the sanitizers.
test: test-fast bench-smoke test-fuzz test-asan

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done
	@bench/present.sh $(BUILD)
	@bench/idle_cpu.sh $(BUILD)/pupalo 20 || [ $$? -eq 77 ]

# The benchmarks once, briefly, only to see that they still run.
bench-smoke: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.01 >/dev/null || exit 1; done
	@echo "benchmarks run"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz snapshots
