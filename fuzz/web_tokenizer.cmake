# The HTML tokenizer that reads every page of the recorder.
velmora_add_fuzzer(fuzz_html_tokenizer ${CMAKE_CURRENT_LIST_DIR}/html_tokenizer_fuzzer.cpp
                   velmora_core)
