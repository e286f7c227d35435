# Helpers shared by every folder: one library per component, one test program per test folder.

include(GoogleTest)

set(ZV_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# zv_add_library(<target> DEPS <targets...>)
# Builds every .cpp of the calling folder and its subfolders into the shared library <target>; the
# folder above is the include root, so code includes "ole/variant.h", "common/base129.h" and the
# like. Shared, so that a process holds one copy of each library however many modules link it.
function(zv_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_library(${target} SHARED ${sources})
  get_filename_component(include_root "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  target_include_directories(${target} PUBLIC "${include_root}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# zv_add_test_suite(<target> LABEL <label> DEPS <targets...>)
# Builds every .cpp of the calling folder and its subfolders (the *_test.cpp files; shared helpers
# are headers) into one GoogleTest program whose tests carry the
# CTest label <label>. The shared test main gives each program a fresh ZVXL_HOME.
function(zv_add_test_suite target)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} zv_test_support GTest::gmock)
  # Test programs spend their time in the libraries they test; optimising their own code only
  # lengthens the build (a quarter of the test programs' compile time at -O2).
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_MODE PRE_TEST)
endfunction()

# zv_add_benchmark(<target> DEPS <targets...>)
# One Google Benchmark program from <target>.cpp of the calling folder; `make bench` runs it.
function(zv_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZVXL_BENCH_OUTPUT}")
endfunction()

# Adds every direct subfolder of the calling folder that has a CMakeLists.txt.
function(zv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(child IN LISTS children)
    if(EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# zv_add_fuzz_corpus_test(<library folder under fuzz/> <target name> LABEL <label> DEPS <libs...>)
# Runs the fuzz target's body over its committed seeds in every test run, so each kept input stays
# a regression case: the target's own checks trap on a fault. One small program per target, since
# every target defines the same entry point.
function(zv_add_fuzz_corpus_test lib name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  set(target ${lib}_${name}_corpus_tests)
  add_executable(${target}
    "${PROJECT_SOURCE_DIR}/fuzz/${lib}/${name}_fuzzer.cpp"
    "${PROJECT_SOURCE_DIR}/tests/support/fuzz_corpus_test.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} zv_test_support)
  target_compile_definitions(${target} PRIVATE
    ZVXL_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/${lib}/corpus/${name}")
  gtest_discover_tests(${target} TEST_PREFIX "${lib}.${name}." PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_MODE PRE_TEST)
endfunction()

# zv_add_fuzz_target(<name> DEPS <libs...>)
# The libFuzzer program <name>_fuzzer from <name>_fuzzer.cpp of the calling folder under fuzz/,
# one of those the target fuzz_targets builds.
function(zv_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(target ${name}_fuzzer)
  add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${target})
endfunction()

# zv_embed_resources(<target> <namespace>)
# Compiles the resource texts (docs/ui-resources.md) in resources/*.ui of the calling folder, in
# name order, into <target> as `std::string_view <namespace>::ResourceText()`. The library enters
# them with ui::EnterLibraryResources before its first window.
function(zv_embed_resources target namespace)
  file(GLOB texts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.ui")
  list(SORT texts)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DNAMESPACE=${namespace}"
            "-DTEXTS=${texts}" -P "${ZV_CMAKE_DIR}/EmbedResources.cmake"
    DEPENDS ${texts} "${ZV_CMAKE_DIR}/EmbedResources.cmake"
    COMMENT "Embedding the resource texts of ${target}"
    # The list of texts is one argument: its ";" must reach cmake unbroken by the shell.
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

# zv_optimise_when_sanitized(<target>)
# The sanitized build is unoptimised: the data server's and the XML reader's inner loops then spend
# most of the sanitized tests' time in the standard containers' unoptimised code. Such a library is
# compiled at -O1 there, every check kept, and calls its own copies of those functions
# (-Bsymbolic-functions), which the unoptimised program and libraries would otherwise stand in for.
# An optimised sanitized build (`make fuzz`) keeps its own level.
function(zv_optimise_when_sanitized target)
  if(ZVXL_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
endfunction()
