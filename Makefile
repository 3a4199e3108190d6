# `make run` and `make test` set up everything on a fresh Debian 12 machine:
# they install the missing Debian packages, configure, build, and then start
# the program or run every test.

BUILD    ?= build
SANITIZE ?= OFF
JOBS     ?= $(shell nproc)
DIGITS   := QUENBARROW.DIG

PACKAGES := g++ make cmake pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev \
            googletest libgtest-dev libbenchmark-dev libmpfr-dev libgmp-dev \
            xvfb xauth xdotool x11-utils x11-apps fonts-dejavu-core fonts-liberation2 \
            libxcb1-dev qt6-wayland openbox weston wmctrl \
            desktop-file-utils dpkg-dev clang libclang-rt-14-dev

.PHONY: run test build deps bench package fuzz clean

# Only the program and the digit generator: no tests to build first.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target quenbarrow quenbarrow-digits
	@test -e $(DIGITS) || $(BUILD)/tools/quenbarrow-digits $(DIGITS)
	$(BUILD)/quenbarrow

test: build
	cd $(BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
	    ctest --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD) && cpack

bench: build
	$(BUILD)/bench/quenbarrow-bench

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENBARROW_SANITIZE=$(SANITIZE)

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  if [ "$$(id -u)" = 0 ]; then sudo=""; \
	  elif command -v sudo >/dev/null; then sudo=sudo; \
	  else echo "Please install as root: apt-get install" $$missing >&2; exit 1; fi; \
	  $$sudo apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing; \
	fi

clean:
	rm -rf $(BUILD)

# The loader under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# for FUZZ_SECONDS; new inputs it finds are kept in the fuzz build folder.
FUZZ_SECONDS ?= 60
FUZZ_SOURCES := fuzz/loader_fuzzer.cpp digits/DigitLoader.cpp digits/TextFile.cpp \
                app/ProgramState.cpp app/ColourMatrix.cpp toolkit/SysUtils.cpp

fuzz: deps
	mkdir -p build-fuzz/corpus
	clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	    $(FUZZ_SOURCES) -o build-fuzz/loader_fuzzer
	build-fuzz/loader_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 build-fuzz/corpus fuzz/seeds
