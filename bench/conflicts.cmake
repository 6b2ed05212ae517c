# The conflict check: every pair of a large table of learned commands compared.
velmora_add_bench(conflicts_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/conflicts_bench.cpp
  LIBS velmora_session)
target_include_directories(conflicts_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
