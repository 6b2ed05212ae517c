# A received signal end to end on real parts; needs the simulators and the tests' process
# helpers.
if(TARGET velmora-irdevice-sim AND TARGET velmora-recorder-sim AND VELMORA_BUILD_TESTS)
  velmora_add_bench(end_to_end_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/end_to_end_bench.cpp
    LIBS velmora_platform velmora_test_support)
endif()
