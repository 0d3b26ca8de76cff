# vrel_module(NAME <name> DEPS <module>...)
#   The folder's *.cpp become the static library vrel_<name>; tests/*.cpp become
#   the test program test_<name>, whose cases CTest runs one process each.
#   CUSTOM_TEST_MAIN: the tests bring their own main() (e.g. to own the
#   window thread) instead of GoogleTest's.
#   DEPS name only modules below this one (README, Layout). TEST_DEPS: the
#   higher modules the tests also link, to drive this one as the program
#   does (a platform test posting keys into the input block).
function(vrel_module)
  cmake_parse_arguments(M "CUSTOM_TEST_MAIN" "NAME" "DEPS;TEST_DEPS" ${ARGN})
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

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(VREL_TESTS AND tests)
    set(t test_${M_NAME})
    add_executable(${t} ${tests})
    target_link_libraries(${t} PRIVATE ${lib} vrel_testkit GTest::gtest GTest::gmock)
    foreach(d IN LISTS M_TEST_DEPS)
      target_link_libraries(${t} PRIVATE vrel_${d})
    endforeach()
    if(NOT M_CUSTOM_TEST_MAIN)
      target_link_libraries(${t} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${t} PRIVATE VREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${t}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
                 TIMEOUT 120)
  endif()
endfunction()

function(vrel_link_modules target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
