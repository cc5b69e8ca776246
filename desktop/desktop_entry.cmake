# Writes a program's desktop entry from its template with the program's full path in Exec and
# TryExec. Used when the build is configured (the copy the validator checks) and when it is
# installed (the prefix is known only then: `cmake --install --prefix`).
function(suite_write_desktop_entry template output executable)
  # A path with blanks or characters the Exec line reserves goes in double quotes, where ",
  # `, $ and \ take a backslash; every backslash is then doubled once more by the entry's
  # string escapes, and % is a field code unless doubled.
  set(exec "${executable}")
  if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" tryexec "${executable}")
  file(READ "${template}" entry)
  string(REPLACE "@EXEC@" "${exec}" entry "${entry}")
  string(REPLACE "@TRYEXEC@" "${tryexec}" entry "${entry}")
  file(WRITE "${output}" "${entry}")
endfunction()
