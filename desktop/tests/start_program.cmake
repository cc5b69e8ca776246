# suite_start_program(<workdir> <output-variable> <command>...): starts a program of the suite
# offscreen with SUITE_START_CHECK set, in a folder and home of its own (settings files land
# there), and fails unless it ended with status 0; its stdout goes to <output-variable>.
function(suite_start_program workdir output)
  file(REMOVE_RECURSE "${workdir}")
  file(MAKE_DIRECTORY "${workdir}/home")
  set(ENV{HOME} "${workdir}/home")
  set(ENV{XDG_CONFIG_HOME} "${workdir}/home/.config")
  # Qt takes a runtime folder only when none but the user may enter it.
  file(MAKE_DIRECTORY "${workdir}/runtime")
  file(CHMOD "${workdir}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{XDG_RUNTIME_DIR} "${workdir}/runtime")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  set(ENV{SUITE_START_CHECK} 1)
  # Under LeakSanitizer: fontconfig's cache lives until the process ends (as in the Qt tests).
  file(WRITE "${workdir}/lsan.supp" "leak:libfontconfig.so\n")
  set(ENV{LSAN_OPTIONS} "suppressions=${workdir}/lsan.supp:$ENV{LSAN_OPTIONS}")
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY "${workdir}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} did not end cleanly: status ${status}\n${out}\n${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()
