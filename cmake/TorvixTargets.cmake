# Warnings, sanitizers and the test-registration helper shared by every target of the project.

# Warnings become errors only where TORVIX_WERROR is on (the presets and CI): another compiler's new
# warnings must never stop a plain build.
function(torvix_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive- $<$<BOOL:${TORVIX_WERROR}>:/WX>)
  else()
    # Pedantic too: the same sources must build with MSVC, so no compiler extension may creep in.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${TORVIX_WERROR}>:-Werror>)
  endif()
endfunction()

if(TORVIX_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TORVIX_TSAN AND NOT MSVC)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# A platform-free library of the project: sources relative to the caller, includes from the root.
function(torvix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  torvix_warnings(${name})
endfunction()

# One GoogleTest executable per module, registered with CTest.
function(torvix_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  torvix_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(CMAKE_CROSSCOMPILING)
    # CTest runs the Windows binary through the emulator (wine) in a prefix of the build tree's own.
    set_tests_properties(${name} PROPERTIES
      FIXTURES_REQUIRED torvix_unit_prefix
      ENVIRONMENT "WINEPREFIX=${TORVIX_UNIT_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=winedbg.exe=d")
  endif()
endfunction()

# A Wine prefix for the unit tests of the cross build, made once by a setup test that the others wait for.
function(torvix_wine_prefix)
  set(TORVIX_UNIT_PREFIX ${CMAKE_BINARY_DIR}/unit-prefix CACHE INTERNAL "")
  add_test(NAME unit_prefix
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${TORVIX_UNIT_PREFIX} -P ${PROJECT_SOURCE_DIR}/cmake/WinePrefix.cmake)
  set_tests_properties(unit_prefix PROPERTIES FIXTURES_SETUP torvix_unit_prefix TIMEOUT 400)
  add_test(NAME unit_prefix_stop
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${TORVIX_UNIT_PREFIX} -DSTOP=1 -P ${PROJECT_SOURCE_DIR}/cmake/WinePrefix.cmake)
  set_tests_properties(unit_prefix_stop PROPERTIES FIXTURES_CLEANUP torvix_unit_prefix TIMEOUT 60)
endfunction()
