# The settings file reader and writer, its codecs, and the packed comparisons against the
# character definitions.
velmora_add_fuzzer(fuzz_settings_file ${CMAKE_CURRENT_LIST_DIR}/settings_file_fuzz.cpp velmora_core)
velmora_add_fuzzer(fuzz_hex_decode ${CMAKE_CURRENT_LIST_DIR}/hex_decode_fuzz.cpp velmora_core)
velmora_add_fuzzer(fuzz_base64 ${CMAKE_CURRENT_LIST_DIR}/base64_fuzz.cpp velmora_core)
velmora_add_fuzzer(fuzz_compare ${CMAKE_CURRENT_LIST_DIR}/compare_fuzz.cpp velmora_core)
