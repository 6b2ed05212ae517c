# The command list with 10,000 commands: a page painted while scrolling, the model's answers.
if(TARGET velmora_ui)
  velmora_add_bench(command_list_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_list_bench.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/offscreen_main.cpp
                    LIBS velmora_ui)
endif()
