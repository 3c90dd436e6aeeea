# The generated data set. Each tool's CMakeLists registers the files it writes
# with tm_add_gamedata(); the catalog is packed last from all of them.
define_property(GLOBAL PROPERTY TM_GAMEDATA_OUTPUTS
  BRIEF_DOCS "files written into the data folder" FULL_DOCS "files written into the data folder")
set_property(GLOBAL PROPERTY TM_GAMEDATA_OUTPUTS "")
set_property(GLOBAL PROPERTY TM_GAMEDATA_TARGETS "")

# tm_add_gamedata(OUTPUTS <files in build/gamedata> COMMAND <cmd...> DEPENDS <inputs...> [COMMENT text] [NAME step])
# NAME gives the step's target a name that other steps can wait for with add_dependencies().
function(tm_add_gamedata)
  cmake_parse_arguments(ARG "" "COMMENT;NAME" "OUTPUTS;COMMAND;DEPENDS" ${ARGN})
  if(NOT ARG_COMMENT)
    set(ARG_COMMENT "Generating game data")
  endif()
  add_custom_command(OUTPUT ${ARG_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TM_GAMEDATA_DIR}
    COMMAND ${ARG_COMMAND}
    DEPENDS ${ARG_DEPENDS}
    WORKING_DIRECTORY ${TM_GAMEDATA_DIR}
    COMMENT ${ARG_COMMENT}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TM_GAMEDATA_OUTPUTS ${ARG_OUTPUTS})
  # A custom command's rule is only emitted for targets of its own directory,
  # so each call gets a target here that the top-level gamedata target depends on.
  get_property(parts GLOBAL PROPERTY TM_GAMEDATA_TARGETS)
  list(LENGTH parts n)
  set(part gamedata_part_${n})
  if(ARG_NAME)
    set(part ${ARG_NAME})
  endif()
  add_custom_target(${part} DEPENDS ${ARG_OUTPUTS})
  set_property(GLOBAL APPEND PROPERTY TM_GAMEDATA_TARGETS ${part})
endfunction()

function(tm_finish_gamedata)
  get_property(outputs GLOBAL PROPERTY TM_GAMEDATA_OUTPUTS)
  get_property(parts GLOBAL PROPERTY TM_GAMEDATA_TARGETS)
  set(catalog ${TM_GAMEDATA_DIR}/DemoThalassomachia.cat)
  # Only generated files are packed; what the game writes into its folder stays out.
  set(listfile ${CMAKE_BINARY_DIR}/gamedata_files.txt)
  list(JOIN outputs "\n" listtext)
  file(GENERATE OUTPUT ${listfile} CONTENT "${listtext}\n")
  if(TARGET catpack)
    add_custom_command(OUTPUT ${catalog}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TM_GAMEDATA_DIR}
      COMMAND $<TARGET_FILE:catpack> ${catalog} ${TM_GAMEDATA_DIR} ${listfile}
      DEPENDS catpack ${parts} ${outputs} ${listfile}
      COMMENT "Packing the data catalog"
      VERBATIM)
    add_custom_target(gamedata ALL DEPENDS ${catalog})
  else()
    add_custom_target(gamedata ALL)
  endif()
  if(parts)
    add_dependencies(gamedata ${parts})
  endif()
endfunction()
