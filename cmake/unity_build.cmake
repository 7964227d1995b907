# Unity builds of the libraries. Most of a library file's compile time goes into instantiating
# and emitting the same Qt, standard and coroutine templates that its neighbours instantiate too;
# compiled together, files share that work (16 engine files: about a third of the CPU time).
#
# use_unity_build(<target>) compiles the .cpp files of one area of the target together, in
# batches of up to TESSIVANE_UNITY_BATCH files. An area is the folder up to two levels below the
# target's own folder: tessivane/widget, tessivane/feature/account (with its subfolders),
# zuno_editor/src/element. Files of other areas never share a batch.
#
# Files compiled together share their file-local names (in `namespace {` or `static`): two
# `kPadding` constants would not compile, and two `format` functions with different parameters
# would quietly become overloads of each other. So CMake makes the batches with unity_names.py,
# which reads each file's file-local names and never puts two files that share one into the same
# batch: new files need no care. A `using namespace` outside functions reaches the files after it,
# so only files with the same such directives share a batch (in test groups, CHAIN: a file may
# follow files whose directives it has itself). After an edit, a name that now meets
# a neighbour's shows as a "redefinition" error in CMakeFiles/<target>.dir/Unity/*.cxx naming both
# files (the test unity_batches reports the quiet cases): running cmake again makes the batches
# anew. Two things the batching cannot see: a .cpp file's macros reach the files after it in its
# batch, so undefine them at the end of the file; and a file sees the headers its neighbours
# include, where a function of our own namespace can hide Qt's of the same name (write
# `::qHash(n)`). A file that cannot follow this can leave the batches:
#   set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# -DTESSIVANE_UNITY=OFF compiles every file alone (slower, same result).
option(TESSIVANE_UNITY "Compile the files of each library area together" ON)
set(TESSIVANE_UNITY_BATCH 16 CACHE STRING "Most files compiled together in one batch")
set(TESSIVANE_UNITY_NAMES ${CMAKE_CURRENT_LIST_DIR}/unity_names.py)
find_program(TESSIVANE_PYTHON NAMES python3 REQUIRED)
# g++ warns (-Wsubobject-linkage) when a type outside the file being compiled holds a member of a
# file-local type, to catch headers that would give each includer a different type. In a batch
# every source is outside the file being compiled, so each coroutine frame or template
# instantiated with a lambda or a type from the source's anonymous namespace warns, though the
# batch is one translation unit and nothing is defined twice. The batches alone silence it;
# -DTESSIVANE_UNITY=OFF keeps the warning for every source and header.
set(TESSIVANE_UNITY_CODE_BEFORE_INCLUDE "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"")
# A change of the batching rules makes the batches anew.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSIVANE_UNITY_NAMES})

# CHAIN (the test groups): a file may follow files whose `using namespace` lines it has too.
function(use_unity_build target)
  cmake_parse_arguments(U "CHAIN" "" "" ${ARGN})
  if(NOT TESSIVANE_UNITY)
    return()
  endif()
  get_target_property(root ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(areas "")
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${root})
    file(RELATIVE_PATH rel ${root} ${path})
    if(rel MATCHES "^\\.\\./")
      continue()
    endif()
    # The area: the first two folders of the file's path below the target's folder.
    string(REPLACE "/" ";" folders "${rel}")
    list(POP_BACK folders)
    list(SUBLIST folders 0 2 area)
    string(MAKE_C_IDENTIFIER "${target}_${area}" id)
    list(APPEND areas ${id})
    list(APPEND files_${id} ${path})
  endforeach()
  list(REMOVE_DUPLICATES areas)
  set(listing "")
  # With CHAIN in the order of the target's sources, the order in which CMake includes them in
  # a batch.
  set(chain "")
  if(U_CHAIN)
    set(chain --chain)
  endif()
  foreach(id ${areas})
    if(NOT U_CHAIN)
      list(SORT files_${id})
    endif()
    foreach(path ${files_${id}})
      string(APPEND listing "${id}\t${path}\n")
    endforeach()
  endforeach()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_unity_files.txt)
  file(WRITE ${list_file} "${listing}")
  execute_process(
    COMMAND ${TESSIVANE_PYTHON} ${TESSIVANE_UNITY_NAMES} --batches ${list_file} ${TESSIVANE_UNITY_BATCH} ${chain}
    OUTPUT_VARIABLE batches RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${TESSIVANE_UNITY_NAMES} could not batch the files of ${target}")
  endif()
  string(REPLACE "\n" ";" batches "${batches}")
  foreach(line ${batches})
    if(line MATCHES "^(.+)\t(.+)$")
      set_property(SOURCE ${CMAKE_MATCH_1} PROPERTY UNITY_GROUP ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
    UNITY_BUILD_CODE_BEFORE_INCLUDE "${TESSIVANE_UNITY_CODE_BEFORE_INCLUDE}")
  get_property(checked GLOBAL PROPERTY TESSIVANE_UNITY_CHECKED)
  if(TESSIVANE_BUILD_TESTS AND NOT checked)
    set_property(GLOBAL PROPERTY TESSIVANE_UNITY_CHECKED ON)
    add_test(NAME unity_batches
      COMMAND ${TESSIVANE_PYTHON} ${TESSIVANE_UNITY_NAMES} --check ${CMAKE_BINARY_DIR})
    set_tests_properties(unity_batches PROPERTIES LABELS "build")
  endif()
endfunction()
