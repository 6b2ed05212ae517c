# Kernel IR receivers' captures: parsing speed, one press's conversion, and real remotes (Debian's
# lirc-compat-remotes and the built-in Sony and AEHA remotes) learned into one table and
# matched through the receive loop's match pass, against naive sampling, with the receiver's
# scatter and the remote's drift swept.
velmora_add_bench(infrared_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/infrared_bench.cpp
  LIBS velmora_ir_corpus)
