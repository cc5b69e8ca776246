# Set-up, build and tests of the suite. `make run` and `make test` install what is missing.
#   make                            build every program (into build/, see README)
#   make run [P=dorrith|vellumor|...] build and start a program on the sample files
#   make test [SANITIZE=1]          build and run every test (ASan+UBSan with SANITIZE=1;
#                                   WERROR=1 makes warnings errors, as CI does)
#   make bench                      build and run the benchmarks
#   make fuzz [FUZZ_SECONDS=N]      build the fuzzers with clang and run each for N seconds
#   make fuzz-build                 only build them
#   make format / format-check      format the sources / check that they are formatted
#   make tidy                       clang-tidy over the suite's own sources (.clang-tidy)
#   make install [PREFIX=/usr/local] [DESTDIR=]   install programs, desktop entries, icons
#   make uninstall [DESTDIR=]       remove what the last install put in place
# BENCH=1 also builds the benchmarks in the build of `make build` and `make test` (CI does).
# DEBUG_INFO=lines: only file and line debug information (-g1), for the builds of `make build`,
# `make test` and `make fuzz`: faster to compile, backtraces stay whole (CI does); full: -g.

.DEFAULT_GOAL := build
P ?= dorrith
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

ifeq ($(WERROR),1)
WERROR_FLAG = -DSUITE_WERROR=ON
else
WERROR_FLAG = -DSUITE_WERROR=OFF
endif
CMAKE_FLAGS += $(WERROR_FLAG)

ifeq ($(BENCH),1)
CMAKE_FLAGS += -DSUITE_BENCH=ON
endif

# Given once, kept by the build folder (CMake's cache) for the later calls.
ifneq ($(DEBUG_INFO),)
DEBUG_FLAG = -DSUITE_DEBUG_INFO=$(DEBUG_INFO)
endif
CMAKE_FLAGS += $(DEBUG_FLAG)

ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DSUITE_SANITIZE=ON
else
BUILD ?= build
endif

.PHONY: deps configure build test run bench fuzz fuzz-build clean format format-check tidy install uninstall

deps:
	@WITH_FUZZ=$(WITH_FUZZ) ./scripts/install-deps.sh

$(BUILD)/build.ninja: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

run: build
	./scripts/run-sample.sh $(BUILD) $(P)

# The prefix is given at install time, so one build serves any prefix; the manifest of the
# last install is what uninstall removes (under the same DESTDIR).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DDESTDIR="$(DESTDIR)" -P cmake/Uninstall.cmake

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	./bench/run.sh build-bench

fuzz-build:
	@WITH_FUZZ=1 ./scripts/install-deps.sh
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON $(WERROR_FLAG) $(DEBUG_FLAG)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	./fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Needs the build: the sources include what it generates (Qt's moc and resources).
tidy: build
	./scripts/tidy.py $(BUILD) $(JOBS)

clean:
	rm -rf build build-asan build-bench build-fuzz
