# The generated data set. Each tool's CMakeLists registers the files it writes
# with tm_add_gamedata(); the catalog is packed last from all of them.
define_property(GLOBAL PROPERTY TM_GAMEDATA_OUTPUTS
  BRIEF_DOCS "files written into the data folder" FULL_DOCS "files written into the data folder")
set_property(GLOBAL PROPERTY TM_GAMEDATA_OUTPUTS "")

# tm_add_gamedata(OUTPUTS <files in build/gamedata> COMMAND <cmd...> DEPENDS <inputs...> [COMMENT text])
function(tm_add_gamedata)
  cmake_parse_arguments(ARG "" "COMMENT" "OUTPUTS;COMMAND;DEPENDS" ${ARGN})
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
  # A target in the caller's folder makes the rule part of the build, so the
  # catalog and the gamedata target in the top folder can depend on its files.
  get_property(count GLOBAL PROPERTY TM_GAMEDATA_PARTS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY TM_GAMEDATA_PARTS ${count})
  add_custom_target(gamedata_part${count} DEPENDS ${ARG_OUTPUTS})
endfunction()

function(tm_finish_gamedata)
  get_property(outputs GLOBAL PROPERTY TM_GAMEDATA_OUTPUTS)
  set(catalog ${TM_GAMEDATA_DIR}/DemoThalassomachia.cat)
  if(TARGET catpack)
    add_custom_command(OUTPUT ${catalog}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TM_GAMEDATA_DIR}
      COMMAND $<TARGET_FILE:catpack> ${catalog} ${TM_GAMEDATA_DIR}
      DEPENDS catpack ${outputs}
      COMMENT "Packing the data catalog"
      VERBATIM)
    add_custom_target(gamedata ALL DEPENDS ${catalog} ${outputs})
  else()
    add_custom_target(gamedata ALL DEPENDS ${outputs})
  endif()
endfunction()
