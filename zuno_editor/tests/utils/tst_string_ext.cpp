/*
 * Data-driven QtTest cases fix the behaviour of the StringExt serial helpers: labels at successive
 * indexes for each SequenceType, the error messages for bad start or step text, the bound on start
 * length, padding with setBeforeZero, the base-26 letter conversions both ways, cluster splitting
 * in fixAutoLines, and the shape of ids from ZunoDataUtils::getElementId. Each `_data` slot fills
 * a table that QTest runs row by row through the slot of the same name without the suffix. A new
 * case is one more newRow, with values in the declared column order.
 */
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/public/data_source.h>
#include <zuno_editor/utils/string_ext.h>
#include <zuno_editor/utils/zuno_data_utils.h>

#include <QTest>

using namespace zuno::editor;

// Needed for addColumn<SequenceType> and QFETCH to accept the enum as a column type.
Q_DECLARE_METATYPE(zuno::editor::SequenceType)

class StringExtTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serialText_data()
    {
        QTest::addColumn<SequenceType>("base");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("expected"); // labels 0, 1, 2, ...
        const auto b10 = SequenceType::Base10;
        const auto b16 = SequenceType::Base16;
        const auto b26 = SequenceType::Base26;
        const auto b36 = SequenceType::Base36;
        // Base 10 keeps the start's width: index 2 is 98 + 2 = 100, shown as four digits, "0100".
        QTest::newRow("10 leading zeros kept") << b10 << "0098" << "1"
                                               << QStringList{"0098", "0099", "0100", "0101"};
        // A carry past the start's width adds a digit instead of wrapping: 99 + 1 = 100.
        QTest::newRow("10 carry lengthens") << b10 << "98" << "1" << QStringList{"98", "99", "100"};
        // Index i is start + i x step: index 2 is 7 + 2 x 5 = 17.
        QTest::newRow("10 step 5") << b10 << "7" << "5" << QStringList{"7", "12", "17"};
        // With step 0 every index repeats the start, leading zero included.
        QTest::newRow("10 step 0") << b10 << "042" << "0" << QStringList{"042", "042"};
        // Thirty-eight nines are beyond qint64, so these rows show that the arithmetic is not
        // bound to 64 bits.
        QTest::newRow("10 beyond 64 bits")
            << b10 << "99999999999999999999999999999999999999" << "1"
            << QStringList{"99999999999999999999999999999999999999",
                           "100000000000000000000000000000000000000"};
        // Lower-case hex stays lower case, and "00ff" + 1 keeps four digits as "0100".
        QTest::newRow("16 lower") << b16 << "00ff" << "1" << QStringList{"00ff", "0100", "0101"};
        // An upper-case letter in the start makes the output upper case: 0x0A + 5 = 0x0F, and + 10
        // = 0x14.
        QTest::newRow("16 upper from start") << b16 << "0A" << "5" << QStringList{"0A", "0F", "14"};
        QTest::newRow("16 carry lengthens") << b16 << "FF" << "1" << QStringList{"FF", "100"};
        QTest::newRow("16 beyond 64 bits")
            << b16 << "ffffffffffffffffffff" << "1"
            << QStringList{"ffffffffffffffffffff", "100000000000000000000"};
        // In base 26 the digits are letters with 'a' as zero, so indexes 0, 1, 2 read "a", "b",
        // "c".
        QTest::newRow("26 starts at a") << b26 << "a" << "1" << QStringList{"a", "b", "c"};
        // An upper-case first letter turns the whole label upper case, even at index 0: "Az" is
        // shown as "AZ".
        QTest::newRow("26 upper") << b26 << "Az" << "1" << QStringList{"AZ", "BA", "BB"};
        // 'a' acts as a leading zero: "aaz" + 1 carries into the middle place, giving "aba", and
        // the width of three is kept.
        QTest::newRow("26 pads with a") << b26 << "aay" << "1" << QStringList{"aay", "aaz", "aba"};
        // "zz" + 1 is 26 x 26 = 676. Because 'a' is zero, the new leading digit is 'b': "baa".
        QTest::newRow("26 carry lengthens") << b26 << "zz" << "1" << QStringList{"zz", "baa"};
        // Adding 26 adds one in the second place: b (1) + 26 = 27 = "bb", and 1 + 52 = 53 = "cb".
        QTest::newRow("26 step 26") << b26 << "b" << "26" << QStringList{"b", "bb", "cb"};
        // Thirteen z's are already near the qint64 limit (see tenSkipsOtherCharacters), so twenty
        // z's need arithmetic that is not bound to 64 bits.
        QTest::newRow("26 beyond 13 letters")
            << b26 << "zzzzzzzzzzzzzzzzzzzz" << "1"
            << QStringList{"zzzzzzzzzzzzzzzzzzzz", "baaaaaaaaaaaaaaaaaaaa"};
        // Base 36 runs 0-9 then a-z: "0z" + 1 = 36 = "10".
        QTest::newRow("36 lower") << b36 << "0z" << "1" << QStringList{"0z", "10", "11"};
        QTest::newRow("36 upper") << b36 << "00A9" << "1" << QStringList{"00A9", "00AA", "00AB"};
        // "Zz" is 35 x 36 + 35 = 1295, and one more is 36 x 36, written "100". The first letter
        // being upper case makes index 0 "ZZ".
        QTest::newRow("36 carry lengthens") << b36 << "Zz" << "1" << QStringList{"ZZ", "100"};
    }
    void serialText()
    {
        QFETCH(SequenceType, base);
        QFETCH(QString, start);
        QFETCH(QString, step);
        QFETCH(QStringList, expected);
        DataSource source = DataSource::initializeDataSource(TextDataSourceType::SerialNumber, {},
                                                             {}, start, step);
        // The row's base is assigned after construction, so each row is computed in its own
        // SequenceType.
        source.sequenceType = base;
        // Every index up to the end of expected is compared, so a row's list length sets how far
        // the sequence is checked.
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(StringExt::serialTextAt(source, i), expected.at(i));
        }
    }

    void serialErrors_data()
    {
        QTest::addColumn<SequenceType>("base");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        // A character that is not a digit of the base refuses the whole start, and the start is
        // quoted in full in the message.
        QTest::newRow("stray digit") << SequenceType::Base10 << "12x" << "1"
                                     << R"(Invalid serial value: "12x")";
        // 'g' lies past 'f', so it is no base-16 digit.
        QTest::newRow("g in base 16") << SequenceType::Base16 << "fg" << "1"
                                      << R"(Invalid serial value: "fg")";
        // An empty start is refused, not read as zero.
        QTest::newRow("empty start") << SequenceType::Base36 << "" << "1"
                                     << R"(Invalid serial value: "")";
        // The step is read as plain decimal whatever the base, so a "0x" prefix is refused with
        // the step's own message.
        QTest::newRow("step not decimal") << SequenceType::Base10 << "1" << "0x10"
                                          << R"(Invalid serial step: "0x10")";
        // The largest qint64 is refused as a step with a separate "too large" message, distinct
        // from an unreadable step.
        QTest::newRow("step overflows") << SequenceType::Base10 << "1" << "9223372036854775807"
                                        << R"(Serial step too large: "9223372036854775807")";
    }
    void serialErrors()
    {
        QFETCH(SequenceType, base);
        QFETCH(QString, start);
        QFETCH(QString, step);
        QFETCH(QString, message);
        // Designated initialisers build the source directly. Fields that are not named keep their
        // defaults.
        DataSource source{.type = TextDataSourceType::SerialNumber,
                          .startValue = start,
                          .addedValue = step,
                          .sequenceType = base};
        try {
            // Index 2 makes the step take part in the computation. Reaching QFAIL means nothing
            // was thrown.
            StringExt::serialTextAt(source, 2);
            QFAIL("no error");
        } catch (const EditorException &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // A start value read from a file may be any length; past the bound it is refused instead of
    // being computed with.
    void serialStartLengthIsBounded()
    {
        // A start of exactly maxSerialLength characters is the longest one accepted.
        const QString longest(StringExt::maxSerialLength, u'9');
        // The bound applies to the start, not to the result: all nines + 1 comes out one digit
        // longer than the bound.
        QCOMPARE(StringExt::addToSerialValue(SequenceType::Base10, longest, 1),
                 u'1' + QString(StringExt::maxSerialLength, u'0'));
        // One character past the bound throws RangeError in base 10 and base 26 alike.
        for (SequenceType base : {SequenceType::Base10, SequenceType::Base26}) {
            QVERIFY_THROWS_EXCEPTION(RangeError,
                                     StringExt::addToSerialValue(base, longest + u'1', 1));
        }
        // The same bound holds on the DataSource path: a million-letter start makes serialTextAt
        // throw RangeError.
        const DataSource source{.type = TextDataSourceType::SerialNumber,
                                .startValue = QString(1'000'000, u'a'),
                                .addedValue = QStringLiteral("1"),
                                .sequenceType = SequenceType::Base26};
        QVERIFY_THROWS_EXCEPTION(RangeError, StringExt::serialTextAt(source, 1));
    }

    void setBeforeZero_data()
    {
        QTest::addColumn<SequenceType>("base");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        // A shorter serial is padded on the left with the start's zero character up to the start's
        // length: "7" against "0001" gives "0007".
        QTest::newRow("10 pad") << SequenceType::Base10 << "7" << "0001" << "0007";
        // In base 26 the padding character is 'a', base 26's zero.
        QTest::newRow("26 pad a") << SequenceType::Base26 << "b" << "aaa" << "aab";
        // The case of the start's first letter applies to the padding and to the serial: "b"
        // against "AAA" becomes "AAB".
        QTest::newRow("26 pad A") << SequenceType::Base26 << "b" << "AAA" << "AAB";
        // No padding is needed here, but the upper-case start still turns "ff" into "FF".
        QTest::newRow("16 upper, long enough") << SequenceType::Base16 << "ff" << "0A" << "FF";
        // A serial longer than the start is returned as it is, never cut down.
        QTest::newRow("10 longer than start") << SequenceType::Base10 << "12345" << "01" << "12345";
        // In "0bC" the first letter, 'b', is lower case, so the result is lower case; padding to
        // three gives "00a".
        QTest::newRow("first letter decides") << SequenceType::Base36 << "a" << "0bC" << "00a";
        // A start with no letters imposes no case, so the mixed-case "Ab" is only padded, to
        // "00Ab".
        QTest::newRow("lower keeps own case") << SequenceType::Base36 << "Ab" << "0000" << "00Ab";
    }
    void setBeforeZero()
    {
        QFETCH(SequenceType, base);
        QFETCH(QString, serial);
        QFETCH(QString, start);
        QFETCH(QString, expected);
        QCOMPARE(StringExt::setBeforeZero(base, serial, start), expected);
    }

    void twentySix_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("letters");
        QTest::newRow("0") << qint64(0) << "a";
        QTest::newRow("1") << qint64(1) << "b";
        QTest::newRow("25") << qint64(25) << "z";
        QTest::newRow("26") << qint64(26) << "ba";
        QTest::newRow("27") << qint64(27) << "bb";
        // 676 is 26 squared, the first three-letter value.
        QTest::newRow("676") << qint64(676) << "baa";
    }
    void twentySix()
    {
        QFETCH(qint64, number);
        QFETCH(QString, letters);
        // Each row is checked in both directions, and convertToTen must also ignore case.
        QCOMPARE(StringExt::convertToTwentySix(number), letters);
        QCOMPARE(StringExt::convertToTen(letters), number);
        QCOMPARE(StringExt::convertToTen(letters.toUpper()), number);
    }
    void tenSkipsOtherCharacters()
    {
        // Characters other than letters are skipped, so "b-a" reads as "ba" = 26.
        QCOMPARE(StringExt::convertToTen(QStringLiteral("b-a")), 26);
        // Digits are skipped as well, so "12" gives 0, as the empty string does.
        QCOMPARE(StringExt::convertToTen(QStringLiteral("12")), 0);
        QCOMPARE(StringExt::convertToTen(QString()), 0);
        // Thirteen z's give 26^13 - 1, which still fits in qint64.
        QCOMPARE(StringExt::convertToTen(QStringLiteral("zzzzzzzzzzzzz")), 2481152873203736575LL);
    }

    void fixAutoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // U+200B, the zero-width space, is what fixAutoLines inserts between user-perceived
        // characters.
        const QString zw(QChar(0x200B));
        QTest::newRow("empty") << QString() << QString();
        // A single cluster gets no separator: none is added at the start or the end.
        QTest::newRow("one cluster") << "x" << "x";
        QTest::newRow("latin") << "No. 7!" << (QStringList{"N", "o", ".", " ", "7", "!"}.join(zw));
        // A combining accent stays with the letter it follows.
        QTest::newRow("combining mark")
            << QString::fromUtf16(u"e\u0301x") << (QString::fromUtf16(u"e\u0301") + zw + u'x');
        // A surrogate pair is one character and is never split in half.
        QTest::newRow("surrogate pair")
            << QString::fromUtf16(u"\U0001F600a") << (QString::fromUtf16(u"\U0001F600") + zw + u'a');
        const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // Emoji joined by U+200D form one cluster, so the separator only falls before the 'x'.
        QTest::newRow("zwj sequence") << (family + u'x') << (family + zw + u'x');
        const QString cn = QString::fromUtf16(u"\U0001F1E8\U0001F1F3");
        const QString us = QString::fromUtf16(u"\U0001F1FA\U0001F1F8");
        // Regional-indicator symbols pair into flags: the separator falls between the two flags,
        // not inside either one.
        QTest::newRow("flags") << (cn + us) << (cn + zw + us);
        // CR LF counts as one cluster and is not separated.
        QTest::newRow("crlf stays together") << "a\r\nb" << (QStringList{"a", "\r\n", "b"}.join(zw));
    }
    void fixAutoLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StringExt::fixAutoLines(text), expected);
    }

    void elementIds()
    {
        // Five hundred draws check that every id is a decimal of at most ten digits, with no
        // leading zero except for "0" itself, and not above 4294967295.
        for (int i = 0; i < 500; ++i) {
            const QString id = ZunoDataUtils::getElementId();
            QVERIFY(!id.isEmpty() && id.size() <= 10);
            QVERIFY(id == u"0" || !id.startsWith(u'0'));
            bool ok = false;
            const qulonglong value = id.toULongLong(&ok);
            QVERIFY(ok);
            QVERIFY(value <= 4294967295ULL);
        }
    }
};

// A GUI-less test main is enough because nothing here draws.
QTEST_GUILESS_MAIN(StringExtTest)
#include "tst_string_ext.moc"
