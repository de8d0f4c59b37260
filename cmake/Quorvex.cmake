# Build helpers shared by every folder of the project.

set(QV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2 and above.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QV_WARNINGS -Wno-restrict)
endif()
if(QV_WERROR)
  list(APPEND QV_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${QV_WARNINGS}>")

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Every sanitizer report ends a fuzz run, so libFuzzer keeps the input that made it.
if(QV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# qv_platform_library(NAME SOURCES...): a platform stand-in, a shared library
# whose symbols are all visible, with its include/ folder public.
function(qv_platform_library name)
  add_library(${name} SHARED ${ARGN})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
endfunction()

# qv_deliverable(NAME CORE SOURCES...): one of the eight deliverables as a shared
# library named exactly NAME (NAME.so), built from the static library CORE that
# holds its code (tests link CORE) plus the SOURCES that hold its exports.
# Only symbols marked QV_EXPORT leave the library.
function(qv_deliverable name core)
  add_library(${name} SHARED ${ARGN})
  target_link_libraries(${name} PRIVATE ${core})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_target_properties(${core} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${core} PUBLIC QV_BUILDING_${name})
  target_compile_definitions(${name} PRIVATE QV_BUILDING_${name})
endfunction()

# qv_test(NAME SOURCES... LIBS libs...): a GoogleTest program; every test in it
# is one ctest test.
function(qv_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qv_bench(NAME SOURCES... LIBS libs...): a Google Benchmark program, run by
# ./quorvex bench.
function(qv_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARKS ${name})
endfunction()

# qv_fuzz(NAME SOURCE LIBS libs...): a fuzz target defining LLVMFuzzerTestOneInput.
# In the fuzz preset it is a libFuzzer program; in every other build it is a test
# that feeds the seeds in fuzz/seeds/NAME (when present) and a fixed set of
# generated inputs through the same function, so it runs under the sanitizers too.
function(qv_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(QV_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QV_FUZZERS ${name})
  else()
    add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_test(NAME ${name}.replay COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
  endif()
endfunction()
