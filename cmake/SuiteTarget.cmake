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
    SUITE_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_PREFIX}"
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
