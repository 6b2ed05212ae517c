# One INTERFACE target carries the compile settings of every target of the project.
add_library(velmora_compile_settings INTERFACE)
target_compile_features(velmora_compile_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_include_directories(velmora_compile_settings INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velmora_compile_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual)
target_compile_definitions(velmora_compile_settings INTERFACE QT_NO_CONTEXTLESS_CONNECT)
if(VELMORA_WERROR)
  target_compile_options(velmora_compile_settings INTERFACE -Werror)
endif()

if(VELMORA_SANITIZE)
  set(_flags -fsanitize=${VELMORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_compile_options(velmora_compile_settings INTERFACE ${_flags})
  target_link_options(velmora_compile_settings INTERFACE ${_flags})
endif()

find_package(Threads REQUIRED)

# The receive path compares signals with popcounts. The x86-64 baseline lacks the POPCNT
# instruction, and without it a pass over the table takes twice as long; the program is built
# on the machine it runs on, so use the instruction when this machine has it.
option(VELMORA_POPCNT "Use the POPCNT instruction when the build machine has it" ON)
if(VELMORA_POPCNT AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  include(CheckCXXSourceRuns)
  set(CMAKE_REQUIRED_FLAGS -mpopcnt)
  check_cxx_source_runs("
    int main(int argc, char**) { return __builtin_popcountll(static_cast<unsigned long long>(argc) + 2) == 2 ? 0 : 1; }"
    VELMORA_HAVE_POPCNT)
  unset(CMAKE_REQUIRED_FLAGS)
  if(VELMORA_HAVE_POPCNT)
    target_compile_options(velmora_compile_settings INTERFACE -mpopcnt)
  endif()
endif()

# The version the programs print for --version: the project's.
add_library(velmora_version INTERFACE)
target_compile_definitions(velmora_version INTERFACE VELMORA_VERSION="${PROJECT_VERSION}")

# Precompiled headers: Qt's and GoogleTest's headers are most of the time a window's or a
# test's source takes to compile. Through a precompiled header GCC 12 reports the known false
# alarms of its middle-end warnings inside the standard library's own inline code (a
# std::string built with operator+), which the system header keeps quiet otherwise; those
# warnings are off where a header is precompiled (a build with
# -DVELMORA_PRECOMPILED_HEADERS=OFF has them all).
option(VELMORA_PRECOMPILED_HEADERS "Precompile the Qt and GoogleTest headers" ON)
# velmora_precompile(TARGET HEADER...) or velmora_precompile(TARGET REUSE_FROM OTHER)
function(velmora_precompile target)
  if(NOT VELMORA_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARGV1 STREQUAL "REUSE_FROM")
    target_precompile_headers(${target} REUSE_FROM ${ARGV2})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                                             -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()
