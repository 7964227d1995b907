# Precompiled headers. Most of the compile time of a small file goes into parsing the Qt and
# standard headers it includes; each big target parses them once into a precompiled header.
# Only third-party headers go in: our own headers change too often to be worth it.
option(TESSIVANE_PCH "Precompile the Qt and standard headers of the big targets" ON)

set(TESSIVANE_PCH_CORE_HEADERS
  <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointF> <QPointer> <QRectF> <QSizeF>
  <QString> <QStringList> <QTimer>
  <algorithm> <cmath> <functional> <memory> <optional> <utility> <vector>)
set(TESSIVANE_PCH_HEADERS ${TESSIVANE_PCH_CORE_HEADERS}
  <QColor> <QFont> <QImage> <QPainter> <QPainterPath> <QTextLayout> <QWidget>)

# use_qt_precompiled_headers(<target>): the list above for a library.
function(use_qt_precompiled_headers target)
  if(TESSIVANE_PCH)
    target_precompile_headers(${target} PRIVATE ${TESSIVANE_PCH_HEADERS})
  endif()
endfunction()

# reuse_test_precompiled_headers(<test> <libs...>): one precompiled header, with Qt Test, for all
# tests whose first library is the same (a package's test support), whatever their folder and
# whatever else they link. A header is only valid for files compiled with every macro it was made
# with, defined the same way; a file may define more, as long as the header's own headers do not
# test them. So the header is made with the first library alone, in a target of its own: a test
# that also links Qt PDF or the MariaDB client adds only macros Qt Test does not look at (the
# compiler says so with -Winvalid-pch, and then compiles without the header). Qt Test reads which
# Qt modules the package's support links (Gui, Widgets, Network), which all tests of the package
# link too. Qt also defines each test target's build and source folders for QFINDTESTDATA, which
# would make the header one per folder; no test looks its data up that way (TEST_DATA_DIR names
# the folder), so both are left undefined in every test instead.
function(reuse_test_precompiled_headers test)
  if(NOT TESSIVANE_PCH)
    return()
  endif()
  list(GET ARGN 0 base)
  string(MAKE_C_IDENTIFIER "test_pch_${base}" donor)
  set(no_test_folders -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  if(NOT TARGET ${donor})
    add_library(${donor} OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled_headers.cpp)
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    target_link_libraries(${donor} PRIVATE Qt6::Test ${base} project_warnings)
    target_compile_options(${donor} PRIVATE ${no_test_folders})
    # Qt Test brings the Gui and Widgets headers of its own when the tests link those modules.
    # In test groups the header also turns each file's QTEST_*MAIN into the group's entry.
    set(group_entry "")
    if(TESSIVANE_TEST_GROUPS)
      set(group_entry "${TESSIVANE_TEST_GROUP_ENTRY}")
      target_compile_definitions(${donor} PRIVATE ${TESSIVANE_TEST_GROUP_ENTRY_HASH})
    endif()
    target_precompile_headers(${donor} PRIVATE <QTest> <QSignalSpy> ${TESSIVANE_PCH_CORE_HEADERS}
      ${group_entry})
  endif()
  target_precompile_headers(${test} REUSE_FROM ${donor})
  target_compile_options(${test} PRIVATE ${no_test_folders})
  if(TESSIVANE_TEST_GROUPS)
    target_compile_definitions(${test} PRIVATE ${TESSIVANE_TEST_GROUP_ENTRY_HASH})
  endif()
  # The moc file of a test is most often empty: loading the header would cost it seconds for
  # nothing, and the few with content build fine from their own includes.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${test}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
