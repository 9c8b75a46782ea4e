# Helpers that every subsystem, test and benchmark uses to declare its target.
#
# vellumo_subsystem(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
#   A static library `vellumo_<name>` whose sources sit in the calling folder.
#   Headers are included relative to app/ ("store/sort_key/sort_key.h"), but
#   a subsystem sees only its own folder and the folders of the targets it
#   names, so a wrong dependency fails the build. DEPS are private; a target
#   that one of the subsystem's own headers includes goes in PUBLIC_DEPS, so
#   whoever includes that header sees it too. Every header a file includes
#   must belong to its own target or one it names directly (the layering
#   test, tools/check_layering, checks it).
#
# vellumo_test(<name> SOURCES ... [DEPS ...] [GUI | OWN_MAIN])
#   GoogleTest tests run by CTest, one CTest case per test. GUI tests get a
#   QApplication on the offscreen platform, others a QCoreApplication; the
#   sources join their folder's program of that kind (see
#   _vellumo_folder_program below), and `test_<name>` builds that program.
#   OWN_MAIN tests bring their own main (a test of the application object)
#   and are a program `test_<name>` of their own. A test sees the headers of
#   every subsystem below the ones it links.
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

set(VELLUMO_APP_DIR ${PROJECT_SOURCE_DIR}/app)

set(VELLUMO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override
  -Wno-missing-field-initializers)
# Warnings fail the build, so none can pile up unseen; turn it off only to
# look at every warning of a tree in one build.
option(VELLUMO_WERROR "Treat compiler warnings as errors" ON)
if(VELLUMO_WERROR)
  list(APPEND VELLUMO_WARNINGS -Werror)
endif()

# One precompiled header for every library, test and benchmark target:
# compiling it once instead of once per target saves a share of a clean
# build. It holds only standard, QtCore and JSON headers, so the Qt module
# macros that differ between targets do not make it unusable (-Winvalid-pch
# would say so). ccache serves compiles that use it (the launcher set in the
# top-level CMakeLists.txt gives it the settings it needs), from any clone or
# work tree, so it is on with or without ccache.
option(VELLUMO_PCH "Share one precompiled header across targets" ON)

add_library(vellumo_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_compile_options(vellumo_pch PRIVATE ${VELLUMO_WARNINGS})
target_link_libraries(vellumo_pch PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
if(VELLUMO_PCH)
  target_precompile_headers(vellumo_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endif()

# Test programs' own code is compiled without optimisation: the code under
# test sits in the subsystem libraries, built like the app, and the heavy
# template and coroutine code of the tests (whose run time is spent in the
# libraries, Qt and SQLite) compiles in about two thirds of the time it takes
# at -O1. The optimisation level must match the precompiled header's, so
# tests have one of their own.
set(VELLUMO_TEST_OPTIMIZATION $<$<CONFIG:Release>:-O0>)
add_library(vellumo_pch_test OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_compile_options(vellumo_pch_test PRIVATE ${VELLUMO_WARNINGS} ${VELLUMO_TEST_OPTIMIZATION})
target_link_libraries(vellumo_pch_test PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
if(VELLUMO_PCH)
  target_precompile_headers(vellumo_pch_test PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endif()

# Unity builds: a target's sources are compiled in batches, one compiler run
# per batch. Nearly all of a compile's time goes into the standard, Qt, QCoro
# and JSON headers and the templates they instantiate, which a batch reads
# and instantiates once for all its files. On by default in the Release
# build. The names a source file keeps to itself (an anonymous namespace,
# static functions, file-scope constants) then share one scope with those of
# the other files of its batch: a "redefinition of", "conflicting
# declaration" or "is ambiguous" error naming such a name means two files
# clash. Mend it by renaming one of the two to a name of its own (or, when
# both mean the same thing, by moving it to a header both include); only a
# file that cannot take either is compiled on its own:
#   set_source_files_properties(x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The AddressSanitizer build (tools/build asan) compiles every file on its
# own, so a file that misses an include it only gets from its batch shows there.
# The ThreadSanitizer build batches like the Release build: compiled one by
# one, with its instrumentation and debug information, it takes hours on a
# shared machine.
if(NOT VELLUMO_SANITIZE AND (CMAKE_BUILD_TYPE STREQUAL "Release" OR VELLUMO_TSAN))
  set(_vellumo_unity_default ON)
else()
  set(_vellumo_unity_default OFF)
endif()
option(VELLUMO_UNITY "Compile each target's sources in batches (unity build)" ${_vellumo_unity_default})
# Each batch instantiates and compiles its own copies of the templates and
# inline functions its files use, which is most of a compile's time: batches
# of sixteen take about a fifth less time than two of eight (a third less
# for the tests' unoptimised code).
set(VELLUMO_UNITY_BATCH 16 CACHE STRING "Most source files in one batch of a unity build")

function(_vellumo_unity target)
  if(NOT VELLUMO_UNITY)
    return()
  endif()
  # A target of one source gains nothing from a batch, and compiled as itself
  # it shares ccache entries with non-unity builds.
  get_target_property(listed ${target} SOURCES)
  list(FILTER listed INCLUDE REGEX "\\.cpp$")
  list(LENGTH listed count)
  if(count LESS 2)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELLUMO_UNITY_BATCH})
  # Generated sources (the text catalogues) are data tables, each with the
  # same file-local names: they compile on their own.
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_source_file_property(generated ${source} GENERATED)
    if(generated)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # GCC takes the batched sources for headers, and warns that a coroutine
  # frame holds a type of a file's anonymous namespace, which in a header
  # would be an error; in a batch it is not.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

function(vellumo_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  set(target vellumo_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELLUMO_WARNINGS})
  _vellumo_unity(${target})
  # Our own targets in DEPS stay private; third-party libraries are passed
  # on, since headers use their types (Qt, QCoro, JSON) throughout.
  set(private_deps)
  set(outside_deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^vellumo_")
      list(APPEND private_deps ${dep})
    else()
      list(APPEND outside_deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} ${outside_deps} PRIVATE ${private_deps})
  set_target_properties(${target} PROPERTIES
    VELLUMO_SUBSYSTEM TRUE VELLUMO_DEPS "${private_deps}" VELLUMO_PUBLIC_DEPS "${ARG_PUBLIC_DEPS}")
  vellumo_own_folders(${target})
  if(VELLUMO_PCH)
    # The shared header holds QtCore and JSON headers; a target reusing it
    # needs their include paths and definitions even when it uses neither.
    target_link_libraries(${target} PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
    target_precompile_headers(${target} REUSE_FROM vellumo_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELLUMO_SUBSYSTEMS ${target})
endfunction()

function(vellumo_test name)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_OWN_MAIN)
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    _vellumo_test_program(${target} "")
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
    _vellumo_unity(${target})
    _vellumo_discover_tests(${target})
    return()
  endif()
  _vellumo_folder_program("${ARG_GUI}" program)
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_DEPS})
  # test_<name> stays a target of its own: what a folder's list sets on it
  # (definitions, options, include folders, libraries, dependencies, exports)
  # is handed to its sources and its folder's program once the folder is read.
  # Building it builds that program.
  set(holder test_${name})
  add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_holder.cpp)
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND sources ${path})
  endforeach()
  set_target_properties(${holder} PROPERTIES EXCLUDE_FROM_ALL ON AUTOMOC OFF
    VELLUMO_TEST_PROGRAM ${program} VELLUMO_TEST_SOURCES "${sources}")
  foreach(property IN LISTS _VELLUMO_HANDED_ON)
    get_target_property(initial ${holder} ${property})
    if(NOT initial)
      set(initial "")
    endif()
    set_property(TARGET ${holder} PROPERTY VELLUMO_INITIAL_${property} "${initial}")
  endforeach()
  add_dependencies(${holder} ${program})
  set_property(DIRECTORY APPEND PROPERTY VELLUMO_TEST_HOLDERS ${holder})
endfunction()

# What a test's own target may carry that its sources or program take over.
set(_VELLUMO_HANDED_ON COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)

# Test programs: each folder's tests are compiled into one program per kind
# (tests_<folder> for QCoreApplication tests, tests_<folder>_gui for widget
# tests), so that a unity build compiles them in batches and the folder links
# once. CTest still lists every test under its own name
# (`ctest -R Suite.Name`); a single test runs with
# `tests_<folder> --gtest_filter=Suite.Name`. Each test runs in a process of
# its own, so tests of one program share no state. The file-local names of a
# folder's test files share a batch like those of a library's sources.
function(_vellumo_test_program target main)
  target_compile_options(${target} PRIVATE ${VELLUMO_WARNINGS} ${VELLUMO_TEST_OPTIMIZATION})
  target_link_libraries(${target} PRIVATE ${main} vellumo_test_support GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY VELLUMO_PROGRAMS ${target})
  if(VELLUMO_PCH)
    target_precompile_headers(${target} REUSE_FROM vellumo_pch_test)
  endif()
endfunction()

function(_vellumo_discover_tests target)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

function(_vellumo_folder_program gui out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder "${folder}")
  if(folder STREQUAL "")
    set(folder main)
  endif()
  if(gui)
    set(target tests_${folder}_gui)
    set(main vellumo_test_main_gui)
  else()
    set(target tests_${folder})
    set(main vellumo_test_main)
  endif()
  if(NOT TARGET ${target})
    add_executable(${target})
    _vellumo_test_program(${target} ${main})
    get_property(programs DIRECTORY PROPERTY VELLUMO_TEST_FOLDER_PROGRAMS)
    if(NOT programs)
      cmake_language(DEFER CALL _vellumo_finish_test_folder)
    endif()
    set_property(DIRECTORY APPEND PROPERTY VELLUMO_TEST_FOLDER_PROGRAMS ${target})
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# What a test's own target was given beyond what it started with.
function(_vellumo_holder_added holder property out)
  get_target_property(values ${holder} ${property})
  get_target_property(initial ${holder} VELLUMO_INITIAL_${property})
  if(NOT values)
    set(values "")
  endif()
  foreach(value IN LISTS initial)
    list(REMOVE_ITEM values "${value}")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# Run at the end of a test folder's list: hands what each test's own target
# was given on to its sources and to its program. A definition goes to the
# whole program, so that its sources stay in the batches, unless another test
# of the program defines the same name otherwise; then it goes to the test's
# sources alone, which are compiled outside the batches, as are sources with
# options or include folders of their own.
function(_vellumo_finish_test_folder)
  get_property(holders DIRECTORY PROPERTY VELLUMO_TEST_HOLDERS)
  foreach(holder IN LISTS holders)
    get_target_property(program ${holder} VELLUMO_TEST_PROGRAM)
    _vellumo_holder_added(${holder} COMPILE_DEFINITIONS definitions)
    foreach(definition IN LISTS definitions)
      string(REGEX REPLACE "=.*" "" macro "${definition}")
      get_property(seen TARGET ${program} PROPERTY VELLUMO_DEFINED_${macro} SET)
      get_target_property(before ${program} VELLUMO_DEFINED_${macro})
      if(seen AND NOT before STREQUAL definition)
        set_property(TARGET ${program} PROPERTY VELLUMO_DEFINED_${macro} "")
      elseif(NOT seen)
        set_property(TARGET ${program} PROPERTY VELLUMO_DEFINED_${macro} "${definition}")
      endif()
    endforeach()
  endforeach()
  foreach(holder IN LISTS holders)
    get_target_property(program ${holder} VELLUMO_TEST_PROGRAM)
    get_target_property(sources ${holder} VELLUMO_TEST_SOURCES)
    foreach(property IN LISTS _VELLUMO_HANDED_ON)
      _vellumo_holder_added(${holder} ${property} values)
      if(property STREQUAL "COMPILE_DEFINITIONS")
        set(own)
        foreach(definition IN LISTS values)
          string(REGEX REPLACE "=.*" "" macro "${definition}")
          get_target_property(agreed ${program} VELLUMO_DEFINED_${macro})
          get_target_property(given ${program} COMPILE_DEFINITIONS)
          if(NOT agreed STREQUAL definition)
            list(APPEND own "${definition}")
          elseif(NOT definition IN_LIST given)
            set_property(TARGET ${program} APPEND PROPERTY COMPILE_DEFINITIONS "${definition}")
          endif()
        endforeach()
        set(values ${own})
      endif()
      if(values)
        set_property(SOURCE ${sources} APPEND PROPERTY ${property} ${values})
      endif()
    endforeach()
    get_target_property(libraries ${holder} LINK_LIBRARIES)
    if(libraries)
      target_link_libraries(${program} PRIVATE ${libraries})
    endif()
    get_target_property(dependencies ${holder} MANUALLY_ADDED_DEPENDENCIES)
    if(dependencies)
      list(REMOVE_ITEM dependencies ${program})
      if(dependencies)
        add_dependencies(${program} ${dependencies})
      endif()
    endif()
    get_target_property(exports ${holder} ENABLE_EXPORTS)
    if(exports)
      set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
    endif()
  endforeach()
  get_property(programs DIRECTORY PROPERTY VELLUMO_TEST_FOLDER_PROGRAMS)
  foreach(program IN LISTS programs)
    _vellumo_unity(${program})
    _vellumo_discover_tests(${program})
  endforeach()
endfunction()

function(vellumo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target bench_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELLUMO_WARNINGS})
  _vellumo_unity(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY VELLUMO_PROGRAMS ${target})
  if(VELLUMO_PCH)
    target_link_libraries(${target} PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
    target_precompile_headers(${target} REUSE_FROM vellumo_pch)
  endif()
endfunction()

# ---- Include folders -------------------------------------------------------
#
# A target sees the headers of its own folder and of the targets it declares,
# never the whole of app/. Each target gets a generated folder,
# <build>/include/<target>, holding links to exactly its own folders (under
# their app/ names, so includes read "store/engine/app_database.h"). The folder
# is the target's public include path: CMake hands it to whoever links the
# target, and on through PUBLIC_DEPS. A folder that holds another target's
# folder (platform/crash_report inside platform) is linked entry by entry,
# leaving the other target's folder out.

# vellumo_own_folders(<target>)
#   Gives a library that is not declared with vellumo_subsystem() (a tool's
#   library, say) its include folder. Its folders are those of its sources.
function(vellumo_own_folders target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX VELLUMO_APP_DIR ${path} NORMALIZE inside)
    if(inside)
      cmake_path(GET path PARENT_PATH dir)
      cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${VELLUMO_APP_DIR})
      list(APPEND folders ${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # Keep the top-most folders: a target's ui/ folder goes with its own.
  set(tops)
  foreach(folder IN LISTS folders)
    set(nested FALSE)
    foreach(other IN LISTS folders)
      if(NOT other STREQUAL folder AND folder MATCHES "^${other}/")
        set(nested TRUE)
      endif()
    endforeach()
    if(NOT nested)
      list(APPEND tops ${folder})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES VELLUMO_FOLDERS "${tops}")
  set(include_dir ${CMAKE_BINARY_DIR}/include/${target})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${include_dir}>)
  set_property(GLOBAL APPEND PROPERTY VELLUMO_FOLDER_TARGETS ${target})
endfunction()

# Links app/<folder> as <include_dir>/<folder>; where other targets' folders
# sit below it, links its entries one by one and leaves theirs out.
function(_vellumo_link_folder include_dir folder others)
  set(holds_other FALSE)
  foreach(other IN LISTS others)
    if(other MATCHES "^${folder}/")
      set(holds_other TRUE)
    endif()
  endforeach()
  set(link ${include_dir}/${folder})
  if(NOT holds_other)
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${VELLUMO_APP_DIR}/${folder} ${link} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${link})
  # A new entry changes the folder's time, which configures again.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELLUMO_APP_DIR}/${folder})
  file(GLOB entries RELATIVE ${VELLUMO_APP_DIR}/${folder} LIST_DIRECTORIES true ${VELLUMO_APP_DIR}/${folder}/*)
  foreach(entry IN LISTS entries)
    if("${folder}/${entry}" IN_LIST others)
      continue()
    endif()
    if(IS_DIRECTORY ${VELLUMO_APP_DIR}/${folder}/${entry})
      _vellumo_link_folder(${include_dir} "${folder}/${entry}" "${others}")
    else()
      file(CREATE_LINK ${VELLUMO_APP_DIR}/${folder}/${entry} ${link}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Removes a generated include folder: its links first, so nothing they
# point at is touched, then the folders.
function(_vellumo_clear_include_dir dir)
  if(NOT EXISTS ${dir})
    return()
  endif()
  file(GLOB_RECURSE links LIST_DIRECTORIES true ${dir}/*)
  foreach(path IN LISTS links)
    if(IS_SYMLINK ${path})
      file(REMOVE ${path})
    endif()
  endforeach()
  file(REMOVE_RECURSE ${dir})
endfunction()

# The subsystem targets a target reaches through its link libraries.
function(_vellumo_reached target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(libs ${current} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(TARGET ${lib} AND NOT lib IN_LIST seen)
        get_target_property(folders ${lib} VELLUMO_FOLDERS)
        if(folders)
          list(APPEND seen ${lib})
          list(APPEND queue ${lib})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Run once every target is declared: makes the include folders, gives tests
# and benchmarks the headers of everything below what they link, and writes
# the manifest the layering check reads.
function(_vellumo_finish_targets)
  get_property(targets GLOBAL PROPERTY VELLUMO_FOLDER_TARGETS)
  set(all_folders)
  foreach(target IN LISTS targets)
    get_target_property(folders ${target} VELLUMO_FOLDERS)
    list(APPEND all_folders ${folders})
  endforeach()
  set(manifest "{\n  \"app_dir\": \"${VELLUMO_APP_DIR}\",\n  \"targets\": [")
  set(separator "")
  foreach(target IN LISTS targets)
    get_target_property(folders ${target} VELLUMO_FOLDERS)
    set(others ${all_folders})
    list(REMOVE_ITEM others ${folders})
    set(include_dir ${CMAKE_BINARY_DIR}/include/${target})
    _vellumo_clear_include_dir(${include_dir})
    file(MAKE_DIRECTORY ${include_dir})
    foreach(folder IN LISTS folders)
      _vellumo_link_folder(${include_dir} ${folder} "${others}")
    endforeach()

    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(source_list "")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      string(APPEND source_list "\"${path}\", ")
    endforeach()
    get_target_property(public_deps ${target} VELLUMO_PUBLIC_DEPS)
    get_target_property(private_deps ${target} VELLUMO_DEPS)
    if(NOT public_deps AND NOT private_deps)
      # A library declared without vellumo_subsystem(): its link libraries.
      get_target_property(public_deps ${target} INTERFACE_LINK_LIBRARIES)
      get_target_property(private_deps ${target} LINK_LIBRARIES)
    endif()
    set(json_lists)
    foreach(kind public private)
      set(names "")
      foreach(dep IN LISTS ${kind}_deps)
        if(TARGET ${dep} AND dep IN_LIST targets)
          string(APPEND names "\"${dep}\", ")
        endif()
      endforeach()
      string(REGEX REPLACE ", $" "" names "${names}")
      set(${kind}_json "${names}")
    endforeach()
    string(REGEX REPLACE ", $" "" source_list "${source_list}")
    string(REPLACE ";" "\", \"" folder_list "${folders}")
    get_target_property(includes ${target} INCLUDE_DIRECTORIES)
    set(extra "")
    foreach(dir IN LISTS includes)
      if(NOT dir MATCHES "^\\$<" AND dir MATCHES "^${CMAKE_BINARY_DIR}/" AND NOT dir MATCHES "^${CMAKE_BINARY_DIR}/include/")
        string(APPEND extra "\"${dir}\", ")
      endif()
    endforeach()
    string(REGEX REPLACE ", $" "" extra "${extra}")
    get_target_property(subsystem ${target} VELLUMO_SUBSYSTEM)
    if(subsystem)
      set(subsystem true)
    else()
      set(subsystem false)
    endif()
    string(APPEND manifest "${separator}\n    {\"name\": \"${target}\", \"subsystem\": ${subsystem},"
      " \"folders\": [\"${folder_list}\"],"
      "\n     \"public\": [${public_json}], \"private\": [${private_json}],"
      "\n     \"generated\": [${extra}],"
      "\n     \"sources\": [${source_list}]}")
    set(separator ",")
  endforeach()
  string(APPEND manifest "\n  ]\n}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/layering.json "${manifest}")

  get_property(programs GLOBAL PROPERTY VELLUMO_PROGRAMS)
  foreach(program IN LISTS programs)
    _vellumo_reached(${program} reached)
    foreach(lib IN LISTS reached)
      target_include_directories(${program} PRIVATE ${CMAKE_BINARY_DIR}/include/${lib})
    endforeach()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _vellumo_finish_targets)

# ---- ThreadSanitizer -------------------------------------------------------
#
# Every program of the ThreadSanitizer build links cmake/tsan_vfork.cpp,
# which keeps QProcess's children out of the parent's memory (see there).
function(_vellumo_executables dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _vellumo_executables(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_vellumo_tsan_programs)
  add_library(vellumo_tsan_vfork OBJECT ${PROJECT_SOURCE_DIR}/cmake/tsan_vfork.cpp)
  target_compile_options(vellumo_tsan_vfork PRIVATE ${VELLUMO_WARNINGS})
  _vellumo_executables(${PROJECT_SOURCE_DIR} programs)
  foreach(program IN LISTS programs)
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:vellumo_tsan_vfork>)
    target_link_libraries(${program} PRIVATE ${CMAKE_DL_LIBS})
  endforeach()
endfunction()

if(VELLUMO_TSAN)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _vellumo_tsan_programs)
endif()
