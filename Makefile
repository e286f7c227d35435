# Entry points. `make test` sets up a fresh Debian machine (as root), builds and runs every test;
# `make test SANITIZE=1` does the same with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own; `make bench` builds and runs the benchmarks; `make fuzz` builds the
# fuzz targets with clang and libFuzzer and runs each for FUZZ_SECONDS.

JOBS      ?= $(shell nproc)
SANITIZE  ?=
BUILD_DIR ?= build/$(if $(SANITIZE),sanitize,main)
BENCH_DIR ?= build/bench
FUZZ_DIR  ?= build/fuzz
FUZZ_SECONDS ?= 60
CTEST_ARGS ?=

CMAKE_FLAGS = -G Ninja $(if $(SANITIZE),-DCMAKE_BUILD_TYPE=Debug -DZVXL_SANITIZE=ON,-DCMAKE_BUILD_TYPE=RelWithDebInfo)

.PHONY: all test build bootstrap bench fuzz clean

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

# New inputs go to the build folder; the committed seeds under fuzz/corpus are only read (add an
# input there by hand to keep it as a regression case of `make test`).
fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target xml_parser_fuzzer translator_fuzzer
	mkdir -p $(FUZZ_DIR)/corpus $(FUZZ_DIR)/translator_corpus $(FUZZ_DIR)/artifacts
	$(FUZZ_DIR)/xml_parser_fuzzer -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/xml.dict \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/ $(FUZZ_DIR)/corpus fuzz/corpus
	$(FUZZ_DIR)/translator_fuzzer -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/xml.dict \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/ $(FUZZ_DIR)/translator_corpus fuzz/translator_corpus

clean:
	rm -rf build
