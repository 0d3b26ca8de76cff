# vrel_module(NAME <name> DEPS <module>...)
#   The folder's *.cpp become the static library vrel_<name>; tests/*.cpp become
#   the test program test_<name>, whose cases CTest runs one process each.
#   CUSTOM_TEST_MAIN: the tests bring their own main() (e.g. to own the
#   window thread) instead of GoogleTest's.
#   DEPS may name modules that depend back on this one: the linker sees the
#   static libraries repeated, so cycles between modules resolve.
set(VREL_ALL_SOURCES "" CACHE INTERNAL "")

function(vrel_module)
  cmake_parse_arguments(M "CUSTOM_TEST_MAIN" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib vrel_${M_NAME})
  if(NOT srcs)
    # A module whose code has not landed yet still links.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/empty_${M_NAME}.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${lib} STATIC ${srcs})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC SDL2::SDL2 Threads::Threads)
  foreach(d IN LISTS M_DEPS)
    target_link_libraries(${lib} PUBLIC vrel_${d})
  endforeach()
  set_property(TARGET ${lib} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  set(VREL_ALL_SOURCES ${VREL_ALL_SOURCES} ${srcs} CACHE INTERNAL "")

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(VREL_TESTS AND tests)
    set(t test_${M_NAME})
    add_executable(${t} ${tests})
    target_link_libraries(${t} PRIVATE ${lib} vrel_testkit GTest::gtest GTest::gmock)
    if(NOT M_CUSTOM_TEST_MAIN)
      target_link_libraries(${t} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${t} PRIVATE VREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${t}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
                 TIMEOUT 120)
    set(VREL_ALL_SOURCES ${VREL_ALL_SOURCES} ${tests} CACHE INTERNAL "")
  endif()
endfunction()

function(vrel_link_modules target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# House rule: no two source files share a name, whatever their folders.
function(vrel_check_unique_file_names)
  set(seen "")
  foreach(f IN LISTS VREL_ALL_SOURCES)
    get_filename_component(n ${f} NAME)
    if(n IN_LIST seen AND NOT n STREQUAL "main.cpp")
      message(FATAL_ERROR "Two source files are named ${n}; rename one")
    endif()
    list(APPEND seen ${n})
  endforeach()
endfunction()
