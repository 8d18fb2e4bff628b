# The example and the README's walk-throughs, run one after the other in one
# folder, as the README runs them. What the README shows of their output
# must be what they print, line for line in the README's order.
set(RUN_FOLDER "${WORK_DIR}/run")
file(MAKE_DIRECTORY "${RUN_FOLDER}")

# Text as a list of its trimmed lines, runs of blanks made one. Brackets and
# semicolons are masked, so that no line splits or joins others in the list.
function(text_lines text result)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REGEX REPLACE "[ \t\r]+" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(trimmed "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND trimmed "${line}")
  endforeach()
  set(${result} "${trimmed}" PARENT_SCOPE)
endfunction()

# The README's indented block that follows the line holding marker must be
# in text, every line but "..." (what the README leaves out), in its order.
function(expect_readme_block marker text)
  file(READ "${README}" readme)
  string(FIND "${readme}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The README has no [${marker}]")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(REGEX MATCH "\n\n(    [^\n]*\n)+" block "${rest}")
  text_lines("${block}" wanted)
  text_lines("${text}" produced)
  list(LENGTH produced count)
  set(next 0)
  foreach(line IN LISTS wanted)
    if(line STREQUAL "" OR line STREQUAL "...")
      continue()
    endif()
    set(found FALSE)
    while(next LESS count)
      list(GET produced ${next} candidate)
      math(EXPR next "${next} + 1")
      if(candidate STREQUAL line)
        set(found TRUE)
        break()
      endif()
    endwhile()
    if(NOT found)
      message(FATAL_ERROR "The README shows [${line}] after [${marker}], "
                          "which is not where it shows it in:\n${text}")
    endif()
  endforeach()
endfunction()

run_installed(tavi_example "Group = PdsProduct" RESOLUTION=1000)
expect_readme_block("show, after the parameters (abridged):" "${step_output}")

run_installed(tavi_import_export "Group = PdsProduct"
  FROM=framer.img TO=imported.cub PNG=imported.png PDS=imported.img)
expect_readme_block("and it logs what it made:" "${step_output}")

run_installed(tavi_adjust_pair "Group = Adjustment" FROM=framer.cub)
expect_readme_block("The program logs the network and the adjustment:" "${step_output}")
file(READ "${RUN_FOLDER}/bundleout.txt" report)
expect_readme_block("`bundleout.txt` begins with the solve's settings" "${report}")
