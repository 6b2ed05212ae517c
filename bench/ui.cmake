# The time chart: building its curve and drawing the whole pattern (offscreen platform).
if(TARGET velmora_ui)
  velmora_add_bench(time_chart_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/time_chart_bench.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/offscreen_main.cpp
                    LIBS velmora_ui)
endif()
