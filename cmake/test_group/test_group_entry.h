// Compiled into every test file of a test group (through the group's precompiled header, or
// -include without one): the file's QTEST_MAIN, QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN registers
// the test under the file's name instead of defining main(). The group's main (test_group_main.cpp)
// runs the one test named on its command line, so each test still runs alone in its own process,
// with the application object its macro asks for.
#pragma once

#include <QTest>

namespace tessivane::test_group {

using Entry = int (*)(int argc, char *argv[]);

// Registers the test of a file; the name is the file's name without folder and extension.
bool registerEntry(const char *file, Entry entry);

} // namespace tessivane::test_group

// The same steps as Qt's QTEST_MAIN_WRAPPER, in a function of the file's own. Its names carry the
// test class's, so that the test files of a group can also be compiled together in one unity batch.
#define TESSIVANE_TEST_GROUP_ENTRY(TestObject, ...) \
    static int tessivaneTestGroupEntry_##TestObject(int argc, char *argv[]) \
    { \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    [[maybe_unused]] static const bool tessivaneTestGroupEntryRegistered_##TestObject = \
        ::tessivane::test_group::registerEntry(__FILE__, tessivaneTestGroupEntry_##TestObject);

#undef QTEST_APPLESS_MAIN
#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject) TESSIVANE_TEST_GROUP_ENTRY(TestObject)
#define QTEST_MAIN(TestObject) TESSIVANE_TEST_GROUP_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) \
    TESSIVANE_TEST_GROUP_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
