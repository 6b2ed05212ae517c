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
