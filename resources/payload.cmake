# The tar tool's files, embedded as constant byte arrays. The table lists
# them in the order they are written; a tool build that needs libraries
# only adds rows.
if(NOT PLOVEX_TOOL_EXE OR NOT EXISTS "${PLOVEX_TOOL_EXE}")
  message(FATAL_ERROR "PLOVEX_TOOL_EXE must name the built quib_tar.exe (scripts/build-tool.sh)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(payload_source ${CMAKE_CURRENT_BINARY_DIR}/tool_payload.cpp)
add_custom_command(OUTPUT ${payload_source}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/embed_payload.py
          ${payload_source} quib_tar.exe=${PLOVEX_TOOL_EXE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/embed_payload.py ${PLOVEX_TOOL_EXE}
  COMMENT "Embedding the tar tool")
add_library(plovex_payload STATIC ${payload_source})
target_include_directories(plovex_payload PRIVATE ${PROJECT_SOURCE_DIR}/packing)
