# The README's two commands: `make run` and `make test`.
SHELL := /bin/bash
ROOT := $(CURDIR)
JOBS ?= $(shell nproc)
TEST_DIR := build/asan
RUN_DIR := build/release

# A fresh clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := time_macros,include_file_mtime,include_file_ctime

CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all deps test run build-test build-run clean

all: build-run

deps:
	@bash scripts/install-deps.sh

$(TEST_DIR)/build.ninja: CMakeLists.txt | deps
	@cmake -S . -B $(TEST_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DZP_SANITIZE=ON -DZP_BUILD_TESTS=ON >/dev/null

$(RUN_DIR)/build.ninja: CMakeLists.txt | deps
	@cmake -S . -B $(RUN_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DZP_SANITIZE=OFF -DZP_BUILD_TESTS=OFF >/dev/null

build-test: deps $(TEST_DIR)/build.ninja
	@cmake $(TEST_DIR) >/dev/null
	@ninja -C $(TEST_DIR) -j $(JOBS)

build-run: deps $(RUN_DIR)/build.ninja
	@cmake $(RUN_DIR) >/dev/null
	@ninja -C $(RUN_DIR) -j $(JOBS)

# Every test under one virtual X server: GL tests draw with Mesa's software renderer.
test: build-test
	@cd $(TEST_DIR) && xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --output-on-failure --timeout 300 -j $(JOBS)

run: build-run
	@bash scripts/run.sh $(RUN_DIR)

clean:
	rm -rf build
