# The readers of remotes' files (lircd.conf, kernel keymaps, IR signals files, Pronto hex) and
# the conversion of every button they give.
velmora_add_fuzzer(fuzz_remote_file ${CMAKE_CURRENT_LIST_DIR}/remote_file_fuzz.cpp velmora_core)
