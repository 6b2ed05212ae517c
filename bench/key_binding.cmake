# Binding by meaning over real remotes: the buttons of the TV, set-top and player remotes among
# the real captures (../shared/real-captures by default) proposed for a table that the
# recorder simulator's scan built, with the time a remote's proposals take.
if(TARGET velmora_test_support AND TARGET velmora-recorder-sim)
  velmora_add_bench(key_binding_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_binding_bench.cpp
    LIBS velmora_test_support velmora_ir_corpus velmora_platform velmora_core)
  target_compile_definitions(key_binding_bench PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
