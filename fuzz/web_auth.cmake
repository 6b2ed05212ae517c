# The reader of the recorder's WWW-Authenticate challenges and the answers built from them.
velmora_add_fuzzer(fuzz_www_authenticate ${CMAKE_CURRENT_LIST_DIR}/www_authenticate_fuzzer.cpp
                   velmora_core)
