# The command scan: identity-key look-ups, and a whole scan of a large simulated recorder.
velmora_add_bench(scan_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_bench.cpp LIBS velmora_core)
