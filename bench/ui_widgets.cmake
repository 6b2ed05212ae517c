# The desktop widgets' work on the user-interface thread (offscreen platform, no window shown).
if(TARGET velmora_ui)
  velmora_add_bench(ui_widgets_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_widgets_bench.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/offscreen_main.cpp
                    LIBS velmora_ui)
endif()
