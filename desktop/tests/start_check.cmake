# Starts one program with SUITE_START_CHECK set, in a folder and home of its own (settings
# files land there), and checks that it showed its main window with its caption and icon
# and ended cleanly. Arguments: PROGRAM, CAPTION, ARGS (a list), WORKDIR.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/home")
set(ENV{HOME} "${WORKDIR}/home")
set(ENV{XDG_CONFIG_HOME} "${WORKDIR}/home/.config")
set(ENV{XDG_RUNTIME_DIR} "${WORKDIR}")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{SUITE_START_CHECK} 1)
# Under LeakSanitizer: fontconfig's cache lives until the process ends (as in the Qt tests).
file(WRITE "${WORKDIR}/lsan.supp" "leak:libfontconfig.so\n")
set(ENV{LSAN_OPTIONS} "suppressions=${WORKDIR}/lsan.supp:$ENV{LSAN_OPTIONS}")
execute_process(COMMAND "${PROGRAM}" ${ARGS}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
set(report "status ${status}\nstdout:\n${out}\nstderr:\n${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} did not end cleanly: ${report}")
endif()
string(FIND "${out}" "shown: icon=yes caption=${CAPTION}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no window captioned \"${CAPTION}\" with an icon: ${report}")
endif()
