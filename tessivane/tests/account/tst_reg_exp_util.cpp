// Declares tessivane::test, which every test of this folder opens.
#include <await_task.h>

#include <QTest>

#include <model/enums/account_enums.h>
#include <util/reg_exp_util.h>

using namespace tessivane;
using namespace tessivane::test;

class RegExpUtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row states whether the whole text must count as an address; taken together, the rows
    // require a local part of at least two characters in which single '.', '-' or '|' separators
    // sit between letters or digits, domain labels with at most one inner hyphen, and a final
    // label of two or more letters.
    void isEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("email");
        QTest::newRow("shortest") << "ab@c.de" << true;
        QTest::newRow("separators in the local part") << "a.b-c|d@example.com" << true;
        QTest::newRow("label with one hyphen") << "ann@mail-box.example.com" << true;
        QTest::newRow("several labels") << "ann@a.b.c.org" << true;
        QTest::newRow("digits first") << "12ab@3x.com" << true;
        QTest::newRow("upper case") << "Ann.Lee@Example.COM" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one-character local part") << "a@b.cd" << false;
        QTest::newRow("local part starts with a dot") << ".ab@c.de" << false;
        QTest::newRow("local part ends with a dot") << "ab.@c.de" << false;
        QTest::newRow("two separators") << "a..b@c.de" << false;
        QTest::newRow("separator pair of kinds") << "a.-b@c.de" << false;
        QTest::newRow("underscore") << "a_b@c.de" << false;
        QTest::newRow("plus") << "a+b@c.de" << false;
        QTest::newRow("two hyphens in a label") << "ab@a-b-c.de" << false;
        QTest::newRow("hyphen at a label's start") << "ab@-ab.de" << false;
        QTest::newRow("hyphen at a label's end") << "ab@ab-.de" << false;
        QTest::newRow("one final letter") << "ab@c.d" << false;
        QTest::newRow("digit in the final letters") << "ab@c.d1" << false;
        QTest::newRow("no dot after @") << "ab@cde" << false;
        QTest::newRow("dot at the end") << "ab@c.de." << false;
        QTest::newRow("two @") << "ab@c@d.ef" << false;
        // The match has to cover the whole string, so a trailing newline alone is enough to reject
        // it.
        QTest::newRow("line break after") << "ab@c.de\n" << false;
        QTest::newRow("phone number") << "13800000000" << false;
        QTest::newRow("non-ASCII letter") << "\u00e9b@c.de" << false;
        QTest::newRow("empty label") << "ab@.de" << false;
        QTest::newRow("empty label between dots") << "ab@c..de" << false;
        QTest::newRow("nothing after @") << "ab@" << false;
        QTest::newRow("hyphen in the final letters") << "ab@c.d-e" << false;
        QTest::newRow("leading blank") << " ab@c.de" << false;
        QTest::newRow("full-width @") << "ab\uff20c.de" << false;
    }

    // Qt runs isEmail_data first, then calls this once per row; QFETCH reads each column by its
    // name and type.
    void isEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, email);
        QCOMPARE(RegExpUtil::isEmail(text), email);
    }

    // Long near-misses, on which a backtracking matcher would run for ages (and end the test
    // by its time limit).
    void longNearMisses()
    {
        // Twenty thousand 'a's are reused as the building block for every input below.
        const QString local = QString(20000, QLatin1Char('a'));
        // Fails only at the very end, because the final label "c1" contains a digit.
        QVERIFY(!RegExpUtil::isEmail(local + "@" + QString(20000, QLatin1Char('b')) + ".c1"));
        // The domain has no dot and ends with a hyphen, so every prefix looks valid until the last
        // character.
        QVERIFY(!RegExpUtil::isEmail(local + "." + local + "@" + local.repeated(2) + "-"));
        // Control case: an equally long but valid address must still match, so a matcher that
        // rejects all long input cannot pass.
        QVERIFY(RegExpUtil::isEmail(local + "-" + local + "@" + local + ".cn"));
    }

    // A megabyte of text on which a backtracking matcher of the same grammar takes exponential
    // time: the test would hang (and ctest's time limit fail it) unless the scan is linear.
    void megabyteNearMisses_data()
    {
        QTest::addColumn<QString>("text");
        // 1 << 20 is 1,048,576 characters.
        constexpr int size = 1 << 20;
        QTest::newRow("local part without @") << QString(size, QLatin1Char('a'));
        // "a." repeated 524,288 times gives 1,048,576 characters, and the trailing '!' is what
        // makes the text invalid.
        QTest::newRow("runs and separators, then a bad character")
            << QStringLiteral("a.").repeated(size / 2) + "!";
        // "a-a." repeated 262,144 times is again 1,048,576 characters; it ends with the digit 1 as
        // the final label.
        QTest::newRow("labels, then a digit at the end")
            << "ab@" + QStringLiteral("a-a.").repeated(size / 4) + "1";
        QTest::newRow("one long label without a dot") << "ab@" + QString(size, QLatin1Char('b'));
    }
    void megabyteNearMisses()
    {
        QFETCH(QString, text);
        QVERIFY(!RegExpUtil::isEmail(text));
    }

    // Pins the integers the value helpers return for each enum, presumably as sent to the service;
    // the third-party list skips 4.
    void codesSent()
    {
        QCOMPARE(accountTypeValue(AccountType::Phone), 1);
        QCOMPARE(accountTypeValue(AccountType::Email), 2);
        const QList<int> codes{codeTypeValue(CodeType::Register),
                               codeTypeValue(CodeType::Reset),
                               codeTypeValue(CodeType::Login),
                               codeTypeValue(CodeType::Cancellation),
                               codeTypeValue(CodeType::Bind)};
        QCOMPARE(codes, (QList<int>{1, 2, 3, 4, 5}));
        const QList<int> third{thirdTypeValue(ThirdPartyLoginType::Wechat),
                               thirdTypeValue(ThirdPartyLoginType::Qq),
                               thirdTypeValue(ThirdPartyLoginType::Google),
                               thirdTypeValue(ThirdPartyLoginType::Apple)};
        QCOMPARE(third, (QList<int>{1, 2, 3, 5}));
    }
};

// Builds a main() on QCoreApplication, so no widgets are needed.
QTEST_GUILESS_MAIN(RegExpUtilTest)
#include "tst_reg_exp_util.moc"
