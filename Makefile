# SPDX-License-Identifier: MIT
# `make run` and `make test` set up everything on a fresh Debian machine
# (12, 13 or unstable):
# they install the missing Debian packages, configure, build, and then start
# the program or run every test.

MAKEFLAGS += --no-print-directory

BUILD         ?= build
PACKAGE_BUILD ?= build-package
SANITIZE      ?= OFF
JOBS          ?= $(shell nproc)
DIGITS        := QUENBARROW.DIG
DEPS_LOG      := $(CURDIR)/deps.log

# The packages are named in debian/control (Build-Depends, the test tools
# under <!nocheck>; the program's Depends) and debian/tests/control (what
# the end-to-end tests start); tools/depends.awk reads them. Each target
# installs what it uses and nothing more:
#   run      the build (Build-Depends under nocheck, with g++ and without
#            debhelper, which only makes the package) and the program's
#            Depends;
#   test     the same with the test tools and what the tests start (the
#            desktops no autopkgtest runs among them), and what only the
#            benchmarks build with: Google Benchmark, and Xlib with its XShm
#            extension for the floor on a real X server;
#   fuzz     the build with clang and its fuzzer runtime;
#   format   clang-format (tools/format.sh asks for it when it is missing);
#   package  the packaging chain: every Build-Depends of the build profiles
#            with debhelper, build-essential, git and xz-utils;
#   lintian  the same with lintian, and devscripts for uscan.
DEPENDS_OF       = $(shell awk $(2) -f tools/depends.awk $(1))
BUILD_DEPENDS    = $(filter-out debhelper,$(call DEPENDS_OF,debian/control,-v field=Build-Depends -v profiles='$(1)')) g++
RUN_PACKAGES     := $(call BUILD_DEPENDS,nocheck) $(call DEPENDS_OF,debian/control)
# The desktops that only `make test` runs, no autopkgtest: i3 and sway with
# its keys and screenshots (tiling_test, typed_size_test,
# fractional_scale_test), with the packages Desktops() names for them
# (tests/desktop/DesktopSession.cpp).
TEST_DESKTOPS    := i3-wm fonts-dejavu-core sway wtype grim
TEST_PACKAGES    := $(call BUILD_DEPENDS,) $(call DEPENDS_OF,debian/control) $(call DEPENDS_OF,debian/tests/control) \
                    $(TEST_DESKTOPS) libbenchmark-dev libx11-dev libxext-dev
FUZZ_PACKAGES    := $(call BUILD_DEPENDS,nocheck) clang libclang-rt-dev
FORMAT_PACKAGES  := clang-format git
PACKAGE_PACKAGES = $(call DEPENDS_OF,debian/control,-v field=Build-Depends -v profiles='$(DEB_BUILD_PROFILES)') \
                   build-essential git xz-utils

CONFIGURE := cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENBARROW_SANITIZE=$(SANITIZE)

.PHONY: run test build bench bench-x package lintian fuzz clean deps deps-run deps-fuzz deps-format deps-package \
        deps-lintian

# Only the program and the digit generator: no tests to build first. A build
# folder made by `make test` keeps its tests; a new one gets none.
run: deps-run
	@test -e $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target quenbarrow quenbarrow-digits
	@test -e $(DIGITS) || { printf 'Computing the first 4,000,000 digits of pi into %s ...' $(DIGITS) && \
	  $(BUILD)/tools/quenbarrow-digits $(DIGITS) && echo " done"; }
	@echo "Starting $(BUILD)/quenbarrow"
	@# Status 1 is the program's own end with its message (no graphical
	@# session, the display gone), which make need not repeat.
	@$(BUILD)/quenbarrow || [ $$? = 1 ]

# CTEST_ARGS picks tests, e.g. CTEST_ARGS='--label-exclude soak'. Every test
# runs once. Only a desktop test (label desktop) that fails may run again,
# up to TEST_RUNS runs in all: it drives a window manager or compositor it
# does not control. The rerun is announced, with the tests it repeats, so a
# flaky case is seen; a failure of any other test fails at once, and
# TEST_RUNS=1 allows no rerun at all.
CTEST_ARGS ?=
TEST_RUNS  ?= 2
test: build
	@cd $(BUILD) && export LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt && \
	  if ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS); then exit 0; fi; \
	  failed=$$(cut -d: -f1 Testing/Temporary/LastTestsFailed.log); \
	  desktop=$$(ctest -N -L desktop | sed -n 's/^ *Test *#\([0-9]*\):.*/\1/p'); \
	  for number in $$failed; do echo "$$desktop" | grep -qx "$$number" || exit 1; done; \
	  [ $(TEST_RUNS) -gt 1 ] || exit 1; \
	  echo "*** RERUN: only desktop tests failed; these run again:"; \
	  sed 's/^[0-9]*:/***   /' Testing/Temporary/LastTestsFailed.log; \
	  ctest --output-on-failure --rerun-failed --repeat until-pass:$$(($(TEST_RUNS) - 1))

bench: build
	$(BUILD)/bench/quenbarrow-bench

# Captions, a whole picture and the waits a person sees, on a real X server.
bench-x: build
	bench/on-x.sh $(BUILD)

# Every tracked C++ source laid out by .clang-format; `tools/format.sh
# --check` only checks them.
.PHONY: format
format: deps-format
	tools/format.sh

build: deps
	@grep -qs '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# The source package and the binary packages (with the -dbgsym one), made
# by dpkg-buildpackage from debian/ in a folder of its own. The upstream
# tarball is git archive of the tracked files (with their uncommitted
# changes), which leaves debian/ out (export-ignore in .gitattributes), made
# and packed exactly as uscan makes it from the release tag that debian/watch
# names: git archive with git's own settings (tar.umask 0002) into a file,
# then xz with its defaults, so that a release has one tarball (`make
# lintian` checks it against uscan's). The build unpacks it with the umask
# 022 and adds debian/, archived as a tree of its own, which the attribute of
# the top folder does not reach. Build paths are mapped away and every time
# stamp is debian/changelog's, so two builds of the same tree give the same
# .debs wherever they are made. The commit archived is kept in
# upstream-commit beside the packages.
# DEB_BUILD_OPTIONS=nocheck leaves the build's tests out, and selects the
# nocheck build profile, which drops the test tools from the build
# dependencies.
ifneq (,$(filter nocheck,$(DEB_BUILD_OPTIONS)))
export DEB_BUILD_PROFILES += nocheck
endif
package: deps-package
	@umask 022 && rm -rf $(PACKAGE_BUILD) && mkdir -p $(PACKAGE_BUILD) && \
	  upstream=$$(dpkg-parsechangelog -S Version | sed 's/-[^-]*$$//') && \
	  tree=$$(git stash create) && tree=$${tree:-$$(git rev-parse HEAD)} && \
	  echo $$tree >$(PACKAGE_BUILD)/upstream-commit && \
	  tarball=$(PACKAGE_BUILD)/quenbarrow-$$upstream.tar && \
	  git archive --format=tar --prefix=quenbarrow-$$upstream/ --output=$$tarball $$tree && xz $$tarball && \
	  mv $$tarball.xz $(PACKAGE_BUILD)/quenbarrow_$$upstream.orig.tar.xz && \
	  tar -xJf $(PACKAGE_BUILD)/quenbarrow_$$upstream.orig.tar.xz --no-same-permissions -C $(PACKAGE_BUILD) && \
	  git -c tar.umask=0022 archive --prefix=quenbarrow-$$upstream/debian/ $$tree:debian | \
	    tar -x --no-same-permissions -C $(PACKAGE_BUILD) && \
	  cd $(PACKAGE_BUILD)/quenbarrow-$$upstream && \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -us -uc
	@ls $(PACKAGE_BUILD)/*.deb $(PACKAGE_BUILD)/*.changes

# Debian's checks on the source and binary packages, with errors and warnings
# failing. A lintian older than the policy the package follows (Debian 12's
# knows it up to 4.6.2, Debian 13's up to 4.7.2) cannot check against it and
# warns about that alone; that warning is left out where it knows no such
# policy release.
STANDARDS_VERSION := $(shell sed -n 's/^Standards-Version: *//p' debian/control)
lintian: deps-lintian package
	@tools/uscan-check.sh $(PACKAGE_BUILD)
	@grep -qs '"version" *: *"$(subst .,\.,$(STANDARDS_VERSION))\.' /usr/share/lintian/data/debian-policy/releases.json || \
	  { echo "lintian knows no policy $(STANDARDS_VERSION): its newer-standards-version is left out"; \
	    suppress="--suppress-tags newer-standards-version"; }; \
	  echo lintian --pedantic -I -E --fail-on error,warning $$suppress $(PACKAGE_BUILD)/quenbarrow_*.changes; \
	  lintian --pedantic -I -E --fail-on error,warning $$suppress $(PACKAGE_BUILD)/quenbarrow_*.changes

# Every build folder: this build's, the package's, the fuzzer's, and any
# other build-* folder (CI's sanitizer build).
clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD) build build-*/

deps-run:
	@$(call install_packages,$(RUN_PACKAGES),deps-run)

deps:
	@$(call install_packages,$(TEST_PACKAGES),deps)

deps-fuzz:
	@$(call install_packages,$(FUZZ_PACKAGES),deps-fuzz)

deps-format:
	@$(call install_packages,$(FORMAT_PACKAGES),deps-format)

deps-package:
	@$(call install_packages,$(PACKAGE_PACKAGES),deps-package)

deps-lintian:
	@$(call install_packages,$(PACKAGE_PACKAGES) lintian devscripts,deps-lintian)

# Installs what is missing of the dependencies $(1), as root or through
# sudo, with apt's output in DEPS_LOG and one line on the terminal;
# apt-get satisfy picks among alternatives and meets versions, as apt-get
# build-dep does. $(2) is the target that installs them, for a user who is
# not root and has no sudo. The package lists are brought up to date first;
# when that fails (no network, an archive past its Valid-Until date), the
# lists at hand are tried, and only a failed install stops make. Run as root
# (`su -c`), it leaves the log to the tree's owner.
define install_packages
missing=$$(tools/missing-packages.sh $(foreach d,$(sort $(1)),'$(d)')); \
if [ -n "$$missing" ]; then \
  count=$$(echo $$missing | wc -w); [ $$count = 1 ] && noun=package || noun=packages; \
  if [ "$$(id -u)" = 0 ]; then sudo=""; \
  elif command -v sudo >/dev/null; then sudo=sudo; \
  else echo "Missing:" $$missing >&2; \
       echo "Install them as root with: su -c 'make $(2)' (it asks for root's password), then run make again." >&2; \
       exit 1; fi; \
  printf 'Installing %s %s with apt-get (log: %s):\n  %s ...' $$count $$noun $(DEPS_LOG) "$$(echo $$missing)"; \
  if { $$sudo apt-get -o DPkg::Lock::Timeout=600 update || \
         echo "apt-get update failed: installing from the package lists at hand"; \
       $$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
         satisfy -y --no-install-recommends $$missing; \
     } >$(DEPS_LOG) 2>&1; then installed=1; else installed=0; fi; \
  [ "$$(id -u)" != 0 ] || chown --reference=$(CURDIR) $(DEPS_LOG) 2>/dev/null || true; \
  if [ $$installed = 1 ]; then echo " done"; \
  else echo " failed:"; tail -n 20 $(DEPS_LOG) >&2; exit 1; fi; \
fi
endef

# The loader under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# for FUZZ_SECONDS, built by CMake with clang in a folder of its own; new
# inputs it finds are kept there.
FUZZ_SECONDS ?= 60
FUZZ_BUILD   := build-fuzz

fuzz: deps-fuzz
	@test -e $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DQUENBARROW_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quenbarrow-loader-fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/fuzz/quenbarrow-loader-fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus fuzz/seeds
