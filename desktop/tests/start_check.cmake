# Starts one built program and checks that it showed its main window with its caption and
# its icon. Arguments: PROGRAM, CAPTION, ARGS (a list), WORKDIR.
include(${CMAKE_CURRENT_LIST_DIR}/start_program.cmake)
suite_start_program("${WORKDIR}" out "${PROGRAM}" ${ARGS})
string(FIND "${out}" "shown: icon=yes caption=${CAPTION}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no window captioned \"${CAPTION}\" with an icon:\n${out}")
endif()
