# Installs the built programs into a scratch prefix (with a blank in its name) by the install
# rules of their folders and of the desktop folder, starts each installed entry's Exec line,
# asks the desktop's tools which program opens PostScript there, then removes it all with the
# uninstall script: nothing but the prefix's caches may be left, and they name none of the
# programs. A second install into a prefix whose mimeapps.list is someone else's leaves that
# file alone. Arguments: INSTALL_SCRIPTS (the folders' cmake_install.cmake, separated by |),
# UNINSTALL, ENTRIES (how many entries there must be), MIMEAPPS (the list the install
# writes), SAMPLE (a document the installed viewer renders), WORKDIR.
include(${CMAKE_CURRENT_LIST_DIR}/start_program.cmake)
file(REMOVE_RECURSE "${WORKDIR}")
set(prefix "${WORKDIR}/scratch prefix")
set(ENV{DESTDIR} "")
string(REPLACE "|" ";" scripts "${INSTALL_SCRIPTS}")
# Installs into `into` by every folder's rules; what it wrote goes to manifest.txt.
macro(suite_install_into into)
  set(CMAKE_INSTALL_PREFIX "${into}")
  set(CMAKE_INSTALL_MANIFEST_FILES "")
  foreach(script IN LISTS scripts)
    include("${script}")
  endforeach()
  string(REPLACE ";" "\n" manifest "${CMAKE_INSTALL_MANIFEST_FILES}")
  file(WRITE "${WORKDIR}/manifest.txt" "${manifest}\n")
endmacro()
suite_install_into("${prefix}")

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

# The installed viewer renders through the installed render process, which it finds from
# its own folder.
execute_process(COMMAND "${prefix}/bin/vellumor" --render "${SAMPLE}" --pages 1
    --png-dir "${WORKDIR}/pages" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORKDIR}/pages/page-1.png")
  message(FATAL_ERROR "the installed vellumor did not render (status ${status}): ${errors}")
endif()

file(READ "${MIMEAPPS}" ours)
file(READ "${prefix}/share/applications/mimeapps.list" installed)
if(NOT installed STREQUAL ours)
  message(FATAL_ERROR "mimeapps.list installed as:\n${installed}")
endif()

# The desktop database of the prefix is up to date: the file types reach their programs.
set(apps "${prefix}/share/applications")
file(READ "${apps}/mimeinfo.cache" cache)
foreach(line "application/postscript=dorrith.desktop;vellumor.desktop;"
    "image/x-eps=dorrith.desktop;vellumor.desktop;" "text/plain=lettrun.desktop;"
    "application/x-collavo-sheet=collavo.desktop;")
  string(FIND "${cache}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "mimeinfo.cache lacks ${line}:\n${cache}")
  endif()
endforeach()
file(STRINGS "${apps}/kestawel.desktop" hidden REGEX "^NoDisplay=true$")
if(NOT hidden)
  message(FATAL_ERROR "the launcher's entry shows in menus")
endif()

# What the desktop's tools answer against the prefix alone (no user or system defaults): the
# viewer opens PostScript and EPS, and the printer is offered beside it.
file(MAKE_DIRECTORY "${WORKDIR}/user/config" "${WORKDIR}/user/data" "${WORKDIR}/user/configdirs")
set(alone ${CMAKE_COMMAND} -E env "HOME=${WORKDIR}/user" "XDG_DATA_DIRS=${prefix}/share"
  "XDG_DATA_HOME=${WORKDIR}/user/data" "XDG_CONFIG_HOME=${WORKDIR}/user/config"
  "XDG_CONFIG_DIRS=${WORKDIR}/user/configdirs" XDG_CURRENT_DESKTOP=X-Generic)
find_program(GIO gio)
foreach(type application/postscript image/x-eps)
  if(GIO)
    execute_process(COMMAND ${alone} "${GIO}" mime ${type} OUTPUT_VARIABLE answer)
    if(NOT answer MATCHES "^Default application[^\n]*: vellumor\\.desktop\n"
        OR NOT answer MATCHES "\n\tdorrith\\.desktop\n")
      message(FATAL_ERROR "gio mime ${type}:\n${answer}")
    endif()
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${WORKDIR}/manifest.txt -DDESTDIR=
  -P "${UNINSTALL}" RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB_RECURSE left RELATIVE "${prefix}" "${prefix}/*")
list(FILTER left EXCLUDE REGEX "^share/mime/[^/]+(/[^/]+\\.xml)?$")
list(FILTER left EXCLUDE REGEX "^share/mime/packages/$")
list(FILTER left EXCLUDE REGEX "^share/applications/mimeinfo\\.cache$")
if(NOT status EQUAL 0 OR left)
  message(FATAL_ERROR "uninstall (status ${status}) left: ${left}")
endif()
file(READ "${apps}/mimeinfo.cache" cache)
if(cache MATCHES "(dorrith|vellumor|lettrun|collavo|kestawel)\\.desktop")
  message(FATAL_ERROR "after uninstall mimeinfo.cache still names the programs:\n${cache}")
endif()

# xdg-mime takes an entry only when it finds the program of its Exec line, which it cannot in
# a prefix with a blank: asked again after an install into a plain one.
find_program(XDG_MIME xdg-mime)
file(REMOVE_RECURSE "${prefix}")
set(plain "${WORKDIR}/plain")
suite_install_into("${plain}")
string(REPLACE "${prefix}" "${plain}" alone "${alone}")
foreach(type application/postscript image/x-eps)
  if(XDG_MIME)
    execute_process(COMMAND ${alone} "${XDG_MIME}" query default ${type} OUTPUT_VARIABLE answer
      ERROR_QUIET)
    if(NOT answer STREQUAL "vellumor.desktop\n")
      message(FATAL_ERROR "xdg-mime query default ${type}: ${answer}")
    endif()
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${WORKDIR}/manifest.txt -DDESTDIR=
  -P "${UNINSTALL}" RESULT_VARIABLE status OUTPUT_QUIET)

# Someone else's mimeapps.list in the prefix: kept as it was, and not removed by uninstall.
set(foreign "[Default Applications]\napplication/postscript=evince.desktop\n")
file(WRITE "${apps}/mimeapps.list" "${foreign}")
suite_install_into("${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${WORKDIR}/manifest.txt -DDESTDIR=
  -P "${UNINSTALL}" RESULT_VARIABLE status OUTPUT_QUIET)
file(READ "${apps}/mimeapps.list" kept)
if(NOT kept STREQUAL foreign)
  message(FATAL_ERROR "someone else's mimeapps.list became:\n${kept}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")
