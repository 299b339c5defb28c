# Everyday commands; CMake and Ninja do the work in build/.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps deps-run build run test test-build check test-sanitize bench fuzz install clean

all: build

# Installs what this machine lacks (as root): deps-run the program's own
# packages (tools/packages-run.txt), deps those and the tests' ones
# (tools/packages.txt).
deps-run:
	@tools/install-deps.sh tools/packages-run.txt
deps:
	@tools/install-deps.sh tools/packages-run.txt tools/packages.txt

# A build folder that make run, make install or make build sets up builds
# the program only; make test turns the tests on in it.
$(BUILD)/build.ninja: | deps-run
	cmake -S . -B $(BUILD) -G Ninja -DDUOPAGER_TESTS=OFF $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Builds the program alone and starts it in the sample folder on FILE (the
# sample text unless given, e.g. make run FILE=other.txt; FILE= opens an
# empty form).
FILE ?= REPORT.TXT
run: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target duopager
	cd sample && '$(abspath $(BUILD))/duopager' $(if $(FILE),'$(FILE)')

# Installs the program (stripped), its man page and its bash completion
# under PREFIX (within DESTDIR, if given): make install DESTDIR=/tmp/stage PREFIX=/usr
PREFIX ?= /usr/local
install: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target duopager completion
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)' --strip

# The program and every test, in the same build folder.
test-build: deps
	@grep -qsx 'DUOPAGER_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja -DDUOPAGER_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)

test: test-build
	ctest --test-dir $(BUILD) --output-on-failure -j4

# The unit tests alone (label unit): seconds, no terminal, print system or
# big input.  Labels: unit, e2e (the real program in tmux, X terminals, a
# print system), scale (inputs far beyond the usual).
check: test-build
	ctest --test-dir $(BUILD) --output-on-failure -j4 -L unit

# The unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
test-sanitize:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DDUOPAGER_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j4 -LE e2e

# Every fuzz target for FUZZ_SECONDS each, with its corpus in $(FUZZ_BUILD).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = $(patsubst fuzz/%.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DDUOPAGER_FUZZ=ON -DDUOPAGER_TESTS=OFF
	cmake --build $(FUZZ_BUILD)
	for t in $(FUZZ_TARGETS); do fuzz/run.sh $(FUZZ_BUILD) $$t $(FUZZ_SECONDS) || exit 1; done

# The duplex job (bench/duplex_job.h) against cat and pr as whole processes,
# on all cores, 2 and 1, on generated sources (kept in
# $(BENCH_BUILD)/bench-data between runs), the engine per megabyte, and page
# files rendered as PDFs in pages a second (bench/pdf_bench.cpp).
BENCH_BUILD ?= build-bench
# The duplex job of bench/duplex_job.h, as the command line gives it.
BENCH_JOB ?= $(BENCH_BUILD)/duopager --batch --page-length=66 --odd-indent=4 --even-indent=8 \
  --number-line=1 --odd-number-column=70 --even-number-column=2 --ignore-form-feeds=N \
  --form-feed-output=Y {}

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DDUOPAGER_BENCH=ON -DDUOPAGER_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD)
	mkdir -p $(BENCH_BUILD)/bench-data
	@if [ -x $(BENCH_BUILD)/bench/engine_bench ]; then \
	  $(BENCH_BUILD)/bench/engine_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true; fi
	$(BENCH_BUILD)/bench/pdf_bench $(BENCH_BUILD)/bench-data
	$(BENCH_BUILD)/bench/compare $(BENCH_BUILD)/bench-data $(BENCH_BUILD)/bench/make_source \
	  $$(command -v tmux >/dev/null && echo --tmux bench/tmux_run.sh $(BENCH_BUILD)/duopager) \
	  -- $(BENCH_JOB)

clean:
	rm -rf $(BUILD) build-*
