# SPDX-License-Identifier: MIT
# `make run` and `make test` set up everything on a fresh Debian 12 machine:
# they install the missing Debian packages, configure, build, and then start
# the program or run every test.

MAKEFLAGS += --no-print-directory

BUILD         ?= build
PACKAGE_BUILD ?= build-package
SANITIZE      ?= OFF
JOBS          ?= $(shell nproc)
DIGITS        := QUENBARROW.DIG
DEPS_LOG      := $(CURDIR)/deps.log

# What the program and the digit generator need to build and run.
RUN_PACKAGES  := g++ make cmake pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev \
                 libxcb1-dev libxcb-xkb-dev libxkbcommon-dev libmpfr-dev libgmp-dev fonts-liberation2 qt6-wayland
# What the tests, the benchmarks and the fuzzer add.
TEST_PACKAGES := googletest libgtest-dev libbenchmark-dev \
                 xvfb xauth xdotool xclip x11-utils x11-apps fonts-dejavu-core \
                 openbox metacity i3-wm dbus weston sway grim wtype wmctrl \
                 desktop-file-utils appstream man-db lintian clang libclang-rt-14-dev
# What building and checking the Debian package adds: Debian's tools and the
# test tools of debian/control's Build-Depends.
PACKAGE_PACKAGES := dpkg-dev debhelper git xz-utils libgtest-dev man-db lintian

CONFIGURE := cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENBARROW_SANITIZE=$(SANITIZE)

.PHONY: run test build bench bench-x package lintian fuzz clean deps deps-run deps-package

# Only the program and the digit generator: no tests to build first. A build
# folder made by `make test` keeps its tests; a new one gets none.
run: deps-run
	@test -e $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target quenbarrow quenbarrow-digits
	@test -e $(DIGITS) || $(BUILD)/tools/quenbarrow-digits $(DIGITS)
	$(BUILD)/quenbarrow

test: build
	cd $(BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
	    ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/quenbarrow-bench

# Captions, a whole picture and the waits a person sees, on a real X server.
bench-x: build
	bench/on-x.sh $(BUILD)

build: deps
	@grep -qs '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# The source package and the binary packages (with the -dbgsym one), made
# by dpkg-buildpackage from debian/ in a folder of its own: the tracked files
# (with their uncommitted changes) are copied there with git archive, the
# upstream tarball leaves debian/ out. The umask is fixed, build paths are
# mapped away and every time stamp is debian/changelog's, so two builds of
# the same tree give the same .debs wherever they are made.
# DEB_BUILD_OPTIONS=nocheck leaves the build's tests out, and selects the
# nocheck build profile, which drops the test tools from the build
# dependencies.
ifneq (,$(filter nocheck,$(DEB_BUILD_OPTIONS)))
export DEB_BUILD_PROFILES += nocheck
endif
package: deps-package
	@umask 022 && rm -rf $(PACKAGE_BUILD) && mkdir -p $(PACKAGE_BUILD) && \
	  upstream=$$(dpkg-parsechangelog -S Version | sed 's/-[^-]*$$//') && \
	  tree=$$(git stash create) && tree=$${tree:-HEAD} && \
	  git -c tar.umask=0022 archive --prefix=quenbarrow-$$upstream/ $$tree -- . ':!debian' | xz -T1 >$(PACKAGE_BUILD)/quenbarrow_$$upstream.orig.tar.xz && \
	  git -c tar.umask=0022 archive --prefix=quenbarrow-$$upstream/ $$tree | tar -x --no-same-permissions -C $(PACKAGE_BUILD) && \
	  cd $(PACKAGE_BUILD)/quenbarrow-$$upstream && \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -us -uc
	@ls $(PACKAGE_BUILD)/*.deb $(PACKAGE_BUILD)/*.changes

# Debian's checks on the source and binary packages, with errors and warnings
# failing.
lintian: package
	lintian --pedantic -I -E --fail-on error,warning $(PACKAGE_BUILD)/quenbarrow_*.changes

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)

deps-run:
	@$(call install_packages,$(RUN_PACKAGES))

deps:
	@$(call install_packages,$(RUN_PACKAGES) $(TEST_PACKAGES) $(PACKAGE_PACKAGES))

deps-package:
	@$(call install_packages,$(RUN_PACKAGES) $(PACKAGE_PACKAGES))

# Installs the packages of the list that are missing, as root or through
# sudo, with apt's output in DEPS_LOG and one line on the terminal.
define install_packages
missing=$$(for p in $(1); do \
    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
  done); \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then sudo=""; \
  elif command -v sudo >/dev/null; then sudo=sudo; \
  else echo "Please install as root: apt-get install" $$missing >&2; exit 1; fi; \
  printf 'Installing %s (log: %s) ...' "$$(echo $$missing)" $(DEPS_LOG); \
  if { $$sudo apt-get -o DPkg::Lock::Timeout=600 update && \
       DEBIAN_FRONTEND=noninteractive $$sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $$missing; \
     } >$(DEPS_LOG) 2>&1; then echo " done"; \
  else echo " failed:"; tail -n 20 $(DEPS_LOG) >&2; exit 1; fi; \
fi
endef

# The loader under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# for FUZZ_SECONDS; new inputs it finds are kept in the fuzz build folder.
FUZZ_SECONDS ?= 60
FUZZ_SOURCES := fuzz/loader_fuzzer.cpp digits/DigitLoader.cpp digits/TextFile.cpp \
                app/ProgramState.cpp app/ColourMatrix.cpp toolkit/base/SysUtils.cpp toolkit/base/Exceptions.cpp

fuzz: deps
	mkdir -p build-fuzz/corpus
	clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	    $(FUZZ_SOURCES) -o build-fuzz/loader_fuzzer
	build-fuzz/loader_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 build-fuzz/corpus fuzz/seeds
