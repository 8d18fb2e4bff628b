# The example and the README's walk-throughs, run one after the other in one
# folder, as the README runs them. What the README shows of their output
# must be what they print, line for line in the README's order. The folder
# is build/example of a tree of the test's own, whose build/install is the
# installation, so that the README's look at the products runs from the top
# of that tree as it is written.
set(tree "${WORK_DIR}/tree")
set(RUN_FOLDER "${tree}/build/example")
file(MAKE_DIRECTORY "${RUN_FOLDER}")
file(CREATE_LINK "${prefix}" "${tree}/build/install" SYMBOLIC)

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
# With BEGINS after the text, the block's first line must be the text's first.
function(expect_readme_block marker text)
  readme_block("${marker}" "The README has no [${marker}]" block)
  text_lines("${block}" wanted)
  text_lines("${text}" produced)
  list(FILTER wanted EXCLUDE REGEX "^$")
  list(FILTER produced EXCLUDE REGEX "^$")
  list(LENGTH produced count)
  set(next 0)
  if(ARGV2 STREQUAL "BEGINS")
    list(GET wanted 0 first_wanted)
    list(GET produced 0 first_produced)
    if(NOT first_wanted STREQUAL first_produced)
      message(FATAL_ERROR "The README's block after [${marker}] begins with [${first_wanted}], "
                          "which is not how the text begins: [${first_produced}]")
    endif()
  endif()
  foreach(line IN LISTS wanted)
    if(line STREQUAL "...")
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

# docs/walkthroughs.md shows a program's whole session log in its section
# that marker heads: it must be the log that text ends with, line for line, once
# values cut at the terminal's width are joined again, the run folder reads
# as the tree's /path/to/tavi/build/example, and the values of the run's own
# (its start, host, user, program folder, version line and times) are set
# aside.
function(normalized_log text result)
  string(REGEX REPLACE "-\n +" "" text "${text}")
  string(REGEX REPLACE "\n([ \t\r]*\n)+" "\n" text "${text}")
  string(REPLACE "${RUN_FOLDER}" "/path/to/tavi/build/example" text "${text}")
  string(REGEX REPLACE
    "(\n *(TaviVersion|ProgramPath|ExecutionDateTime|HostName|UserName|ConnectTime|CpuTime) *=)[^\n]*"
    "\\1 <the run's own>" text "${text}")
  text_lines("${text}" lines)
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()
function(expect_whole_log marker text)
  text_from("${WALKTHROUGHS}" "${marker}" "docs/walkthroughs.md has no [${marker}]" rest)
  string(REGEX MATCH "\n\n    Object = [^\n]*\n(( *|    [^\n]*)\n)*    End\n" shown "${rest}")
  string(REGEX REPLACE "\n    " "\n" shown "${shown}")
  string(REGEX MATCH "(^|\n)Object = .*" logged "${text}")
  normalized_log("${shown}" wanted)
  normalized_log("${logged}" produced)
  if(NOT wanted STREQUAL produced)
    # The line at which they part, counted without blank lines.
    list(FILTER wanted EXCLUDE REGEX "^$")
    list(FILTER produced EXCLUDE REGEX "^$")
    list(LENGTH wanted wanted_count)
    list(LENGTH produced produced_count)
    set(line 0)
    while(line LESS wanted_count AND line LESS produced_count)
      list(GET wanted ${line} wanted_line)
      list(GET produced ${line} produced_line)
      if(NOT wanted_line STREQUAL produced_line)
        break()
      endif()
      math(EXPR line "${line} + 1")
    endwhile()
    message(FATAL_ERROR "docs/walkthroughs.md shows after [${marker}] another log than the "
                        "program wrote, from its line ${line} on:\n${text}")
  endif()
endfunction()

run_installed(tavi_example "Group = PdsProduct" RESOLUTION=1000)
expect_whole_log("## The example's log" "${step_output}")
expect_readme_block("show, after the parameters (abridged):" "${step_output}")

run_installed(tavi_import_export "Group = PdsProduct"
  FROM=framer.img TO=imported.cub PNG=imported.png PDS=imported.img)
expect_readme_block("and it logs what it made:" "${step_output}")
expect_whole_log("## 1. Import and export" "${step_output}")

run_installed(tavi_adjust_pair "Group = Adjustment" FROM=framer.cub)
expect_readme_block("The program logs the network and the adjustment:" "${step_output}")
expect_whole_log("## 2. A control network" "${step_output}")
file(READ "${RUN_FOLDER}/bundleout.txt" report)
expect_readme_block("`bundleout.txt` begins with the solve's settings" "${report}" BEGINS)

# The third walk-through: the installed viewer on the pair, on Qt's offscreen
# platform and as a user of the test's own (the viewer's socket is one per
# user), then the program that hands it the import. The viewer is ended by
# its process id before anything can fail, so that no check leaves it behind.
string(RANDOM LENGTH 10 ALPHABET 0123456789abcdef suffix)
set(viewer_user "tavi-walkthrough-${suffix}")
set(viewer_socket "/tmp/tavi_cubescope_${viewer_user}")
file(MAKE_DIRECTORY "${RUN_FOLDER}/home" "${RUN_FOLDER}/runtime")
file(CHMOD "${RUN_FOLDER}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(viewer_environment "PATH=$ENV{PATH}" "TAVIROOT=${prefix}" "HOME=${RUN_FOLDER}/home"
  "USER=${viewer_user}" "XDG_RUNTIME_DIR=${RUN_FOLDER}/runtime" "QT_QPA_PLATFORM=offscreen"
  ${RUN_ENVIRONMENT})
execute_process(
  COMMAND sh -c [[env -i "$@" > viewer.log 2>&1 & echo $!]] sh ${viewer_environment}
    "${prefix}/bin/cubescope" framer.cub framer_later.cub
  WORKING_DIRECTORY "${RUN_FOLDER}"
  OUTPUT_VARIABLE viewer_pid OUTPUT_STRIP_TRAILING_WHITESPACE)
# Until the viewer listens: cmake waits on nothing but time.
foreach(attempt RANGE 300)
  if(EXISTS "${viewer_socket}")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.1)
endforeach()
set(view_status "not run: the viewer never listened")
if(EXISTS "${viewer_socket}")
  execute_process(
    COMMAND env -i ${viewer_environment} "${program_build}/tavi_view_result" FROM=imported.cub
    WORKING_DIRECTORY "${RUN_FOLDER}"
    RESULT_VARIABLE view_status
    OUTPUT_VARIABLE view_output
    ERROR_VARIABLE view_output)
endif()
execute_process(COMMAND kill "${viewer_pid}" RESULT_VARIABLE kill_status)
file(REMOVE "${viewer_socket}")
file(READ "${RUN_FOLDER}/viewer.log" viewer_log)
if(NOT kill_status EQUAL 0)
  message(FATAL_ERROR "The viewer had ended before it was asked to:\n${viewer_log}")
endif()
if(NOT view_status EQUAL 0)
  message(FATAL_ERROR "tavi_view_result failed (${view_status}):\n${view_output}\n"
                      "The viewer printed:\n${viewer_log}")
endif()
expect_readme_block("found the viewer running:" "${view_output}")
expect_whole_log("## 3. The cube viewer" "${view_output}")

# The fourth walk-through: the installed footmap on the pair, on Qt's
# offscreen platform, driven through its window by the test's plug-in: the
# footprints computed as the cubes open, the project saved as pair.mos, then
# footmap started on pair.mos alone, which must show both footprints again.
# A picture of each window is left among the widget tests' screenshots.
set(screenshots "${BUILD_DIR}/tests/gui-screenshots")
file(MAKE_DIRECTORY "${screenshots}")
set(footmap_environment ${viewer_environment} "QT_PLUGIN_PATH=${DRIVER_DIR}"
  "QT_QPA_GENERIC_PLUGINS=footmapdriver" "TAVI_FOOTMAP_IMAGES=2")
function(run_footmap description)
  execute_process(COMMAND env -i ${footmap_environment} ${ARGN}
    WORKING_DIRECTORY "${RUN_FOLDER}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES "Footprints = 2\n")
    message(FATAL_ERROR "footmap ${description} failed (${status}):\n${output}")
  endif()
  set(footmap_output "${output}" PARENT_SCOPE)
endfunction()
run_footmap("on framer.cub framer_later.cub" "TAVI_FOOTMAP_SAVE_AS=pair.mos"
  "TAVI_FOOTMAP_SCREENSHOT=${screenshots}/install_FootmapWalkthrough_cubes.png"
  "${prefix}/bin/footmap" framer.cub framer_later.cub)
expect_readme_block("for `framer_later.cub` alone:" "${footmap_output}")
if(footmap_output MATCHES "re-calculated for \\[framer\\.cub\\]")
  message(FATAL_ERROR "footmap computed the footprint the example stored:\n${footmap_output}")
endif()
if(NOT footmap_output MATCHES "Saved = pair.mos\n")
  message(FATAL_ERROR "footmap saved no pair.mos:\n${footmap_output}")
endif()
run_footmap("on pair.mos"
  "TAVI_FOOTMAP_SCREENSHOT=${screenshots}/install_FootmapWalkthrough_project.png"
  "${prefix}/bin/footmap" pair.mos)
if(NOT footmap_output MATCHES "Listed = framer.cub, framer_later.cub\n")
  message(FATAL_ERROR "footmap on pair.mos lists other images:\n${footmap_output}")
endif()

# The README's look at the products, as a newcomer runs it after make run:
# from the top of the tree, its export line and then each of its lines that
# starts a viewer, exactly as written (the lines of GDAL's programs are
# GDAL's). The viewers run on Qt's offscreen platform, as the user of the
# walk-throughs, and are driven by the test's plug-ins; each window must get
# the camera of its cube: the cube viewer tracks latitude and longitude under
# the pointer, and footmap draws the footprint the example stored, without
# computing it again.
set(marker "To look at the products, put the installation's programs on the path")
readme_block("${marker}" "The README has no [${marker}]" block)
string(REGEX MATCHALL "    [^\n]*" commands "${block}")
list(TRANSFORM commands REPLACE "^    " "")
list(FILTER commands INCLUDE REGEX "^(export|cubescope|footmap) ")
list(GET commands 0 export_line)
if(NOT export_line MATCHES "^export ")
  message(FATAL_ERROR "The README's look at the products does not begin with its export line")
endif()
list(REMOVE_AT commands 0)
set(look_environment "PATH=$ENV{PATH}" "HOME=${RUN_FOLDER}/home" "USER=${viewer_user}"
  "XDG_RUNTIME_DIR=${RUN_FOLDER}/runtime" "QT_QPA_PLATFORM=offscreen"
  "QT_PLUGIN_PATH=${DRIVER_DIR}" ${RUN_ENVIRONMENT})
set(looked "")
foreach(command IN LISTS commands)
  string(REGEX MATCH "^[a-z]+" program "${command}")
  string(REGEX MATCH "[a-z_]+[.]cub" cube "${command}")
  set(picture "${screenshots}/install_ReadmeLook_${program}_${cube}.png")
  if(program STREQUAL "cubescope")
    set(driver "QT_QPA_GENERIC_PLUGINS=viewerdriver" "TAVI_VIEWER_SCREENSHOT=${picture}")
    set(shows "Latitude = Lat -?[0-9][^\n]*\nLongitude = Lon -?[0-9]")
  else()
    set(driver "QT_QPA_GENERIC_PLUGINS=footmapdriver" "TAVI_FOOTMAP_IMAGES=1"
      "TAVI_FOOTMAP_SCREENSHOT=${picture}")
    set(shows "Footprints = 1\n")
  endif()
  execute_process(COMMAND env -i ${look_environment} ${driver} sh -c "${export_line}\n${command}"
    WORKING_DIRECTORY "${tree}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES "${shows}" OR output MATCHES "re-calculated")
    message(FATAL_ERROR "The README's [${command}], run from the top of the tree after "
                        "[${export_line}], did not show its cube with its camera (${status}):\n"
                        "${output}")
  endif()
  list(APPEND looked "${program} ${cube}")
endforeach()
foreach(wanted IN ITEMS "cubescope framer_map.cub" "cubescope framer.cub" "footmap framer.cub")
  list(FIND looked "${wanted}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "The README's look at the products runs no [${wanted}]")
  endif()
endforeach()
