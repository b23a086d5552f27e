# The front-door commands: `make demo`, `make test` and `make install` (PREFIX, default
# /usr/local, and DESTDIR are honoured). Each sets up the machine first. `make fuzz` builds the
# fuzz harnesses in a clang tree of their own and runs each for FUZZ_SECONDS, FUZZ_JOBS at a time.
# `make deb` builds the Debian packages from debian/ into DEB_DIR and checks them with lintian;
# `make screenshots` takes the README's pictures of the desktop programs into docs/screenshots.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# CI builds with warnings as errors and for a fresh machine with no compiler cache: without
# debug information (the same -O2 code as RelWithDebInfo; -g costs about a fifth of the build),
# with each target's sources compiled together in batches (CMake's unity build), and the tests'
# own code unoptimised (the code under test is built as usual).
ifneq ($(CI),)
CMAKE_FLAGS += -DVELORA_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON -DVELORA_TESTS_UNOPTIMIZED=ON
endif

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
DEB_DIR ?= build-deb

.PHONY: setup build test demo install fuzz deb screenshots clean

setup:
	@scripts/bootstrap

build: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo $(BUILD_DIR)

install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORA_SANITIZE=ON \
	  -DVELORA_FUZZ=ON -DVELORA_BENCH=OFF
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

deb: setup
	@JOBS=$(JOBS) scripts/build-deb $(DEB_DIR)

screenshots: build
	@scripts/screenshots $(BUILD_DIR) docs/screenshots

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(DEB_DIR) out
