# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test test-sanitize build deps bench fuzz install clean

run: build
	./$(BUILD)/tolvu-player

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

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

bench: build
	XDG_RUNTIME_DIR=$$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24" bench/run.sh $(BUILD)

deps:
	./scripts/install-deps

install: build
	cmake --install $(BUILD)

# The file readers' fuzz targets, a short run each (FUZZ_SECONDS per target).
FUZZ_SECONDS ?= 30
fuzz: deps
	TOLVU_FUZZ_DEPS=1 ./scripts/install-deps
	./fuzz/run.sh $(FUZZ_SECONDS) $(CURDIR)/build-fuzz

clean:
	rm -rf $(BUILD)
