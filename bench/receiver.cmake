# The receive path: one received signal from the 240-byte block to the command that runs,
# and one signal against large tables, packed comparisons against the text definitions.
velmora_add_bench(receive_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/receive_bench.cpp
  LIBS velmora_core)
target_include_directories(receive_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
