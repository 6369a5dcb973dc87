# Helpers shared by every module folder.
#
#   tessaro_module(<name> [SOURCES <files...>] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#     Builds the static library tessaro_<name> from the given sources, or, when none are
#     given, from every .cpp under src/<name>/src. Public headers live in
#     src/<name>/include/tessaro/<name>/, so other modules write
#     #include "tessaro/<name>/header.h".
#
#   tessaro_test(<name> [SOURCES <files...>] DEPS <targets...> [LABELS <labels...>])
#     Builds a GoogleTest executable (from every *_test.cpp in the folder when no sources
#     are given) and registers its tests with CTest.
#     Tests that need a display carry the label "gui".

set(TESSARO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

function(tessaro_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "Module ${name}: no sources yet, skipped")
    return()
  endif()
  add_library(tessaro_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tessaro_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_include_directories(tessaro_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_compile_options(tessaro_${name} PRIVATE ${TESSARO_WARNINGS})
  target_link_libraries(tessaro_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(tessaro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TESSARO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TESSARO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures"
    TESSARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
