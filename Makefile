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

clean:
	rm -rf $(BUILD) build-*
