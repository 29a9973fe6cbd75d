# The string table of plovex.rc as C++ initialisers (string_table.inc), for
# `target`: one table, read where the compiled one cannot be loaded.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(plovex_string_table target)
  set(source ${PROJECT_SOURCE_DIR}/resources/plovex.rc)
  set(script ${PROJECT_SOURCE_DIR}/resources/string_table.py)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/string_table/string_table.inc)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/string_table)
  add_custom_command(
    OUTPUT ${output}
    COMMAND Python3::Interpreter ${script} ${source} ${output}
    DEPENDS ${script} ${source} ${PROJECT_SOURCE_DIR}/resources/resource_ids.h
    COMMENT "Reading the string table")
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/string_table)
endfunction()
