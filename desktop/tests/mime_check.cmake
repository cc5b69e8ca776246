# Builds a MIME database from the sheet type alone and checks that the tool took it: the
# type is known, "*.kvd" names it, and "[Global]" at the start of a file is its magic.
# Arguments: XML, TOOL (update-mime-database), WORKDIR.
file(REMOVE_RECURSE "${WORKDIR}")
file(COPY "${XML}" DESTINATION "${WORKDIR}/packages")
execute_process(COMMAND "${TOOL}" -V "${WORKDIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR err MATCHES "[Ee]rror|[Ww]arning|[Ii]gnor")
  message(FATAL_ERROR "update-mime-database refused the type (${status}):\n${out}\n${err}")
endif()
file(READ "${WORKDIR}/globs2" globs)
file(STRINGS "${WORKDIR}/magic" magic)  # binary: only its printable runs
if(NOT EXISTS "${WORKDIR}/application/x-collavo-sheet.xml"
   OR NOT globs MATCHES "application/x-collavo-sheet:\\*\\.kvd"
   OR NOT magic MATCHES "application/x-collavo-sheet")
  message(FATAL_ERROR "the sheet type is incomplete in the database:\n${globs}")
endif()
