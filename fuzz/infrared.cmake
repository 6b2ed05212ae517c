# Recordings of remotes: whole, parsed for the live converter, and as a FIFO's words.
velmora_add_fuzzer(fuzz_capture ${CMAKE_CURRENT_LIST_DIR}/capture_fuzz.cpp velmora_core)
