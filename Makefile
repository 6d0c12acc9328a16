# The README's two commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DZARKOVEN_WERROR=ON
endif

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test bench deps build lint sanitize fuzz clean install uninstall

run: build
	./$(BUILD)/zarkoven $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/zarkoven_bench $(BUILD)

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# clang-format's layout and clang-tidy's checks, warnings as errors.
lint: build
	scripts/lint $(BUILD)

# The whole suite again under the address and undefined-behaviour sanitizers.
sanitize: deps
	@cmake -S . -B $(BUILD)-asan -DZARKOVEN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

# The fuzz targets (the load, the font reader), built with clang's libFuzzer
# and run for a bounded time each.
fuzz: deps
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DZARKOVEN_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target zarkoven_fuzz_load zarkoven_fuzz_font
	ctest --test-dir $(BUILD)-fuzz -L fuzz --output-on-failure

# The game, its manual page, the desktop entry and the icon under
# $(DESTDIR)$(PREFIX); the list of what went where stays in the build
# directory for uninstall.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed.txt

# Removes exactly the files the last install put in place.
uninstall:
	@test -f $(BUILD)/installed.txt || { echo "nothing installed from $(BUILD)"; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do rm -fv "$$file"; done < $(BUILD)/installed.txt
	@rm -f $(BUILD)/installed.txt

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
