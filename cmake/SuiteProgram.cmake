# Declares one program of the suite, called in the program's folder after its libraries:
#   suite_program(NAME name LIBS lib... CAPTION caption [START_ARGS arg...]
#                 [SAMPLE_ARGS arg...] [LAUNCHER source LAUNCHER_LIBS lib...])
# - the executable `name` from main.cpp of the folder (a main that calls platform::RunProgram),
#   linked with LIBS (its window side);
# - with LAUNCHER, `name` is instead the launcher built from `source` with LAUNCHER_LIBS
#   alone, of plain C++: it starts what can start before Qt is loaded and then executes the
#   program proper (target name-proper), which lies under the same name in the suite's
#   private folder, beside the render process;
# - its icon desktop/icons/<name>.svg, built in for its windows and installed; its desktop
#   entry desktop/entries/<name>.desktop.in, installed with Exec naming the installed
#   program; its manual page <name>.1 of the folder, where there is one;
# - the tests (desktop.entry.<name>, desktop.start.<name>): the entry is valid, and the
#   program started with START_ARGS shows a main window captioned CAPTION with its icon;
# - `make run P=<name>` starts it in the sample folder with SAMPLE_ARGS (@BUILD@ stands for
#   the build folder).
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/desktop/desktop_entry.cmake)
# Qt's SVG module brings the icon engine (a plugin) that draws the programs' icons.
find_package(Qt6 REQUIRED COMPONENTS Svg)
if(BUILD_TESTING)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
endif()

function(suite_program)
  cmake_parse_arguments(P "" "NAME;CAPTION;LAUNCHER" "LIBS;START_ARGS;SAMPLE_ARGS;LAUNCHER_LIBS"
    ${ARGN})
  set(program ${P_NAME})
  set(desktop ${PROJECT_SOURCE_DIR}/desktop)
  if(P_LAUNCHER)
    set(proper ${program}-proper)
    get_property(private_dir GLOBAL PROPERTY SUITE_PRIVATE_PROGRAM_DIR)
    get_property(private_install_dir GLOBAL PROPERTY SUITE_PRIVATE_PROGRAM_INSTALL_DIR)
    add_executable(${proper} main.cpp)
    set_target_properties(${proper} PROPERTIES OUTPUT_NAME ${program}
      RUNTIME_OUTPUT_DIRECTORY ${private_dir})
    install(TARGETS ${proper} RUNTIME DESTINATION ${private_install_dir})
    add_executable(${program} ${P_LAUNCHER})
    target_link_libraries(${program} PRIVATE ${P_LAUNCHER_LIBS})
    add_dependencies(${program} ${proper})
    suite_target(${program} PURE)
  else()
    set(proper ${program})
    add_executable(${program} main.cpp)
  endif()
  target_link_libraries(${proper} PRIVATE ${P_LIBS})
  suite_target(${proper})
  qt_add_resources(${proper} ${program}_icon PREFIX /icons BASE ${desktop}/icons
    FILES ${desktop}/icons/${program}.svg)

  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${desktop}/icons/${program}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${program}.1)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  set(template ${desktop}/entries/${program}.desktop.in)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/install/${program}.desktop)
  install(CODE "
    include(\"${desktop}/desktop_entry.cmake\")
    suite_write_desktop_entry(\"${template}\" \"${staged}\"
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
      TYPE FILE FILES \"${staged}\")")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${program})

  # The sample run's arguments, one a line, for scripts/run-sample.sh.
  list(JOIN P_SAMPLE_ARGS "\n" sample)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sample-args.txt "${sample}")

  if(BUILD_TESTING)
    set(checked ${CMAKE_CURRENT_BINARY_DIR}/${program}.desktop)
    suite_write_desktop_entry(${template} ${checked}
      ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program})
    add_test(NAME desktop.entry.${program} COMMAND ${DESKTOP_FILE_VALIDATE} ${checked})
    set_tests_properties(desktop.entry.${program} PROPERTIES
      FAIL_REGULAR_EXPRESSION "warning|hint" ENVIRONMENT "${SUITE_TEST_ENVIRONMENT}")
    add_test(NAME desktop.start.${program}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DCAPTION=${P_CAPTION}"
        "-DARGS=${P_START_ARGS}" -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/start-${program}
        -P ${desktop}/tests/start_check.cmake)
    set_tests_properties(desktop.start.${program} PROPERTIES
      TIMEOUT 120 ENVIRONMENT "${SUITE_TEST_ENVIRONMENT}")
  endif()
endfunction()
