# Writes a help2man include with a COMMANDS section: the --help text of each command that
# `orvi-cli --help` lists, so that the manual page follows the program's own options.
# Run as: cmake -DCLI=path/to/orvi-cli -DOUT=file.h2m -P orvi_cli_commands.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE top RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed (${rc})")
endif()

# The command names: the indented lines between "Commands:" and the next blank line.
string(REGEX MATCH "Commands:\n(([ ]+[^\n]+\n)+)" block "${top}")
string(REGEX MATCHALL "\n  [a-z]+" names "\n${CMAKE_MATCH_1}")
set(text "[COMMANDS]\n")
foreach(entry IN LISTS names)
  string(STRIP "${entry}" name)
  if(name STREQUAL "help")
    continue()
  endif()
  execute_process(COMMAND "${CLI}" ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${name} --help failed (${rc})")
  endif()
  # Kept as written (fill off); backslashes and lines starting with a control character are
  # escaped for troff.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
if(text STREQUAL "[COMMANDS]\n")
  message(FATAL_ERROR "no commands found in the output of ${CLI} --help")
endif()
file(WRITE "${OUT}" "${text}")
