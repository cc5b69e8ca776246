# Common compile settings for every target of the suite: warnings on, sanitizers when asked.
#   suite_target(target [PURE])
# PURE: a target of plain C++ (common/core, common/print, a program's core): no Qt header may
# be included in its sources, checked when compiling (cmake/pure_guard.h) and no Qt library
# may reach it with its headers, checked when configuring (suite_check_pure).
function(suite_target target)
  cmake_parse_arguments(S "PURE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wsuggest-override)
  if(S_PURE)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/pure_guard.h)
    # Once every folder is read, when the target's libraries are all known (the arguments of
    # a deferred call are read when it runs, hence the name spelled out now).
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL suite_check_pure [[${target}]])")
  endif()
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

# Fails the configuration when a Qt library reaches the pure `target` with its headers, that is
# through its own libraries or the public ones of the libraries it links (a static library's
# private Qt, $<LINK_ONLY:...>, is only linked and stays allowed).
function(suite_check_pure target)
  set(seen "")
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item OR item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt[0-9]*::")
      message(FATAL_ERROR "${target} is pure (suite_target PURE) but ${item} reaches it "
        "with its headers through: ${target} ${via_${item}}")
    endif()
    if(TARGET ${item})
      get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
      if(more)
        foreach(m IN LISTS more)
          if(NOT DEFINED via_${m})
            set(via_${m} "${via_${item}} ${item}")
          endif()
        endforeach()
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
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

# Adds the tests/ folder of the calling folder when the tests are built (BUILD_TESTING).
macro(suite_tests)
  if(BUILD_TESTING)
    add_subdirectory(tests)
  endif()
endmacro()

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
