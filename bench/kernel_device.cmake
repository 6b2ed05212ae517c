# The kernel IR device's side of reception: a frame's last sample to the command that runs
# with a large table of learned presses, and the wake-ups of a device waiting on a FIFO.
velmora_add_bench(kernel_device_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernel_device_bench.cpp
  LIBS velmora_platform_lirc velmora_core)
target_include_directories(kernel_device_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
