# A received signal end to end on real parts; needs the simulators and the tests' process
# helpers.
if(TARGET velmora-irdevice-sim AND TARGET velmora-recorder-sim AND VELMORA_BUILD_TESTS)
  velmora_add_bench(end_to_end_bench
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/end_to_end_bench.cpp
      ${PROJECT_SOURCE_DIR}/tests/receiver/irdevice_sim_process.cpp
    LIBS velmora_platform web_test_support)
  target_include_directories(end_to_end_bench PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/receiver ${PROJECT_SOURCE_DIR}/tests/web)
  target_compile_definitions(end_to_end_bench PRIVATE
    VELMORA_IRDEVICE_SIM="$<TARGET_FILE:velmora-irdevice-sim>")
  add_dependencies(end_to_end_bench velmora-irdevice-sim velmora-recorder-sim)
endif()
