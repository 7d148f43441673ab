# The README's two commands: `make run` and `make test`.
SHELL := /bin/bash
ROOT := $(CURDIR)
JOBS ?= $(shell nproc)
TEST_DIR := build/asan
TSAN_DIR := build/tsan
RUN_DIR := build/release
FUZZ_DIR := build/fuzz
# make fuzz: seconds per target, targets run at once, and a subset by name
# (e.g. FUZZ_TARGETS="kdb_fuzz_structure xml_fuzz_setfile"; default all).
FUZZ_TIME ?= 300
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?=

# A fresh clone in another folder reuses the compiler cache: paths below the
# clone are hashed, and given to the compiler, relative to the build folder
# (the unity batches include their files by relative paths too), and the
# paths compiled into the objects are relative (cmake/Zephrane.cmake), so an
# object from the cache names no other clone.
# The test zp_compiler_cache_clones (scripts/cache_clones_check.py) builds a
# small project with these settings in two clones and fails on a miss.
export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := time_macros,include_file_mtime,include_file_ctime

CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all deps test test-steps run bench tools build-test build-tsan build-run build-fuzz fuzz icons-sheet clean

all: build-run

deps:
	@bash scripts/install-deps.sh

# The test builds are CI's: a warning in our own code fails them. Their
# debug information is line tables only (-g1): enough for the sanitizers'
# stack traces with file and line, at a fraction of the compile, link and
# disk cost of full debug information.
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZP_BUILD_TESTS=ON -DZP_WERROR=ON

# A tree is configured on every build (the Qt generators' scan and the unity
# batches are made at configure time), once: with its flags when it is new.
configure = if [ -f $(1)/build.ninja ]; then cmake $(1); else cmake -S . -B $(1) $(CMAKE_COMMON) $(2); fi >/dev/null
TEST_TREE_FLAGS := $(TEST_FLAGS) -DZP_SANITIZE=ON
TSAN_TREE_FLAGS := $(TEST_FLAGS) -DZP_TSAN=ON
RUN_TREE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DZP_SANITIZE=OFF -DZP_BUILD_TESTS=OFF

build-test: deps
	@$(call configure,$(TEST_DIR),$(TEST_TREE_FLAGS))
	@ninja -C $(TEST_DIR) -j $(JOBS)

# Only the tests marked THREADS are built and run under ThreadSanitizer.
build-tsan: deps
	@$(call configure,$(TSAN_DIR),$(TSAN_TREE_FLAGS))
	@ninja -C $(TSAN_DIR) -j $(JOBS) threads_tests

build-run: deps
	@$(call configure,$(RUN_DIR),$(RUN_TREE_FLAGS))
	@ninja -C $(RUN_DIR) -j $(JOBS)

# Every test under one virtual X server: GL tests draw with Mesa's software
# renderer. Ends with the processor time the builds and the tests took.
test:
	@bash scripts/cpu-time.sh "make test" $(MAKE) --no-print-directory test-steps

test-steps: build-test build-tsan
	@cd $(TSAN_DIR) && ctest --output-on-failure --no-label-summary --timeout 300 -j $(JOBS) -L threads
	@cd $(TEST_DIR) && xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --output-on-failure --no-label-summary --timeout 300 -j $(JOBS)

# libFuzzer targets built with Clang, the sanitizers and coverage on every
# library. Not part of make test; the inputs they once failed on are
# replayed by make test.
$(FUZZ_DIR)/build.ninja: CMakeLists.txt
	@bash scripts/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_DIR) $(CMAKE_COMMON) -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DZP_SANITIZE=ON -DZP_FUZZ=ON -DZP_BUILD_TESTS=OFF >/dev/null

build-fuzz: $(FUZZ_DIR)/build.ninja
	@bash scripts/install-deps.sh fuzz
	@cmake $(FUZZ_DIR) >/dev/null
	@ninja -C $(FUZZ_DIR) -j $(JOBS) fuzz_targets

fuzz: build-fuzz
	@bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_TIME) $(FUZZ_JOBS) $(FUZZ_TARGETS)

run: build-run
	@bash scripts/run.sh $(RUN_DIR)

# The developer drivers, in build/release/bin.
tools: deps
	@$(call configure,$(RUN_DIR),$(RUN_TREE_FLAGS))
	@ninja -C $(RUN_DIR) -j $(JOBS) tools

# Speed figures on the optimised build (not part of make test): structure and
# record-file reading, the 3D geometry build of a million-tetrahedron cube,
# its plane cuts and isosurfaces, the painting of xy graphs of a long sweep,
# the banded contour fill of 2D meshes up to a million triangles, the 2D
# view's paint, pan and zoom of such a plot, then the program's own window
# driven by synthetic input (2D pan and zoom, 3D rotation, the pauses of an
# open up to a million tetrahedra), then a batch image of the
# million-tetrahedron structure, end to end, and batch images with set files
# of 16,384 markers and of 367,000 labels; the same 2D and 3D work side by
# side with outside libraries when their Python modules are (or can be)
# installed; last, the whole open of a file of every shape at 20 MB, batch
# and remote, held to the bounds of the open-cost tests (scripts/open-costs.sh).
bench: build-run
	@ninja -C $(RUN_DIR) -j $(JOBS) benchmarks
	@cd $(RUN_DIR) && ./bin/kdb_read_bench --dir bench-data $(BENCH_ARGS)
	@cd $(RUN_DIR) && QT_QPA_PLATFORM=offscreen ./bin/bench_gdb_build
	@cd $(RUN_DIR) && QT_QPA_PLATFORM=offscreen ./bin/bench_gdb_cut
	@cd $(RUN_DIR) && QT_QPA_PLATFORM=offscreen ./bin/bench_isosurface
	@cd $(RUN_DIR) && QT_QPA_PLATFORM=offscreen ./bin/bench_xygraph_paint
	@cd $(RUN_DIR) && QT_QPA_PLATFORM=offscreen ./bin/bench_mesh_bands
	@cd $(RUN_DIR) && QT_QPA_PLATFORM=offscreen ./bin/bench_mesh_layers
	@bash scripts/bench-anchor-2d.sh $(RUN_DIR)
	@bash scripts/bench-window.sh $(RUN_DIR)
	@bash scripts/bench-batch.sh $(RUN_DIR)
	@bash scripts/bench-setfiles.sh $(RUN_DIR)
	@bash scripts/bench-anchor-3d.sh $(RUN_DIR)
	@bash scripts/open-costs.sh $(RUN_DIR) shapes

# Every icon with its name in one picture: build/release/icons-sheet.png.
icons-sheet: build-run
	@ninja -C $(RUN_DIR) icons-sheet

clean:
	rm -rf build
