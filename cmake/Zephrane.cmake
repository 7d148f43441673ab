# Shared build settings and helpers for every target of the project.

option(ZP_BUILD_TESTS "Build the unit tests" ON)
option(ZP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZP_TSAN "Build with ThreadSanitizer (only the tests marked THREADS are meant to run)" OFF)
option(ZP_FUZZ "Build the libFuzzer targets (Clang only); all code gets coverage instrumentation" OFF)

# Where include lines start: a header is named by its owner's path, below
# libs/ or plugins/ (<structuredb/kdb_structure.h>, <zp2d/graphics/plot.h>),
# or below the root (<framework/shell/startup.h>, <tools/...>).
set(ZP_INCLUDE_ROOTS ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR}/plugins)

find_program(ZP_CCACHE ccache)
if(ZP_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZP_CCACHE})
endif()
# Paths compiled into the objects (__FILE__ in test failures and assertions,
# the debug information) are relative to the source folder: an object the
# compiler cache hands to another clone then names files of the clone that
# runs it, and the two clones' compiles hash alike. The compiler gets a
# source by its full path, or, through the cache, by one relative to the
# build folder (../../libs/..., as a unity batch includes its files): both are
# mapped. What no map reaches (the names in GCC's sanitizer checks and in
# ASan's descriptions of globals) stays as given, relative through the cache
# or in a batch. The debug information's compile folder is the source folder too
# ("."), so that a debugger or addr2line started there finds every source;
# files generated into the build folder keep its name (build/asan/...). The
# compiler takes the last map that fits a path.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
file(RELATIVE_PATH zp_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
file(RELATIVE_PATH zp_build_from_source ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
string(REGEX REPLACE "/+$" "" zp_source_from_build "${zp_source_from_build}")
string(REGEX REPLACE "/+$" "" zp_build_from_source "${zp_build_from_source}")
if(zp_source_from_build)
  add_compile_options(-ffile-prefix-map=${zp_source_from_build}/=)
endif()
if(zp_build_from_source)
  add_compile_options(-fdebug-prefix-map=${CMAKE_BINARY_DIR}=. -fdebug-prefix-map=${CMAKE_BINARY_DIR}/=${zp_build_from_source}/)
endif()

# GCC collects its garbage from the start of a unit on a heap of 128 MB;
# most of our units allocate less than a gigabyte in all, and with that as
# the first limit a compile takes some 8% less processor time for
# some 200 MB more memory at its peak.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=1048576)
endif()

# The LLVM linker links the sanitizer-built test programs several times
# faster than the system's default one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZP_HAVE_LLD)
if(ZP_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# CI's builds (the ones `make test` configures) fail on a warning in our own
# code; generated and third-party sources are compiled without ZP_WARNINGS.
option(ZP_WERROR "Treat warnings in the project's own code as errors" OFF)
set(ZP_WARNINGS -Wall -Wextra)
if(ZP_WERROR)
  list(APPEND ZP_WARNINGS -Werror)
endif()
if(ZP_SANITIZE AND ZP_TSAN)
  message(FATAL_ERROR "ZP_SANITIZE and ZP_TSAN exclude each other")
endif()
if(ZP_TSAN)
  set(ZP_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${ZP_SAN_FLAGS})
  add_link_options(${ZP_SAN_FLAGS})
elseif(ZP_SANITIZE)
  set(ZP_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZP_SAN_FLAGS})
  add_link_options(${ZP_SAN_FLAGS})
  # The sanitizer describes every global to its runtime, some four million
  # addresses in a test program: position independent, each is a relocation
  # that the linker writes and every start of the program applies. Fixed at
  # link time instead, a test program links in some 60% of the processor
  # time and starts some 7% faster; the programs users run stay PIE.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()
# The test builds link many programs side by side with their compiles: the
# LLVM linker's own threads then only add their cost of working together
# (a quarter of a link's processor time), not speed.
if(ZP_HAVE_LLD AND (ZP_SANITIZE OR ZP_TSAN))
  add_link_options(-Wl,--threads=1)
endif()

# A fuzz build instruments every library for coverage, not only the fuzz
# entry points: without it libFuzzer sees a few hundred edges and mutates blind.
if(ZP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZP_FUZZ needs Clang (configure with CMAKE_CXX_COMPILER=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(fuzz_targets)
endif()

# Every test runs with a timeout and with the sanitizers set to fail the run.
# Generous, for a loaded 2-core machine; a hang still ends. An abort (a
# failed assertion of Qt or the C library) prints its stack too.
# The leak check does not track the dynamic TLS of loaded libraries: with
# this compiler's runtime and this C library its record of the GL driver's
# blocks is at times wrong, and the check then crashes at exit (a few runs
# in a hundred of a GL test). Those blocks hold only the driver's own data.
set(ZP_TEST_TIMEOUT 300)
# Entries that start the program (or a driver) many times one after another:
# each start has the tests' hang bound (libs/testsupport/hang_bound.h), the
# entry as a whole this one.
set(ZP_PROGRAM_TEST_TIMEOUT 1500)
# What an entry keeps busy, for ctest -j: Mesa's software renderer draws on
# this many threads (LP_NUM_THREADS), and an entry that starts the program
# runs the program beside the test; the worker pool's users (contours,
# point mapping, isosurfaces) use up to ZP_POOL_TEST_PROCESSORS.
set(ZP_GL_TEST_PROCESSORS 2)
set(ZP_PROGRAM_TEST_PROCESSORS 2)
set(ZP_POOL_TEST_PROCESSORS 4)
# The pool users' entries paint large pictures hundreds of times: a few
# minutes on a loaded machine, this at most.
set(ZP_POOL_TEST_TIMEOUT 900)
# No test starts a session bus: with none, every process that talks to the X
# server forks to start one, and a child forked while another thread holds
# the sanitizer's allocator lock spins for ever. The test start-up
# (libs/testsupport/test_start.h) sets the same value in its own process.
set(ZP_TEST_SESSION_BUS "disabled:")
# A sanitizer's report (a leak at exit included) ends the process with 23, a
# code the program never ends with (0, 1, 2, 70): with the sanitizers' own 1 a
# run whose expected end is 1 (a failed batch run) hid what they found.
set(ZP_TEST_SANITIZER_EXIT 23)
# No test asks for a block of this many megabytes: one that does has found a
# count a file gave unbounded, and the sanitizer ends it with its report
# instead of its memset taking the machine's memory.
set(ZP_TEST_MAX_ALLOCATION_MB 4096)
set(ZP_TEST_ENV
  "DBUS_SESSION_BUS_ADDRESS=${ZP_TEST_SESSION_BUS}"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0:handle_abort=1:exitcode=${ZP_TEST_SANITIZER_EXIT}:max_allocation_size_mb=${ZP_TEST_MAX_ALLOCATION_MB}"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:handle_abort=1:exitcode=${ZP_TEST_SANITIZER_EXIT}"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
  "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config"
  "LC_ALL=C.UTF-8")

# Unity builds: a target's sources are compiled a few at a time as one unit,
# so the Qt and test-framework headers are parsed once per batch instead of
# once per file. scripts/unity_groups.py forms the batches at configure time:
# a batch joins only files with the same file-scope `using` lines and no
# file-scope name in common, and a file that defines a macro compiles alone.
# The test zp_unity_batches (scripts/unity_check.py) reads the built batches
# for internal functions of one name from two files; a file that must compile
# alone gets the source property SKIP_UNITY_BUILD_INCLUSION.
option(ZP_UNITY "Compile each target's sources in batches (unity build)" ON)
# Files per batch: fewer would parse the common headers more often, more
# would make a one-file change recompile more of its neighbours.
set(ZP_UNITY_BATCH 8)
# In a batch every file but the first is an included one, where GCC takes a
# class deriving from a type in an unnamed namespace (a test fixture) for one
# declared in a header; in a .cpp file that is what unnamed namespaces are for.
if(ZP_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZP_WARNINGS -Wno-subobject-linkage)
endif()

# Marks a target for batching; zp_unity_assign forms the batches.
function(zp_unity target)
  if(ZP_UNITY)
    set_property(GLOBAL APPEND PROPERTY ZP_UNITY_TARGETS ${target})
  endif()
endfunction()

# Once every target exists (the end of the top-level CMakeLists.txt): the
# batches of every marked target's own C++ sources. A batch is a source of
# our own in the target's build folder (<target>_unity/batchN.cxx) that
# includes its files by their path from the source folder, found through
# `-iquote` of that folder as the compiler is run from the build folder
# (../..): CMake's own batches include theirs by the full path, which the
# compiler then writes where no prefix map reaches (GCC's sanitizers take a
# source's name as included: UBSan's checks, ASan's globals), so an object
# the compiler cache handed to another clone named the first clone's files.
# The batched files stay in the target (for the Qt generators' scan) as
# files not compiled on their own.
function(zp_unity_assign)
  get_property(targets GLOBAL PROPERTY ZP_UNITY_TARGETS)
  if(NOT targets)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # A file that a target without batches compiles too stays out of every
  # batch: leaving it out of one target would leave it out of all in its folder.
  zp_targets_under(${CMAKE_SOURCE_DIR} all_targets)
  set(unbatched)
  foreach(target ${all_targets})
    if(NOT target IN_LIST targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        foreach(source ${sources})
          if(NOT source MATCHES "^\\$<")
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
            list(APPEND unbatched ${path})
          endif()
        endforeach()
      endif()
    endif()
  endforeach()
  set(manifest)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
      get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      if(NOT generated AND NOT skip AND EXISTS ${path} AND NOT relative MATCHES "^\\.\\./"
         AND NOT path IN_LIST unbatched)
        string(APPEND manifest "${target}\t${path}\n")
      endif()
    endforeach()
  endforeach()
  set(in ${CMAKE_BINARY_DIR}/unity-sources.txt)
  set(out ${CMAKE_BINARY_DIR}/unity-batches.txt)
  file(WRITE ${in} "${manifest}")
  execute_process(COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/scripts/unity_groups.py ${PROJECT_SOURCE_DIR} ${in} ${out}
    ${ZP_UNITY_BATCH}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/unity_groups.py could not form the unity batches")
  endif()
  # The source folder as the compiler sees it: Ninja runs every compile in
  # the build folder.
  set(root ${CMAKE_SOURCE_DIR})
  if(CMAKE_GENERATOR MATCHES "Ninja")
    file(RELATIVE_PATH root ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/+$" "" root "${root}")
    if(NOT root)
      set(root .)
    endif()
  endif()
  file(STRINGS ${out} lines)
  # A file that one target of a folder batches and another compiles alone
  # (the file property is the folder's) is compiled by the latter through a
  # batch of its own.
  set(batched)
  foreach(line ${lines})
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 path)
    list(GET fields 2 group)
    if(NOT group STREQUAL "-")
      get_target_property(dir ${target} SOURCE_DIR)
      list(APPEND batched "${dir}|${path}")
    endif()
  endforeach()
  set(batched_targets)
  foreach(line ${lines})
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 path)
    list(GET fields 2 group)
    get_target_property(dir ${target} SOURCE_DIR)
    if(group STREQUAL "-" AND "${dir}|${path}" IN_LIST batched)
      get_filename_component(stem ${path} NAME_WE)
      set(group _${stem})
    endif()
    if(NOT group STREQUAL "-")
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      if(NOT DEFINED zp_batch_${target}_${group})
        set(zp_batch_${target}_${group} "/* A unity batch of ${target} (cmake/Zephrane.cmake). */\n")
        if(NOT DEFINED zp_groups_${target})
          list(APPEND batched_targets ${target})
        endif()
        list(APPEND zp_groups_${target} ${group})
      endif()
      string(APPEND zp_batch_${target}_${group} "#include \"${relative}\"\n")
    endif()
  endforeach()
  foreach(target ${batched_targets})
    get_target_property(bindir ${target} BINARY_DIR)
    set(batches)
    foreach(group ${zp_groups_${target}})
      set(batch ${bindir}/${target}_unity/batch${group}.cxx)
      # Written only when it changes, so that a configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "${zp_batch_${target}_${group}}" @ONLY)
      list(APPEND batches ${batch})
    endforeach()
    # Batches link first, as CMake's own did: the order in which test
    # programs register their cases.
    get_target_property(sources ${target} SOURCES)
    set_property(TARGET ${target} PROPERTY SOURCES ${batches} ${sources})
    set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
    target_compile_options(${target} PRIVATE -iquote ${root})
  endforeach()
endfunction()

# Every target defined under DIR and its sub-folders.
function(zp_targets_under dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    zp_targets_under(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Once every target exists: Qt's code generators only where a target has
# work for them. Each one is a build step per target (a scan of its files and
# an extra object) even when it finds nothing. The scan is the generators'
# own: a target's listed sources and, beside each .cpp, the header of the same
# name; moc for the meta-object macros or an included .moc file, uic for an
# included ui_ header, rcc for a listed .qrc.
function(zp_qt_generators_assign)
  zp_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(moc ${target} AUTOMOC)
    get_target_property(uic ${target} AUTOUIC)
    get_target_property(rcc ${target} AUTORCC)
    if(NOT moc AND NOT uic AND NOT rcc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(files)
    set(need_moc OFF)
    set(need_uic OFF)
    set(need_rcc OFF)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      if(path MATCHES "\\.qrc$")
        set(need_rcc ON)
      elseif(path MATCHES "\\.(h|hh|hpp|cpp|cc|cxx)$" AND EXISTS ${path})
        list(APPEND files ${path})
        if(path MATCHES "\\.(cpp|cc|cxx)$")
          get_filename_component(stem ${path} NAME_WE)
          get_filename_component(folder ${path} DIRECTORY)
          foreach(header ${stem}.h ${stem}.hh ${stem}.hpp ${stem}_p.h)
            if(EXISTS ${folder}/${header})
              list(APPEND files ${folder}/${header})
            endif()
          endforeach()
        endif()
      endif()
    endforeach()
    if(files)
      list(REMOVE_DUPLICATES files)
    endif()
    foreach(file ${files})
      file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[<\"](ui_|moc_|[^\">]*\\.moc[\">])")
      foreach(hit ${hits})
        if(hit MATCHES "include[ \t]*[<\"]ui_")
          set(need_uic ON)
        else()
          set(need_moc ON)
        endif()
      endforeach()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOMOC ${need_moc} AUTOUIC ${need_uic} AUTORCC ${need_rcc})
  endforeach()
endfunction()

# Adds every direct sub-folder of DIR that has a CMakeLists.txt, except main/.
function(zp_add_subdirectories dir)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(leaf ${child} NAME)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT leaf STREQUAL "main" AND NOT leaf STREQUAL "tests")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zp_add_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose headers are named by their owner's path.
# Built only for the programs that link it: a build of the program alone
# leaves out what only the tests, tools and benchmarks use.
function(zp_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ZP_INCLUDE_ROOTS})
  target_compile_options(${name} PRIVATE ${ZP_WARNINGS})
  zp_unity(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ZP_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
  # fuzz/ also holds the read helpers that the replay tests link; its
  # libFuzzer targets themselves exist only in fuzz builds (zp_add_fuzzer).
  if((ZP_BUILD_TESTS OR ZP_FUZZ) AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/CMakeLists.txt)
    add_subdirectory(fuzz)
  endif()
endfunction()

# zp_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS dir... REGRESSIONS dir [DICT file] [OPTIONS -flag=value...])
# A libFuzzer target (fuzz builds only), run by `make fuzz` on its seed
# corpora and regression cases (folders in the source tree, never written
# by a run). The regression cases are also replayed by `make test`. OPTIONS
# are libFuzzer flags of the target's own (e.g. a -max_len below its largest
# seed, where long inputs only cost time).
function(zp_add_fuzzer name)
  cmake_parse_arguments(ARG "" "REGRESSIONS;DICT" "SOURCES;LIBS;CORPUS;OPTIONS" ${ARGN})
  if(NOT ZP_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZP_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
  add_dependencies(fuzz_targets ${name})
  set(dirs)
  foreach(dir ${ARG_CORPUS} ${ARG_REGRESSIONS})
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND dirs ${dir})
  endforeach()
  list(JOIN dirs "," dirs)
  set(dict "")
  if(ARG_DICT)
    get_filename_component(dict ${ARG_DICT} ABSOLUTE)
  endif()
  list(JOIN ARG_OPTIONS " " options)
  # One line per target for scripts/fuzz.sh: name|binary|seed folders|dictionary|libFuzzer options
  set_property(GLOBAL APPEND PROPERTY ZP_FUZZERS "${name}|${CMAKE_BINARY_DIR}/fuzz/bin/${name}|${dirs}|${dict}|${options}")
endfunction()

# The list of fuzz targets that scripts/fuzz.sh runs.
function(zp_write_fuzz_manifest)
  if(NOT ZP_FUZZ)
    return()
  endif()
  get_property(lines GLOBAL PROPERTY ZP_FUZZERS)
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${text}\n")
endfunction()

# Sets `processors` and `timeout` of a test entry in the calling function:
# its PROCESSORS and TIMEOUT arguments where given, else the default
# processors and ZP_TEST_TIMEOUT.
macro(zp_test_entry_limits default_processors)
  set(processors ${default_processors})
  if(ARG_PROCESSORS)
    set(processors ${ARG_PROCESSORS})
  endif()
  set(timeout ${ZP_TEST_TIMEOUT})
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
endmacro()

# zp_add_gtest(NAME SOURCES ... LIBS ... [GUI] [GL] [PROGRAM] [THREADS] [TIMEOUT S] [SHARDS N] [PROCESSORS N])
# Every test program gets one of the shared mains, each through the test
# start-up: the plain one (libs/testsupport); for GUI and GL tests the one
# that makes the QApplication first, with the program's modal guard
# (framework/testsupport); for PROGRAM tests, whose tests run in the program
# itself, the one that starts it first through the program's own start
# (startTestProgram, framework/shell/tests/testprogram.h). No test program
# defines a main of its own. GUI tests use the offscreen platform; GL tests
# (PROGRAM ones too) need the X server that the test command starts
# (xvfb-run) and Mesa's software renderer, on ZP_GL_TEST_PROCESSORS threads
# unless PROCESSORS says more. THREADS tests also run in a ThreadSanitizer
# build (label "threads", target threads_tests).
function(zp_add_gtest name)
  cmake_parse_arguments(ARG "GUI;GL;PROGRAM;THREADS" "TIMEOUT;SHARDS;PROCESSORS" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZP_WARNINGS})
  zp_unity(${name})
  if(ARG_PROGRAM)
    set(main_lib zp_gtest_program_main)
    set(ARG_GL ON)
  elseif(ARG_GUI OR ARG_GL)
    set(main_lib zp_gtest_qt_main)
  else()
    set(main_lib zp_gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main_lib} GTest::gtest GTest::gmock Threads::Threads)
  set(env ${ZP_TEST_ENV} ${ARG_ENV})
  set(processors 1)
  if(ARG_GL)
    list(APPEND env "LIBGL_ALWAYS_SOFTWARE=1" "QT_QPA_PLATFORM=xcb" "LP_NUM_THREADS=${ZP_GL_TEST_PROCESSORS}")
    set(processors ${ZP_GL_TEST_PROCESSORS})
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  zp_test_entry_limits(${processors})
  # SHARDS N: the program's cases run as N ctest entries (GoogleTest's own
  # sharding), so that a long program stays well inside its limit on a busy
  # or two-core machine; the first entry keeps the program's name.
  set(entries ${name})
  if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE 1 ${last})
      list(APPEND entries ${name}_${i})
    endforeach()
  endif()
  set(i 0)
  foreach(entry ${entries})
    add_test(NAME ${entry} COMMAND ${name})
    set(entry_env ${env})
    if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
      list(APPEND entry_env "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${i}")
    endif()
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${entry_env}" PROCESSORS ${processors})
    if(ARG_THREADS)
      set_tests_properties(${entry} PROPERTIES LABELS threads)
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  if(ARG_THREADS)
    set_property(GLOBAL APPEND PROPERTY ZP_THREAD_TESTS ${name})
  endif()
  # The program's ctest entries, for a property that every one of them needs.
  set_property(TARGET ${name} PROPERTY ZP_TEST_ENTRIES ${entries})
endfunction()

# zp_add_width_runs(NAME ENTRY FILTER pattern [GUI] [SHARDS n] [PROCESSORS n]): the test
# program's cases that match the pattern run again at each narrower vector
# width (ZP_SIMD=avx2, ZP_SIMD=scalar; the program's own entries run at the
# processor's widest), so that each fast path and its scalar reference are
# tested on a machine that has wider ones; SHARDS as zp_add_gtest's. On a
# machine without a width the cap leaves the narrower one it has.
function(zp_add_width_runs name entry)
  cmake_parse_arguments(ARG "GUI" "FILTER;TIMEOUT;SHARDS;PROCESSORS" "" ${ARGN})
  zp_test_entry_limits(1)
  set(shards 1)
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(width avx2 scalar)
    foreach(i RANGE 0 ${last})
      set(test ${name}_${entry}_${width})
      set(env ${ZP_TEST_ENV} "ZP_SIMD=${width}")
      if(i GREATER 0)
        set(test ${test}_${i})
      endif()
      if(shards GREATER 1)
        list(APPEND env "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${i}")
      endif()
      if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
      endif()
      add_test(NAME ${test} COMMAND ${name} --gtest_filter=${ARG_FILTER})
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}" LABELS widths
        PROCESSORS ${processors})
    endforeach()
  endforeach()
endfunction()

# zp_add_tool(NAME SOURCES ... LIBS ...): a developer driver under tools/, not
# installed. Built by the target `tools` (make tools), or when a build step or
# a test needs it; never by the program's own build.
function(zp_add_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZP_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_dependencies(tools ${name})
  zp_unity(${name})
endfunction()

# Every executable defined under DIR and its sub-folders (the benchmarks,
# whichever way each folder declares them).
function(zp_executables_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    zp_executables_under(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The tests marked THREADS, for the ThreadSanitizer build.
function(zp_add_thread_tests_target)
  get_property(tests GLOBAL PROPERTY ZP_THREAD_TESTS)
  add_custom_target(threads_tests)
  if(tests)
    add_dependencies(threads_tests ${tests})
  endif()
endfunction()

# zp_version_record(TARGET NAME SYMBOL)
# Every in-house library enters one version record before main runs. The
# registration is an object file that is linked into every program using the
# library (a static archive would drop it, since nothing calls into it); it
# also offers DW_<SYMBOL>Version(), the version text of the record.
function(zp_version_record target name symbol)
  set(ZP_VR_NAME ${name})
  set(ZP_VR_SYMBOL ${symbol})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_record.cpp.in ${out} @ONLY)
  add_library(${target}_version_record OBJECT EXCLUDE_FROM_ALL ${out})
  set_target_properties(${target}_version_record PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${target}_version_record PRIVATE version)
  target_sources(${target} INTERFACE $<TARGET_OBJECTS:${target}_version_record>)
  target_link_libraries(${target} INTERFACE version)
endfunction()

# zp_startup_objects(TARGET SOURCES ... [DEPS ...])
# Sources whose static objects must exist in every program that uses the
# library, even when nothing refers to them by name. They see the library's
# own headers and those of DEPS (not the library itself: that would be a cycle).
function(zp_startup_objects target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target}_startup OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
  set_target_properties(${target}_startup PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_compile_options(${target}_startup PRIVATE ${ZP_WARNINGS})
  target_include_directories(${target}_startup PRIVATE ${ZP_INCLUDE_ROOTS})
  target_link_libraries(${target}_startup PRIVATE ${ARG_DEPS})
  target_sources(${target} INTERFACE $<TARGET_OBJECTS:${target}_startup>)
endfunction()

# The ORB of the inter-process interface, found once for every target that
# uses it (PkgConfig::OMNIORB: the core, the dynamic part for type codes and
# Any, and omnithread).
function(zp_find_omniorb)
  if(TARGET PkgConfig::OMNIORB)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OMNIORB REQUIRED IMPORTED_TARGET GLOBAL omniORB4 omniDynamic4 omnithread4)
  find_program(ZP_OMNIIDL omniidl REQUIRED)
endfunction()

# zp_omniidl(OUT_SOURCES IDL [INCLUDES dir ...])
# Compiles one IDL file with the ORB's C++ back end (stubs, skeletons, type
# codes and Any support) into <binary dir>/include; the generated sources are
# returned in OUT_SOURCES. They are compiled without our warning flags: the
# code is the IDL compiler's, not ours.
function(zp_omniidl out_sources idl)
  cmake_parse_arguments(ARG "" "" "INCLUDES" ${ARGN})
  zp_find_omniorb()
  get_filename_component(stem ${idl} NAME_WE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${out_dir})
  set(includes)
  set(depends)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND includes -I${dir})
    file(GLOB idls ${dir}/*.idl)
    list(APPEND depends ${idls})
  endforeach()
  set(generated ${out_dir}/${stem}.hh ${out_dir}/${stem}SK.cc ${out_dir}/${stem}DynSK.cc)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${ZP_OMNIIDL} -bcxx -Wba -C${out_dir} ${includes} ${idl}
    DEPENDS ${idl} ${depends}
    COMMENT "omniidl ${stem}.idl"
    VERBATIM)
  set_source_files_properties(${out_dir}/${stem}SK.cc ${out_dir}/${stem}DynSK.cc PROPERTIES
    COMPILE_OPTIONS "-w" SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  set_source_files_properties(${out_dir}/${stem}.hh PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  set(${out_sources} ${generated} PARENT_SCOPE)
endfunction()
