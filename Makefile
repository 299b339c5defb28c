# Everyday commands; CMake and Ninja do the work in build/.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test test-sanitize bench fuzz install clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Starts the program in the sample folder, on the sample text.
run: build
	cd sample && ../$(BUILD)/duopager

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j4

# Page production against cat and pr on generated sources (kept in
# $(BENCH_BUILD)/bench-data between runs), and the engine per megabyte.
BENCH_BUILD ?= build-bench

bench:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DDUOPAGER_BENCH=ON -DDUOPAGER_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD)
	mkdir -p $(BENCH_BUILD)/bench-data
	@if [ -x $(BENCH_BUILD)/bench/engine_bench ]; then \
	  $(BENCH_BUILD)/bench/engine_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true; fi
	$(BENCH_BUILD)/bench/compare $(BENCH_BUILD)/bench-data $(BENCH_BUILD)/bench/make_source \
	  $(BENCH_BUILD)/bench/page_production

clean:
	rm -rf $(BUILD) build-*
