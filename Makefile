# Entry points. `make test` sets up a fresh Debian machine (as root), builds and runs every test;
# `make test SANITIZE=1` does the same with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own; `make bench` builds and runs the benchmarks.

JOBS      ?= $(shell nproc)
SANITIZE  ?=
BUILD_DIR ?= build/$(if $(SANITIZE),sanitize,main)
BENCH_DIR ?= build/bench
CTEST_ARGS ?=

CMAKE_FLAGS = -G Ninja $(if $(SANITIZE),-DCMAKE_BUILD_TYPE=Debug -DZVXL_SANITIZE=ON,-DCMAKE_BUILD_TYPE=RelWithDebInfo)

.PHONY: all test build bootstrap bench clean

all: build

bootstrap:
	@tools/bootstrap

$(BUILD_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: bootstrap $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

$(BENCH_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVXL_BENCH=ON

bench: bootstrap $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/benchmarks/*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf build
