# velmora_find_test_package(PACKAGE WHAT): finds a package that only the tests or benchmarks
# need. The demonstration's first build comes before the tests' packages are installed
# (scripts/install-test-deps.sh), so without it WHAT is left out; scripts/test.sh sets
# VELMORA_REQUIRE_TEST_PACKAGES in the environment, and there a missing package stops the
# build instead. The cache stays the same either way, so test.sh continues the first build
# without compiling anything of it again.
macro(velmora_find_test_package package what)
  if(DEFINED ENV{VELMORA_REQUIRE_TEST_PACKAGES})
    find_package(${package} REQUIRED)
  else()
    find_package(${package} QUIET)
  endif()
  if(NOT ${package}_FOUND)
    message(STATUS "${package} not found: ${what} left out (scripts/install-test-deps.sh installs it)")
  endif()
endmacro()
