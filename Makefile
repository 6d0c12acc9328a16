# SPDX-License-Identifier: GPL-2.0-or-later
# The README's commands. Each rule does one thing and installs only the Debian
# packages it needs (scripts/install-deps GROUP):
#   make           builds the game and its icons; starts nothing
#   make run       builds the game alone and starts it (ARGS=-nosound ...)
#   make test      builds everything and runs the whole suite
#   make install   installs what make built (PREFIX, DESTDIR); installs no package
#   make deb       the Debian package, built from a copy of the tree and checked, in $(DEB_OUT)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DZARKOVEN_WERROR=ON
endif

PREFIX ?= /usr/local
DESTDIR ?=
INSTALLED ?= $(BUILD)/installed.txt
DEB_OUT ?= $(BUILD)-deb

.PHONY: all build run tests test bench lint sanitize fuzz deb install uninstall clean

all: build

# The game these commands build has the C++ run-time linked in, for its
# light start-up; a plain CMake build, as distributions run it, does not.
STATIC_RUNTIME = -DZARKOVEN_STATIC_RUNTIME=ON

# A build directory configured for the first time leaves the tests out, so
# that building and playing need no test tools; make test turns them on, and
# they stay on in that directory.
configure = cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) $(STATIC_RUNTIME) $(CMAKE_FLAGS) >/dev/null

build:
	@scripts/install-deps build
	@$(configure)
	@cmake --build $(BUILD) -j $(JOBS)

run:
	@scripts/install-deps build
	@$(configure)
	@cmake --build $(BUILD) -j $(JOBS) --target zarkoven
	./$(BUILD)/zarkoven $(ARGS)

tests:
	@scripts/install-deps test
	@cmake -S . -B $(BUILD) -DBUILD_TESTING=ON $(STATIC_RUNTIME) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: tests
	./$(BUILD)/bench/zarkoven_bench $(BUILD)

# The game as one web page, $(WEB_BUILD)/zarkoven.html, by Debian's Emscripten.
# Its optimiser needs the JavaScript modules of Debian's Node.js packages,
# which another Node.js does not look for by itself.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
.PHONY: web clean-web
web:
	@scripts/install-deps web
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel $(CMAKE_FLAGS) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
test bench sanitize: web
clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)

# clang-format's layout and clang-tidy's checks, warnings as errors, over the
# tests' sources too.
lint: tests
	@scripts/install-deps lint
	scripts/lint $(BUILD)

# The whole suite again under the address and undefined-behaviour sanitizers.
sanitize:
	@scripts/install-deps test
	@cmake -S . -B $(BUILD)-asan -DZARKOVEN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

# Every fuzz target, built with clang's libFuzzer, each run for a bounded time
# from its tracked corpus in fuzz/corpus/ and its corpus in $(BUILD)-fuzz/corpus/,
# where what a run finds is kept for the next: the checkout stays as it was.
# make fuzz-corpus (FUZZ_CORPUS=tracked) keeps the finds, with what
# $(BUILD)-fuzz/corpus/ gathered before, in fuzz/corpus/ instead, to be committed.
FUZZ_CORPUS ?= build
.PHONY: fuzz-corpus
fuzz:
	@scripts/install-deps build lint
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++-19 -DZARKOVEN_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target zarkoven_fuzz
	ZARKOVEN_FUZZ_CORPUS=$(FUZZ_CORPUS) ctest --test-dir $(BUILD)-fuzz -L fuzz --output-on-failure -j $(JOBS)

fuzz-corpus:
	@$(MAKE) --no-print-directory fuzz FUZZ_CORPUS=tracked

# The package from the tree as it stands, built in a copy of it and checked
# by lintian.
deb:
	@scripts/install-deps deb
	DEB_BUILD_OPTIONS="$${DEB_BUILD_OPTIONS-parallel=$(JOBS)}" scripts/make-deb $(DEB_OUT)

# The mutation pass, on demand and not in CI: each slip of scripts/mutants.txt
# tried alone in a scratch copy of the tree, then the slips no test caught.
# SLIPS=pattern picks slips by name; half as many copies work as JOBS.
.PHONY: mutants
mutants:
	@scripts/install-deps test
	set -f; scripts/mutants -j $$(( $(JOBS) / 2 > 0 ? $(JOBS) / 2 : 1 )) $(SLIPS)

# The game, its launcher, manual pages, desktop entry, AppStream description
# and icons under $(DESTDIR)$(PREFIX), as make built them, and no package;
# the list of what went where stays in $(INSTALLED) for uninstall: each file,
# then each directory that this install or the one before made (DESTDIR
# too), with a slash at its end, the deepest first. The directories it will
# make are learnt from an install into a scratch directory first. DESTDIR and
# PREFIX reach the commands unexpanded, through the environment, so that a
# path is taken as it is, whatever characters it holds ($ too); only a line
# feed, which the list cannot hold, and a backslash, which CMake takes for a
# slash, are refused.
install uninstall: export INSTALL_BUILD = $(BUILD)
install uninstall: export INSTALL_DESTDIR = $(value DESTDIR)
install uninstall: export INSTALL_PREFIX = $(value PREFIX)
install uninstall: export INSTALL_LIST = $(INSTALLED)
install:
	@test -f "$$INSTALL_BUILD/cmake_install.cmake" || { echo "install: nothing built in $$INSTALL_BUILD; run make first" >&2; exit 1; }
	@newline=$$(printf '\nx'); newline=$${newline%x}; \
	case "$$INSTALL_DESTDIR$$INSTALL_PREFIX" in *"$$newline"*|*\\*) \
	  echo "install: DESTDIR and PREFIX may hold neither a line feed nor a backslash (CMake reads it as a slash)" >&2; exit 1 ;; esac
	@probe=$$(mktemp -d) && made=$$probe.made && \
	DESTDIR="$$probe" cmake --install "$$INSTALL_BUILD" --prefix "$$INSTALL_PREFIX" >/dev/null && \
	(cd "$$probe" && find . -type d) | while IFS= read -r dir; do \
	  dir=$$INSTALL_DESTDIR$${dir#.}; \
	  if [ -n "$$dir" ] && [ ! -d "$$dir" ]; then printf '%s/\n' "$$dir"; fi; \
	done >"$$made" && rm -rf "$$probe" && \
	DESTDIR="$$INSTALL_DESTDIR" cmake --install "$$INSTALL_BUILD" --prefix "$$INSTALL_PREFIX" && \
	{ [ ! -f "$$INSTALL_LIST" ] || grep '/$$' "$$INSTALL_LIST" >>"$$made" || true; } && \
	{ while IFS= read -r file || [ -n "$$file" ]; do printf '%s%s\n' "$$INSTALL_DESTDIR" "$$file"; done \
	  <"$$INSTALL_BUILD/install_manifest.txt"; LC_ALL=C sort -ru "$$made"; } >"$$INSTALL_LIST.new" && \
	rm -f "$$made" && mv -f "$$INSTALL_LIST.new" "$$INSTALL_LIST"

# Removes exactly the files the last install put in place, then the
# directories it made that are left empty. A file of the list that is gone
# already is named, and fails the command once the rest is removed.
uninstall:
	@test -f "$$INSTALL_LIST" || { echo "nothing installed from $$INSTALL_BUILD"; exit 1; }
	@missing=0; while IFS= read -r path || [ -n "$$path" ]; do \
	  case $$path in \
	    */) rmdir -- "$${path%/}" 2>/dev/null && echo "removed directory '$${path%/}'" ;; \
	    *) if [ -e "$$path" ] || [ -L "$$path" ]; then rm -fv -- "$$path"; \
	       else echo "uninstall: $$path was not there" >&2; missing=1; fi ;; \
	  esac; \
	done <"$$INSTALL_LIST"; rm -f -- "$$INSTALL_LIST"; exit $$missing

# The whole suite N times in a row (20 by default) on two CPUs kept busy,
# CORES=2,3 choosing them: a test that fails now and then shows. Not in CI.
.PHONY: soak
soak: tests
	scripts/soak $(BUILD) $(or $(N),20) $(CORES)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(DEB_OUT)
