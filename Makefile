# The front-door commands: `make demo`, `make test` and `make install` (PREFIX, default
# /usr/local, and DESTDIR are honoured). Each sets up the machine first. `make fuzz` builds the
# fuzz harnesses in a clang tree of their own and runs each for FUZZ_SECONDS, FUZZ_JOBS at a time.
# `make deb` builds the Debian packages from debian/ into DEB_DIR and checks them with lintian;
# `make screenshots` takes the README's pictures of the desktop programs into docs/screenshots.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# The build kinds are CMakePresets.json's: `default` (RelWithDebInfo), or `ci` when CI is set
# (warnings as errors, and for a fresh machine with no compiler cache: no debug information, the
# same -O2 code as RelWithDebInfo, since -g costs about a fifth of the build; each target's sources
# compiled together in batches, CMake's unity build; the tests' own code unoptimised).
# PRESET picks another; CMAKE_FLAGS adds cache settings of your own on top of it.
ifneq ($(CI),)
PRESET ?= ci
else
PRESET ?= default
endif
CMAKE_FLAGS ?=

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
DEB_DIR ?= build-deb

.PHONY: setup build test demo install fuzz deb screenshots clean

setup:
	@scripts/bootstrap

build: setup
	@cmake --preset $(PRESET) -B $(BUILD_DIR) $(CMAKE_FLAGS)
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo $(BUILD_DIR)

install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

fuzz: setup
	@cmake --preset fuzz -B $(FUZZ_DIR)
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

deb: setup
	@JOBS=$(JOBS) scripts/build-deb $(DEB_DIR)

screenshots: build
	@scripts/screenshots $(BUILD_DIR) docs/screenshots

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(DEB_DIR) out
