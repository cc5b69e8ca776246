# Starts every built program as `make run` does (scripts/run-sample.sh, offscreen, ended by the
# start check) on a sample folder of the test's own, with a home of its own: the programs'
# settings land in the sample folder, and nothing of theirs in the home (no ~/Documents with
# settings or output in it, no configuration). Arguments: SCRIPT, BUILD, PROGRAMS, WORKDIR.
cmake_policy(SET CMP0057 NEW)  # IN_LIST
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/home")
set(ENV{HOME} "${WORKDIR}/home")
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{XDG_DATA_HOME})
set(ENV{XDG_RUNTIME_DIR} "${WORKDIR}")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{SUITE_START_CHECK} 1)
set(ENV{SUITE_SAMPLE_DIR} "${WORKDIR}/sample")
file(WRITE "${WORKDIR}/lsan.supp" "leak:libfontconfig.so\n")
set(ENV{LSAN_OPTIONS} "suppressions=${WORKDIR}/lsan.supp:$ENV{LSAN_OPTIONS}")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${SCRIPT}" "${BUILD}" ${program} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
  if(NOT status EQUAL 0 OR NOT out MATCHES "shown: ")
    message(FATAL_ERROR "make run P=${program}: status ${status}\n${out}\n${err}")
  endif()
endforeach()
# The two that keep their settings in the documents folder write them when they end.
foreach(pair "lettrun=lettrun.ini" "collavo=collavo.INI")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 program)
  list(GET pair 1 settings)
  if(program IN_LIST PROGRAMS AND NOT EXISTS "${WORKDIR}/sample/${settings}")
    message(FATAL_ERROR "${settings} is not in the sample folder")
  endif()
endforeach()
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${WORKDIR}/home" "${WORKDIR}/home/*")
list(FILTER left EXCLUDE REGEX "^\\.cache(/|$)")  # fontconfig's cache is no setting
if(left)
  message(FATAL_ERROR "make run wrote into the user's home: ${left}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")
