# Helpers that every subsystem, test and benchmark uses to declare its target.
#
# vellumo_subsystem(<name> SOURCES ... [DEPS ...])
#   A static library `vellumo_<name>` whose sources sit in the calling folder.
#   Headers are included relative to app/ ("store/sort_key/sort_key.h"). DEPS names
#   only what the subsystem may use, so a wrong dependency fails the build.
#
# vellumo_test(<name> SOURCES ... [DEPS ...] [GUI | OWN_MAIN])
#   A GoogleTest program run by CTest, one CTest case per test. GUI tests get
#   a QApplication on the offscreen platform, others a QCoreApplication;
#   OWN_MAIN programs bring their own main (a test of the application object).
#
# vellumo_bench(<name> SOURCES ... [DEPS ...])
#   A Google Benchmark program; not part of CTest.

# vellumo_add_existing_subdirectories(<dir> ...)
#   Adds each folder that has a CMakeLists.txt. A folder created later
#   changes its parent's time, which makes the build configure again.
function(vellumo_add_existing_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR}/${dir} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${parent})
  endforeach()
endfunction()

set(VELLUMO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override
  -Wno-missing-field-initializers)

# One precompiled header for every library and test target: compiling it once
# instead of once per target saves a large share of a clean build. It holds
# only standard, QtCore and JSON headers, so the Qt module macros that differ
# between targets do not make it unusable (-Winvalid-pch would say so).
option(VELLUMO_PCH "Share one precompiled header across targets (off: every compile is cacheable by ccache)" ON)

add_library(vellumo_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_compile_options(vellumo_pch PRIVATE ${VELLUMO_WARNINGS})
target_link_libraries(vellumo_pch PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
if(VELLUMO_PCH)
  target_precompile_headers(vellumo_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endif()

# Test programs' own code is compiled with light optimisation: the code under
# test sits in the subsystem libraries, built like the app, and the heavy
# template and coroutine code of the tests compiles a third faster. The
# optimisation level must match the precompiled header's, so tests have one
# of their own.
set(VELLUMO_TEST_OPTIMIZATION $<$<CONFIG:Release>:-O1>)
add_library(vellumo_pch_test OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_compile_options(vellumo_pch_test PRIVATE ${VELLUMO_WARNINGS} ${VELLUMO_TEST_OPTIMIZATION})
target_link_libraries(vellumo_pch_test PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
if(VELLUMO_PCH)
  target_precompile_headers(vellumo_pch_test PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endif()

function(vellumo_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target vellumo_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_compile_options(${target} PRIVATE ${VELLUMO_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(VELLUMO_PCH)
    target_precompile_headers(${target} REUSE_FROM vellumo_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELLUMO_SUBSYSTEMS ${target})
endfunction()

function(vellumo_test name)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELLUMO_WARNINGS} ${VELLUMO_TEST_OPTIMIZATION})
  if(ARG_OWN_MAIN)
    set(main "")
  elseif(ARG_GUI)
    set(main vellumo_test_main_gui)
  else()
    set(main vellumo_test_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} ${main} vellumo_test_support GTest::gmock)
  if(VELLUMO_PCH)
    target_precompile_headers(${target} REUSE_FROM vellumo_pch_test)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

function(vellumo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target bench_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELLUMO_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
