# Build options that instrument the whole build (use a build folder of their own):
#  VARLUNE_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer in every target, so the engine's tests report
#    memory errors and undefined behaviour as failures.
#  VARLUNE_BUILD_FUZZERS: the libFuzzer harnesses of the engine's readers (clang only). Every target is compiled
#    with coverage feedback for the fuzzer and with both sanitizers, so a finding in any layer stops the run.
option(VARLUNE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VARLUNE_BUILD_FUZZERS "Build the libFuzzer harnesses (needs clang)" OFF)

set(VARLUNE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(VARLUNE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VARLUNE_BUILD_FUZZERS needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ "
                        "-DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${VARLUNE_SANITIZER_FLAGS})
  add_link_options(${VARLUNE_SANITIZER_FLAGS})
  enable_testing()  # the harnesses' CTest runs, also in a build without the test suites
elseif(VARLUNE_SANITIZE)
  add_compile_options(${VARLUNE_SANITIZER_FLAGS})
  add_link_options(${VARLUNE_SANITIZER_FLAGS})
endif()
