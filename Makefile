# Entry points for people and CI. Everything installs what it needs first.
JOBS ?= $(shell nproc)
DEV := build/dev
REL := build/release

.PHONY: deps configure build run test screenshots bench fuzz fuzz-run package package-test clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset dev >/dev/null

build: configure
	@cmake --build --preset dev -j $(JOBS)

run: configure
	@cmake --build --preset dev -j $(JOBS) --target tessel
	@bash scripts/run.sh $(DEV)/tessel

test: build
	@cd $(DEV) && ctest --output-on-failure -j $(JOBS)

screenshots: build
	@QT_QPA_PLATFORM=offscreen $(DEV)/tests/gui/screenshots $(DEV)/screenshots
	@echo "screenshots in $(DEV)/screenshots"

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@bash scripts/bench.sh $(REL)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target fuzz_all

# Every fuzz target for SECONDS seconds each, from the seeds in fuzz/corpus.
SECONDS ?= 60
fuzz-run: fuzz
	@bash scripts/fuzz-run.sh build/fuzz $(SECONDS)

# The Debian package (build/package/package/tessel_<version>_<arch>.deb) and its check.
package: deps
	@JOBS=$(JOBS) bash scripts/package.sh

package-test: deps
	@JOBS=$(JOBS) bash scripts/package-test.sh

# Only build output: projects live in the user's data folder, not here.
clean:
	rm -rf build
