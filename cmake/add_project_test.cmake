# add_project_test(<name> SOURCES <name>.cpp [shared sources...] LIBS ... LABELS ... [ENVIRONMENT ...])
# Registers one Qt Test with ctest, named <name>. TEST_DATA_DIR points at the package's tests/data.
#
# The tests of one folder that link the same libraries and shared sources are linked into one
# executable, a test group (target tests_<package>_<area>): a cold build then runs moc, the
# precompiled header and the linker once per folder instead of once per test. Each test file is
# still compiled on its own, keeps its QTEST_*MAIN macro and runs alone in its own process: ctest
# runs `tests_<package>_<area> <name>`, so `ctest -R <name>` and `-L <label>` select as before,
# and `cmake --build ... --target <name>` builds the group that holds it.
# -DTESSIVANE_TEST_GROUPS=OFF builds one executable per test instead.
option(TESSIVANE_TEST_GROUPS "Link the tests of one folder into one executable" ON)

set(TESSIVANE_TEST_GROUP_ENTRY ${CMAKE_CURRENT_LIST_DIR}/test_group/test_group_entry.h)
# ccache looks a precompiled header up by its preprocessed text when its file list misses, and
# that text holds no macro bodies: after an edit of the entry's macros it would hand back the old
# header. The file's hash on the command line of the header and of the files using it tells the
# two apart (the compiler wants the same macros on both).
file(MD5 ${TESSIVANE_TEST_GROUP_ENTRY} entryHash)
string(SUBSTRING ${entryHash} 0 12 entryHash)
set(TESSIVANE_TEST_GROUP_ENTRY_HASH TESSIVANE_TEST_GROUP_ENTRY_HASH=${entryHash})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSIVANE_TEST_GROUP_ENTRY})
if(TESSIVANE_BUILD_TESTS AND TESSIVANE_TEST_GROUPS)
  add_library(tessivane_test_group_main STATIC ${CMAKE_CURRENT_LIST_DIR}/test_group/test_group_main.cpp)
  set_target_properties(tessivane_test_group_main PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(tessivane_test_group_main PRIVATE project_warnings)
endif()

# What every test executable or group gets: Qt Test, the libraries, the folders of its data and
# build, and (with USE_PCH) the folder's precompiled header.
function(setup_test_target target use_pch)
  target_link_libraries(${target} PRIVATE Qt6::Test ${ARGN} project_warnings)
  if(use_pch)
    reuse_test_precompiled_headers(${target} ${ARGN})
  endif()
  target_compile_definitions(${target} PRIVATE
    TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# Called once the folder's CMakeLists.txt has added all its tests. A precompiled header costs as
# much as compiling three test files and saves a few seconds on each: groups of fewer files
# compile without one. The test files are compiled together in unity batches as the libraries'
# files are (a third of the CPU time of compiling them one by one: most of it goes into the same
# Qt Test and coroutine templates); -DTESSIVANE_UNITY_TESTS=OFF compiles them one by one, which
# makes rebuilding after an edit of one test quicker.
option(TESSIVANE_UNITY_TESTS "Compile the test files of each test group together" ${TESSIVANE_UNITY})
function(finish_test_group group)
  if(TESSIVANE_UNITY_TESTS)
    use_unity_build(${group} CHAIN)
  endif()
  get_target_property(libs ${group} TESSIVANE_TEST_GROUP_LIBS)
  get_target_property(tests ${group} TESSIVANE_TEST_GROUP_TESTS)
  list(LENGTH tests count)
  if(TESSIVANE_PCH AND count GREATER_EQUAL 3)
    reuse_test_precompiled_headers(${group} ${libs})
  elseif(TESSIVANE_UNITY AND TESSIVANE_UNITY_TESTS)
    # In the batches only: with -include the group's moc file, most often empty, would parse
    # Qt Test too (seconds for nothing in each small group).
    set_target_properties(${group} PROPERTIES
      UNITY_BUILD_CODE_BEFORE_INCLUDE
        "${TESSIVANE_UNITY_CODE_BEFORE_INCLUDE}\n#include \"${TESSIVANE_TEST_GROUP_ENTRY}\"")
  else()
    target_compile_options(${group} PRIVATE -include ${TESSIVANE_TEST_GROUP_ENTRY})
  endif()
endfunction()

# add_test_to_group(<name> <group variable> <sources> <libs>): puts the test file <name>.cpp
# into the group of its folder, libraries and other sources, making the group first if need be.
function(add_test_to_group name out sources libs)
  set(test_source "")
  set(shared_sources "")
  foreach(src ${sources})
    get_filename_component(path ${src} ABSOLUTE)
    get_filename_component(stem ${src} NAME_WE)
    if(stem STREQUAL name)
      set(test_source ${path})
    else()
      list(APPEND shared_sources ${path})
    endif()
  endforeach()
  if(NOT test_source)
    message(FATAL_ERROR "add_project_test(${name}): one of the SOURCES must be ${name}.cpp")
  endif()

  get_filename_component(dir ${test_source} DIRECTORY)
  file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR} ${dir})
  string(REPLACE "/tests" "" area "${area}")
  string(MAKE_C_IDENTIFIER "tests_${area}" base)
  # Tests of one folder with other libraries or shared sources go to a second group, and so on.
  set(key "${CMAKE_CURRENT_SOURCE_DIR}|${libs}|${shared_sources}")
  set(group ${base})
  set(n 1)
  while(TARGET ${group})
    get_target_property(group_key ${group} TESSIVANE_TEST_GROUP_KEY)
    if("${group_key}" STREQUAL "${key}")
      break()
    endif()
    math(EXPR n "${n} + 1")
    set(group ${base}_${n})
  endwhile()

  if(NOT TARGET ${group})
    add_executable(${group} ${shared_sources})
    set_target_properties(${group} PROPERTIES TESSIVANE_TEST_GROUP_KEY "${key}"
      TESSIVANE_TEST_GROUP_LIBS "${libs}" TESSIVANE_TEST_GROUP_TESTS "")
    target_link_libraries(${group} PRIVATE tessivane_test_group_main)
    setup_test_target(${group} OFF ${libs})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL finish_test_group ${group})")
  endif()
  set_property(TARGET ${group} APPEND PROPERTY TESSIVANE_TEST_GROUP_TESTS ${name})
  target_sources(${group} PRIVATE ${test_source})
  # `--target <name>` builds the group, and dependencies added to <name> are built with it.
  add_custom_target(${name})
  add_dependencies(${name} ${group})
  set(${out} ${group} PARENT_SCOPE)
endfunction()

# The tests that run longest (30 to 110 s each in a cold two-core run), which ctest starts first:
# a cold build has no timings of its own yet, and ctest would start them in the order they were
# added, leaving the last of them running alone at the end. A build that has run its tests once
# orders them by its own timings.
set(TESSIVANE_LONG_TESTS tst_document_editor_print tst_print_symbol_scan tst_cloud_data_bloc
  tst_document_gallery tst_printing_util tst_xlsx_hostile tst_print_preview_page
  tst_document_hostile_pdf tst_editor_gallery tst_sql_bloc xlsx_fuzz_mutations tst_system_print_memory
  tst_template_round_trip)

# start_long_test_first(<test>): gives a test of the list above its cost (call it where the test
# is added: a test's properties can only be set in its own folder).
function(start_long_test_first name)
  if(name IN_LIST TESSIVANE_LONG_TESTS)
    set_tests_properties(${name} PROPERTIES COST 100)
  endif()
endfunction()

# ALONE: the test file has its own main() (a test that runs copies of itself to measure them),
# so it keeps an executable of its own.
function(add_project_test name)
  cmake_parse_arguments(T "ALONE" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(TESSIVANE_TEST_GROUPS AND NOT T_ALONE)
    add_test_to_group(${name} group "${T_SOURCES}" "${T_LIBS}")
    add_test(NAME ${name} COMMAND ${group} ${name})
  else()
    add_executable(${name} ${T_SOURCES})
    # In a grouped build the precompiled header turns QTEST_*MAIN into a group entry; a test with
    # a main() of its own uses none of those macros, so it takes the header all the same.
    setup_test_target(${name} ${TESSIVANE_PCH} ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(group ${name})
  endif()
  # The executable that compiles the test, for compile definitions of its own.
  set_target_properties(${name} PROPERTIES TESSIVANE_TEST_EXECUTABLE ${group})
  # Leak detection stays off: Qt's plugin and font start-up leaves one-time allocations
  # that LeakSanitizer would report in every test. Any other sanitizer report fails the test.
  # Freed memory is overwritten: Qt's own code is not instrumented, so an object of ours it
  # still reads after we deleted it would otherwise look whole here and crash only in a
  # release build.
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:max_free_fill_size=4096;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${T_ENVIRONMENT}")
  start_long_test_first(${name})
endfunction()

# add_tests_in(<dir> LIBS ... LABELS ...): every tst_*.cpp below <dir> becomes one test, named
# after its file; EXTRA_SOURCES (shared test support) are compiled into each; the tests named in
# ALONE have a main() of their own and are built as executables of their own.
function(add_tests_in dir)
  cmake_parse_arguments(T "" "" "LIBS;LABELS;EXTRA_SOURCES;ALONE" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/tst_*.cpp")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(alone "")
    if(name IN_LIST T_ALONE)
      set(alone ALONE)
    endif()
    add_project_test(${name} ${alone} SOURCES ${src} ${T_EXTRA_SOURCES} LIBS ${T_LIBS}
      LABELS ${T_LABELS})
  endforeach()
endfunction()
