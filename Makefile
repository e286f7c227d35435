# Entry points. `make test` sets up a fresh Debian machine (as root), builds and runs every test;
# `make run` builds and starts the add-in shell zvxl on the bundled sample cube (SCRIPT=file runs
# that script after the crosstab is laid out, instead of the prompt);
# `make test SANITIZE=1` does the same with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own; `make bench` builds and runs the benchmarks, `make bench-peer` the data
# server against its peer; `make fuzz` builds the fuzz targets with clang and libFuzzer and runs
# each for FUZZ_SECONDS; `make fuzz-build` only builds them. The sanitizer build compiles the fuzz
# targets too (from its own objects), so CI keeps them building.
# `make soak` runs random save/load chains against zvxl (tools/soak): SOAK_CHAINS chains from
# SOAK_SEED on SOAK_JOBS cores; a mismatch ends it non-zero with a reduced script for each kind.
# `make cluster` starts a local two-shard column-store cluster (tools/cluster), `make cluster-stop`
# stops it.

JOBS      ?= $(shell nproc)
SANITIZE  ?=
BUILD_DIR ?= build/$(if $(SANITIZE),sanitize,main)
BENCH_DIR ?= build/bench
FUZZ_DIR  ?= build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_BUILD_TYPE ?= RelWithDebInfo
CTEST_ARGS ?=
SCRIPT    ?=
SAMPLE_CUBE = $(BUILD_DIR)/samples/sales.mdc
PEER_DIR  ?= build/peer
PEER_THREADS ?= 8
PEER_FACTS ?= 1000000 5000000
PEER_PASSES ?= 10
FIRST_FACTS ?= 50000000
FIRST_RUNS ?= 3
SOAK_CHAINS ?= 2000
SOAK_SEED ?= 1
SOAK_JOBS ?= $(shell nproc)
CLUSTER_DIR ?= build/cluster
CLUSTER_FACTS ?= 50000000

# The plain build compiles the benchmarks too (without running them), so that they cannot break
# unnoticed; `make bench` runs them from a Release build of their own. The sanitizer build is
# clang's: the same checks, in two fifths less compile time than gcc's at -O0; it builds the fuzz
# targets from the same objects (ZVXL_FUZZ, without the coverage that only fuzzing needs), which a
# build of their own compiled all over again.
CLANG_FLAGS = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
CMAKE_FLAGS = -G Ninja $(if $(SANITIZE),-DCMAKE_BUILD_TYPE=Debug -DZVXL_SANITIZE=ON -DZVXL_FUZZ=ON -DZVXL_FUZZ_COVERAGE=OFF $(CLANG_FLAGS),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVXL_BENCH=ON)

.PHONY: all test build run soak bootstrap bench bench-peer bench-cluster fuzz fuzz-build clean cluster cluster-stop

all: build

bootstrap:
	@tools/bootstrap

$(BUILD_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: bootstrap $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The main job: a new workbook with the sample cube's default crosstab, printed, then the prompt.
run: build
	$(BUILD_DIR)/zvxl/zvxl -cmd 'open "$(SAMPLE_CUBE)"; attach; show' $(SCRIPT)

# Random save/load chains (docs/soak.md); the reduced scripts of what it finds are kept in
# the build folder's soak-findings.
soak: build
	python3 tools/soak/soak.py --zvxl $(BUILD_DIR)/zvxl/zvxl --samples $(BUILD_DIR)/samples \
	  --chains $(SOAK_CHAINS) --seed $(SOAK_SEED) --jobs $(SOAK_JOBS) --findings $(BUILD_DIR)/soak-findings

$(BENCH_DIR)/build.ninja: | bootstrap
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVXL_BENCH=ON

bench: bootstrap $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/benchmarks/*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

# The data server against a columnar analytical engine (an npm package that
# tools/install-bench-peer puts into PEER_DIR) on the benchmark cube's crosstab at each of
# PEER_FACTS, both on PEER_THREADS threads; every cell is compared first. Then the time to the
# first crosstab of a fresh process at FIRST_FACTS (the cube and the peer's file are made once in
# PEER_DIR and kept), FIRST_RUNS times. Never part of `make test`.
bench-peer: bootstrap $(BENCH_DIR)/build.ninja
	tools/install-bench-peer $(PEER_DIR)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target zvds_crosstab_answers zvds_first_crosstab
	@set -e; for facts in $(PEER_FACTS); do \
	  answers=$(PEER_DIR)/answers-$$facts.json; \
	  ZVXL_HOME=$(abspath $(PEER_DIR))/home ZVDS_THREADS=$(PEER_THREADS) $(BENCH_DIR)/bench/zvds/zvds_crosstab_answers $$facts $(PEER_PASSES) $$answers; \
	  NODE_PATH=$(PEER_DIR)/node_modules node bench/zvds/peer/crosstab_peer.js $$answers $(PEER_THREADS) $(PEER_PASSES); \
	done
	bench/zvds/peer/first_crosstab.sh $(FIRST_FACTS) $(PEER_DIR)/first-$(FIRST_FACTS) $(BENCH_DIR) \
	  $(PEER_DIR) $(PEER_THREADS) $(FIRST_RUNS)

# A local column-store cluster of two shards (tools/cluster) in CLUSTER_DIR, for trying remote cubes
# whose facts live there (docs/cube-format.md); `make cluster-stop` stops it and removes nothing.
cluster: bootstrap
	tools/cluster start $(CLUSTER_DIR)

cluster-stop:
	tools/cluster stop $(CLUSTER_DIR)

# The benchmark crosstab over CLUSTER_FACTS facts from the local cluster against the same cube
# opened locally (bench/zvds/zvds_cluster_bench.cpp), in one run, in a home folder of its own.
bench-cluster: bootstrap $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS) --target zvds_cluster_bench
	tools/cluster start $(CLUSTER_DIR)
	home=$$(mktemp -d) && ZVXL_HOME=$$home $(BENCH_DIR)/bench/zvds/zvds_cluster_bench \
	  $(CLUSTER_FACTS) $${CLUSTER_PORT:-18120}; status=$$?; rm -rf "$$home"; exit $$status

# The fuzz targets and only the libraries they link, in a sanitized clang build of their own
# (FUZZ_BUILD_TYPE, optimised unless told otherwise, since `make fuzz` runs them).
fuzz-build: bootstrap
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(FUZZ_BUILD_TYPE) -DZVXL_SANITIZE=ON \
	  -DZVXL_FUZZ=ON -DZVXL_FUZZ_COVERAGE=ON $(CLANG_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

# Every target under fuzz/ runs for FUZZ_SECONDS. New inputs go to the build folder; the committed
# seeds under fuzz/<library>/corpus/<target>/ are only read (add an input there by hand to keep it
# as a regression case of `make test`).
fuzz: fuzz-build
	@set -e; for target in $(FUZZ_DIR)/fuzz/*/*_fuzzer; do \
	  lib=$$(basename $$(dirname $$target)); name=$$(basename $$target _fuzzer); \
	  dict=fuzz/$$lib/$$name.dict; [ -f $$dict ] || dict=fuzz/$$lib/$$lib.dict; \
	  found=$$(dirname $$target)/corpus-$$name; \
	  mkdir -p $$found $(FUZZ_DIR)/artifacts; echo "== $$target"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) $$([ -f $$dict ] && echo -dict=$$dict) \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/ $$found fuzz/$$lib/corpus/$$name; \
	done

clean:
	rm -rf build
