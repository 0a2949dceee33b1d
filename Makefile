# The two set-up commands of the README, and the others. Each installs the
# Debian packages it needs first (scripts/install-deps), and only those.
BUILD ?= build
JOBS  ?= $(shell nproc)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test test-sanitize build player deps bench fuzz install clean

# Builds the player alone, without the tests and the benchmarks, and starts it.
run: player
	$(BUILD)/tolvu-player

player:
	./scripts/install-deps run
	$(CONFIGURE)
	cmake --build $(BUILD) --target tolvu-player -j $(JOBS)

test: build
	cd $(BUILD) && XDG_RUNTIME_DIR=$$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24" \
		ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own; a finding fails the test that made it. The
# tests run one at a time: several times slower under the sanitizers, tests
# side by side on one display would take each other's keyboard focus.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVU_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && XDG_RUNTIME_DIR=$$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24" \
		ctest --output-on-failure -j 1

# Everything: the player, the tests and the benchmarks.
build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	./scripts/install-deps test

# The player and the benchmarks, run under an X server of their own.
bench:
	./scripts/install-deps bench
	$(CONFIGURE)
	cmake --build $(BUILD) --target tolvu-player benchmarks -j $(JOBS)
	XDG_RUNTIME_DIR=$$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24" bench/run.sh $(BUILD)

# Installs the player, its desktop entry and its icon under /usr/local,
# through sudo when not run as root.
SUDO = $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
install: player
	$(SUDO) cmake --install $(BUILD)

# The file readers' fuzz targets, a short run each (FUZZ_SECONDS per target).
FUZZ_SECONDS ?= 30
fuzz:
	./scripts/install-deps fuzz
	./fuzz/run.sh $(FUZZ_SECONDS) $(CURDIR)/build-fuzz

clean:
	rm -rf $(BUILD)
