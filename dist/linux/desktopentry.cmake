# Writes the desktop entry, naming the program by its installed path (known only at install
# time). In Exec the path is one quoted argument, so a prefix with a blank, an umlaut or a
# character the entry's command line reserves still starts the program.
set(_program "${CMAKE_INSTALL_PREFIX}/${WERKOLOG_BINDIR}/werkolog")
set(_exec "${_program}")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\"" "\\\"" _exec "${_exec}")
string(REPLACE "`" "\\`" _exec "${_exec}")
string(REPLACE "$" "\\$" _exec "${_exec}")
string(REPLACE "%" "%%" _exec "${_exec}")
set(_exec "\"${_exec}\"")
# Both keys are strings of the entry file, where a backslash is written twice.
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\\" "\\\\" _tryexec "${_program}")
file(READ "${WERKOLOG_DESKTOP_IN}" _entry)
string(REPLACE "@WERKOLOG_EXEC@" "${_exec}" _entry "${_entry}")
string(REPLACE "@WERKOLOG_PROGRAM@" "${_tryexec}" _entry "${_entry}")
set(_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${WERKOLOG_DATADIR}/applications/de.quelmar.Werkolog.desktop")
file(WRITE "${_file}" "${_entry}")
message(STATUS "Installing: ${_file}")
