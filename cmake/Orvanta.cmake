# Shared build helpers: one static library per module, tests with labels.
include_guard(GLOBAL)

set(ORVANTA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
# GCC 12 at -O3 reports a false -Wrestrict inside libstdc++'s own string code wherever a
# literal and a std::string are joined (GCC bug 105651, mended in GCC 13): the release
# build would stop in two dozen files for code that is correct.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORVANTA_WARNINGS -Wno-restrict)
endif()

# lld links the test programs in a fifth of the time the default linker takes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORVANTA_HAS_LLD)
if(ORVANTA_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

function(orvanta_optional_subdirectory dir)
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    return()
  endif()
  if(ORVANTA_FUZZ)
    add_subdirectory(${dir} EXCLUDE_FROM_ALL)
  else()
    add_subdirectory(${dir})
  endif()
endfunction()

# Our own warnings and include root; third-party code keeps its own.
function(orvanta_target_defaults target)
  target_compile_options(${target} PRIVATE ${ORVANTA_WARNINGS})
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# orvanta_library(<name> SOURCES ... [DEPS ...])  ->  target orvanta_<name>
function(orvanta_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(orvanta_${name} STATIC ${ARG_SOURCES})
  target_include_directories(orvanta_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(orvanta_${name} PUBLIC ${ARG_DEPS})
  orvanta_target_defaults(orvanta_${name})
endfunction()

# orvanta_ui_resources(<target> <name> BASE <dir> FILES ...): files under <dir> become
# qrc:/Orvanta/<path below dir>, so "Prefab/Login" resolves to qrc:/Orvanta/Prefab/Login.qml
# (UI::TemplateUrl). Page templates, images and other files loaded by path.
function(orvanta_ui_resources target name)
  cmake_parse_arguments(ARG "" "BASE" "FILES" ${ARGN})
  qt_add_resources(${target} ${name} PREFIX /Orvanta BASE ${ARG_BASE} FILES ${ARG_FILES})
endfunction()

# orvanta_qml_module(<target> URI Orvanta.<Name> [BASE <dir>] [QML_FILES ...] [RESOURCES ...])
# The one way to make QML types (see ui/README.md). Classes of <target> declare themselves
# with QML_ELEMENT, QML_NAMED_ELEMENT, QML_SINGLETON or QML_UNCREATABLE; QML_FILES are the
# module's components and RESOURCES its other files, at qrc:/Orvanta/<Name>/<path below
# BASE> beside the module's qmldir, under the same root as the templates. A static
# library gets no plugin: its Register...QmlTypes() calls the generated
# qml_register_types_Orvanta_<Name>(). Engines find the qmldir files through the import
# path "qrc:/" (UI::UiContext adds it).
function(orvanta_qml_module target)
  cmake_parse_arguments(ARG "" "URI;BASE" "QML_FILES;RESOURCES" ${ARGN})
  foreach(file IN LISTS ARG_QML_FILES ARG_RESOURCES)
    file(RELATIVE_PATH alias "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_BASE}"
         "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
  endforeach()
  # No qmllint in the build. No qmlcachegen: it turns each QML file into C++ that costs
  # more build time than it saves at run time for these few small components.
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /
    NO_PLUGIN
    NO_LINT
    NO_CACHEGEN
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES})
  # The generated registration includes each header by its bare name (Qt 6.4): the
  # target sees the folders of its own sources. In a unity batch it shares the Qt
  # headers' parse with its neighbours.
  get_target_property(sources ${target} SOURCES)
  set(header_dirs)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$" AND NOT IS_ABSOLUTE "${source}")
      get_filename_component(dir "${CMAKE_CURRENT_SOURCE_DIR}/${source}" DIRECTORY)
      list(APPEND header_dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  target_include_directories(${target} PRIVATE ${header_dirs})
endfunction()

find_package(GTest QUIET)
include(GoogleTest)

# orvanta_test(<name> LABEL <unit|ui|e2e|bench-smoke|fuzz-smoke> SOURCES ... [DEPS ...]
#              [ENVIRONMENT ...] [TIMEOUT s])
# Google Test executable; every test case becomes one ctest entry.
function(orvanta_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  orvanta_target_defaults(${name})
  orvanta_quick_test_target(${name})
  # gtest_discover_tests keeps only the first ENVIRONMENT entry; running every case
  # through `cmake -E env` keeps them all.
  if(ARG_ENVIRONMENT)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${ARG_ENVIRONMENT}")
  endif()
  # End-to-end cases mostly wait (on the service, animations, frames), so the test
  # command runs twice as many at once as the machine has cores; every other case
  # counts as two, so the busy ones still run one per core.
  # They also start before the quick cases, after the whole-app flows.
  if(ARG_LABEL STREQUAL "e2e")
    set(processors 1)
    set(cost 10)
  else()
    set(processors 2)
    set(cost 0)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${processors} COST ${cost})
endfunction()

# orvanta_fuzzer(<name> SOURCES ... DEPS ... [CORPUS dir] [SECONDS n])
# In the fuzz build: a libFuzzer binary plus a fuzz-smoke test that runs it briefly.
# In other builds: the same entry point driven over the seed corpus, as a unit test.
function(orvanta_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(ORVANTA_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    # The fuzz build's modules are left out of `all`; each fuzzer pulls in what it links.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL FALSE)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    orvanta_target_defaults(${name})
    set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus")
    add_test(NAME ${name}.smoke
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              "${PROJECT_SOURCE_DIR}/scripts/fuzz-smoke.sh" $<TARGET_FILE:${name}>
              "${ARG_CORPUS}" "${work}" ${ARG_SECONDS})
    set_tests_properties(${name}.smoke PROPERTIES LABELS fuzz-smoke TIMEOUT 300)
  else()
    add_executable(${name}_seeds ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/core/fuzz/seed_driver.cpp")
    target_link_libraries(${name}_seeds PRIVATE ${ARG_DEPS})
    orvanta_target_defaults(${name}_seeds)
    add_test(NAME ${name}.seeds COMMAND ${name}_seeds "${ARG_CORPUS}")
    set_tests_properties(${name}.seeds PROPERTIES LABELS unit TIMEOUT 120 PROCESSORS 2)
  endif()
endfunction()

# orvanta_benchmark(<name> SOURCES ... DEPS ...): a Google Benchmark program and a
# bench-smoke test that runs it once with a minimal time.
function(orvanta_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ARGS" ${ARGN})
  if(NOT ORVANTA_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  orvanta_target_defaults(${name})
  add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.01 ${ARG_ARGS})
  set_tests_properties(${name}.smoke PROPERTIES LABELS bench-smoke TIMEOUT 300 PROCESSORS 2)
endfunction()

# Test code (every orvanta_test, and everything defined in a test/ folder) compiles at
# -O1 where the build optimises harder: the code under test keeps its build's level,
# and the tests' own template-heavy bodies build in about two thirds of the time.
function(orvanta_quick_test_code dir)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvanta_quick_test_code("${sub}")
  endforeach()
  if(NOT dir MATCHES "/test$")
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
      orvanta_quick_test_target(${target})
    endif()
  endforeach()
endfunction()

function(orvanta_quick_test_target target)
  get_target_property(done ${target} ORVANTA_QUICK_TEST)
  if(NOT done)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
    set_target_properties(${target} PROPERTIES ORVANTA_QUICK_TEST TRUE)
  endif()
endfunction()

