# Helpers that give every target of ours the same warnings, include root and layout.

# Warnings for our own code only; third-party headers come in as system includes.
add_library(vorlan_warnings INTERFACE)
target_compile_options(vorlan_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Werror)

# vorlan_layer(<name> [RECURSE] [DEPENDS <targets>...] [PUBLIC_DEPENDS <targets>...])
# One static library per folder of src/, built from every source file in it (with RECURSE, also from
# the sub-folders it is split into). A folder that holds no source yet becomes an interface target, so
# that the link order exists before the code arrives.
function(vorlan_layer name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPENDS;PUBLIC_DEPENDS" ${ARGN})
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target vorlan_${name})
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE vorlan_warnings ${ARG_DEPENDS} PUBLIC ${ARG_PUBLIC_DEPENDS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS} ${ARG_PUBLIC_DEPENDS})
  endif()
  add_library(vorlan::${name} ALIAS ${target})
endfunction()

# vorlan_test(<layer> [OWN_MAIN] [LIBS <targets>...] [PROPERTIES <test properties>...]): the test program of one layer, from tests/<layer>/*.cpp.
function(vorlan_test layer)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target vorlan_${layer}_tests)
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE vorlan_warnings vorlan_test_support ${ARG_LIBS}
                        GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE
    VORLAN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    VORLAN_PROGRAM_DIR="${VORLAN_PROGRAM_DIR}")
  # GoogleTest's headers cost more to compile than most test files; they are read once per program.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <cmath> <filesystem> <string> <vector>)
  # Batches of eight test files compile as one (what GoogleTest's macros and the shared templates cost
  # is paid once a batch); helpers in the unnamed namespaces of one program's files need distinct names.
  if(VORLAN_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                       PROPERTIES ${ARG_PROPERTIES})
endfunction()
