# add_project_test(<name> SOURCES ... LIBS ... LABELS ... [ENVIRONMENT ...])
# Registers one Qt Test executable with ctest. TEST_DATA_DIR points at the package's tests/data.
function(add_project_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS} project_warnings)
  reuse_test_precompiled_headers(${name} ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  # Leak detection stays off: Qt's plugin and font start-up leaves one-time allocations
  # that LeakSanitizer would report in every test. Any other sanitizer report fails the test.
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${T_ENVIRONMENT}")
endfunction()

# add_tests_in(<dir> LIBS ... LABELS ...): every tst_*.cpp below <dir> becomes one test, named
# after its file; EXTRA_SOURCES (shared test support) are compiled into each.
function(add_tests_in dir)
  cmake_parse_arguments(T "" "" "LIBS;LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/tst_*.cpp")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_project_test(${name} SOURCES ${src} ${T_EXTRA_SOURCES} LIBS ${T_LIBS} LABELS ${T_LABELS})
  endforeach()
endfunction()
