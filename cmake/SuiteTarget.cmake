# Common compile settings for every target of the suite: warnings on, sanitizers when asked.
function(suite_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # g++ 12 at -O3 reports an overlapping memcpy inside its own string code for plain
  # `"x" + std::to_string(n)` and `s = "."` (a two-line function shows it; -O2, g++ 13 and
  # clang do not): a false positive that fails every Release build with -Werror.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(SUITE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# What every test runs with: the offscreen platform, one locale, and a runtime folder of the
# build's own (Qt otherwise makes one in the temporary folder and leaves it there). The test
# binaries' mains set the runtime folder themselves (gtest_discover_tests keeps only the first
# entry of a list of variables).
set(SUITE_TEST_RUNTIME_DIR ${PROJECT_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${SUITE_TEST_RUNTIME_DIR})
file(CHMOD ${SUITE_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(SUITE_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_RUNTIME_DIR=${SUITE_TEST_RUNTIME_DIR}")

# Gives the tests added with add_test in the calling folder the environment of every test.
function(suite_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${SUITE_TEST_ENVIRONMENT}")
  endif()
endfunction()

# A GoogleTest executable registered with ctest. Usage:
#   suite_test(NAME name PREFIX lib. [QT] SOURCES a.cpp b.cpp LIBS lib1 lib2)
# PREFIX (required): the library's or program's name and ".", put in front of every test's
# name in ctest, so that `ctest -R '^lib\.'` selects them. Parameterised tests are named by
# their index, never by the bytes of their parameters, so a name is the same in every build.
# QT: the binary runs with one application object of the suite (widgets, event handlers).
# Every test binary links suite_test_support (the recording dialog answerer, scratch folders).
function(suite_test)
  cmake_parse_arguments(T "QT" "NAME;PREFIX" "SOURCES;LIBS" ${ARGN})
  if(NOT T_PREFIX MATCHES "^[a-z_]+\\.$")
    message(FATAL_ERROR "suite_test(${T_NAME}): PREFIX must be the library's name and \".\"")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  suite_target(${T_NAME})
  if(T_QT)
    set(main suite_qt_test_main)
  else()
    set(main suite_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} suite_test_support GTest::gtest ${main})
  target_compile_definitions(${T_NAME} PRIVATE
    SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SUITE_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    SUITE_PICTURE_DIR="${PROJECT_BINARY_DIR}/test-pictures")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_PREFIX}"
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
