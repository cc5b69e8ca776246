# Installs the built programs into a scratch prefix (with a blank in its name) by the install
# rules of their folders and of the desktop folder, starts each installed entry's Exec line,
# then removes it all with the uninstall script: nothing but the prefix's MIME caches may be
# left. Arguments: INSTALL_SCRIPTS (the folders' cmake_install.cmake, separated by |),
# UNINSTALL, ENTRIES (how many entries there must be), WORKDIR.
include(${CMAKE_CURRENT_LIST_DIR}/start_program.cmake)
file(REMOVE_RECURSE "${WORKDIR}")
set(prefix "${WORKDIR}/scratch prefix")
set(CMAKE_INSTALL_PREFIX "${prefix}")
set(ENV{DESTDIR} "")
set(CMAKE_INSTALL_MANIFEST_FILES "")
string(REPLACE "|" ";" scripts "${INSTALL_SCRIPTS}")
foreach(script IN LISTS scripts)
  include("${script}")
endforeach()
string(REPLACE ";" "\n" manifest "${CMAKE_INSTALL_MANIFEST_FILES}")
file(WRITE "${WORKDIR}/manifest.txt" "${manifest}\n")

file(GLOB entries "${prefix}/share/applications/*.desktop")
list(LENGTH entries count)
if(NOT count EQUAL ENTRIES)
  message(FATAL_ERROR "${count} desktop entries installed, not ${ENTRIES}: ${entries}")
endif()
foreach(entry IN LISTS entries)
  file(STRINGS "${entry}" exec REGEX "^Exec=")
  string(REGEX REPLACE "^Exec=" "" exec "${exec}")
  string(REGEX REPLACE " %[fFuU]" "" exec "${exec}")
  string(REPLACE "\\\\" "\\" exec "${exec}")  # the entry's string escapes
  separate_arguments(command UNIX_COMMAND "${exec}")  # then its quoting, as a shell's
  get_filename_component(name "${entry}" NAME_WE)
  suite_start_program("${WORKDIR}/start-${name}" out ${command})
  if(NOT out MATCHES "shown: icon=yes")
    message(FATAL_ERROR "${exec} (from ${entry}) showed no window with an icon:\n${out}")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${WORKDIR}/manifest.txt -DDESTDIR=
  -P "${UNINSTALL}" RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB_RECURSE left RELATIVE "${prefix}" "${prefix}/*")
list(FILTER left EXCLUDE REGEX "^share/mime/[^/]+(/[^/]+\\.xml)?$")
list(FILTER left EXCLUDE REGEX "^share/mime/packages/$")
if(NOT status EQUAL 0 OR left)
  message(FATAL_ERROR "uninstall (status ${status}) left: ${left}")
endif()
