# The command scan: identity-key look-ups, and a whole scan of a large simulated recorder.
velmora_add_bench(scan_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_bench.cpp LIBS velmora_core)

# The loopback scan needs the recorder simulator and the tests' helper that starts it.
if(TARGET velmora_test_support AND TARGET velmora-recorder-sim)
  velmora_add_bench(scan_sim_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_sim_bench.cpp
                    LIBS velmora_test_support velmora_platform velmora_core)
endif()
