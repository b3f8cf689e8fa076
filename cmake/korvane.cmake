# Shared compile settings for every Korvane target.
add_library(korvane_options INTERFACE)
target_compile_options(korvane_options INTERFACE -Wall -Wextra -Wpedantic)
if(KORVANE_WERROR)
  target_compile_options(korvane_options INTERFACE -Werror)
endif()
target_include_directories(korvane_options INTERFACE ${PROJECT_SOURCE_DIR})

# Every program links each layer whole, so a link takes gigabytes (more under the sanitizers): as many links
# at once as there are cores ran a 24 GB machine out of memory. Links share a pool sized by memory instead,
# with a larger share per link when the sanitizers are on (their links were killed at 4 GB a share).
cmake_host_system_information(RESULT korvane_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
set(korvane_link_share_mb 4000)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(korvane_link_share_mb 6000)
endif()
math(EXPR korvane_link_jobs "${korvane_memory_mb} / ${korvane_link_share_mb}")
if(korvane_link_jobs LESS 1)
  set(korvane_link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS korvane_link=${korvane_link_jobs})
set(CMAKE_JOB_POOL_LINK korvane_link)

# The default linker took 26 s and 2.2 GB for one test program; lld links the same in 2 s and 1.7 GB.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KORVANE_HAS_LLD)
if(KORVANE_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Every program links each layer whole, so plain debug sections repeat in some sixty binaries and fill tens of
# gigabytes per build tree; compressed, they take a fraction, and debuggers and sanitizers read them as before.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

# korvane_layer(<name> DEPS <libs...>): one static library from every .cpp below the calling folder.
# Globbing keeps folders independent: adding a file never touches a shared list.
function(korvane_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC korvane_options ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY KORVANE_LAYER_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE korvane_options ${ARG_DEPS})
  endif()
endfunction()

# korvane_test_suite(<name> <folder> DEPS <libs...>): one GoogleTest binary per test folder.
function(korvane_test_suite name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE korvane_testing ${ARG_DEPS} GTest::gtest GTest::gmock)
  # NO_PRETTY_VALUES: a case is named by its name generator (tests/support/case_names.h), not by a dump of
  # its bytes.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "KORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Type registrations sit in static initialisers of files nothing else references; a plain static link would
# drop them. Every program links each layer library whole. Call once, after every target exists.
function(korvane_link_layers_whole)
  get_property(layers GLOBAL PROPERTY KORVANE_LAYER_LIBRARIES)
  foreach(dir ${ARGN})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        foreach(layer ${layers})
          set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${layer} WHOLE_ARCHIVE)
        endforeach()
      endif()
    endforeach()
  endforeach()
endfunction()
