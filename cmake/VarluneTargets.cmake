# Helpers that keep every subsystem's CMakeLists short and alike.

# varlune_test(NAME SOURCES... LIBS ...): a GoogleTest program registered with CTest, run from the source folder
# so that tests find their testdata beside them.
function(varlune_test name)
  if(NOT VARLUNE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VARLUNE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# varlune_benchmark(NAME SOURCES... LIBS ...): a Google Benchmark program (not run by CTest).
function(varlune_benchmark name)
  if(NOT VARLUNE_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
