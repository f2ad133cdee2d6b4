# The fuzz targets of the readers of the game's files. Each is a libFuzzer
# program built by clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# as a project of its own so that it is always built by clang, whatever
# compiler builds the rest. Its seeds are written at build time by a program
# of the main build into two folders: small seeds, fuzzed at libFuzzer's
# default length limit, and large ones, fuzzed with a larger limit.

find_program(VORTANA_CLANGXX NAMES clang++ clang++-14)
if(VORTANA_CLANGXX)
  execute_process(COMMAND ${VORTANA_CLANGXX} -print-resource-dir
    OUTPUT_VARIABLE clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB VORTANA_FUZZER_RUNTIME ${clang_resources}/lib/*/libclang_rt.fuzzer*.a)
endif()

# Target NAME runs `GENERATOR SMALL LARGE` to write the seeds into the two
# folders.
function(vortana_fuzz_seeds name generator small large)
  add_custom_command(OUTPUT ${small}.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${small} ${large}
    COMMAND ${generator} ${small} ${large}
    COMMAND ${CMAKE_COMMAND} -E touch ${small}.stamp
    DEPENDS ${generator}
    COMMENT "Writing the seed corpus of ${name}")
  add_custom_target(${name} ALL DEPENDS ${small}.stamp)
endfunction()

# vortana_fuzz_test(TEST PROJECT dir BUILD dir SEEDS dir seconds
#                   LARGE_SEEDS dir seconds max_len)
# Builds the project in PROJECT (it gets VORTANA_SOURCE_DIR and makes the
# program TEST) in BUILD, and adds the test TEST: the program fuzzes for the
# first number of seconds from the small seeds, then for the second from the
# large ones with -max_len set; any finding fails it. Without clang and its
# libFuzzer runtime there is no such target and no such test.
function(vortana_fuzz_test test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROJECT;BUILD" "SEEDS;LARGE_SEEDS")
  if(NOT VORTANA_CLANGXX OR NOT VORTANA_FUZZER_RUNTIME)
    message(STATUS "clang++ with its libFuzzer runtime not found: ${test} is not built")
    return()
  endif()
  list(GET arg_SEEDS 0 seeds)
  list(GET arg_SEEDS 1 seconds)
  list(GET arg_LARGE_SEEDS 0 large_seeds)
  list(GET arg_LARGE_SEEDS 1 large_seconds)
  list(GET arg_LARGE_SEEDS 2 large_max_len)
  include(ExternalProject)
  ExternalProject_Add(${test}
    SOURCE_DIR ${arg_PROJECT}
    BINARY_DIR ${arg_BUILD}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VORTANA_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DVORTANA_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DVORTANA_WERROR=${VORTANA_WERROR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(work ${arg_BUILD}-work)
  set(flags "-timeout=10 -rss_limit_mb=2048 -print_final_stats=1")
  add_test(NAME ${test}
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1/small\" \"$1/large\" && \"$2\" ${flags} -max_total_time=${seconds} \"$1/small\" \"$3\" && exec \"$2\" ${flags} -max_total_time=${large_seconds} -max_len=${large_max_len} \"$1/large\" \"$4\""
            ${test} ${work} ${arg_BUILD}/${test} ${seeds} ${large_seeds})
  set_tests_properties(${test} PROPERTIES TIMEOUT 120
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
