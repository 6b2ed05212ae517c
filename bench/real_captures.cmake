# Real captures of real remotes (IR signals files, by default ../shared/real-captures beside the
# source tree): one table of every button learned from its capture, later presses matched
# through the receive loop's match pass, and a sweep of the receiver.
velmora_add_bench(real_captures_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_captures_bench.cpp
  LIBS velmora_ir_corpus)
target_compile_definitions(real_captures_bench PRIVATE
  VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# What is sent for each learned raw capture, received again: whole messages and same blocks.
velmora_add_bench(whole_message_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/whole_message_bench.cpp
  LIBS velmora_ir_corpus)
target_compile_definitions(whole_message_bench PRIVATE
  VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
