# Loading and saving the settings file with a large command table.
velmora_add_bench(settings_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp LIBS velmora_core)
