/*
 * Checks two small helpers through data-driven Qt tests: how ReceivedDataHolder trims and slices
 * its buffer, and the hex text HexUtil produces for traces. Each removeAndRange row starts from
 * the same six bytes built by two appends, so its expected columns are positions in "abcdef".
 */
#include <zuno_protocol_handler/core/received_data_holder.h>
#include <zuno_protocol_handler/util/hex_util.h>

#include <QTest>

using namespace zuno::protocol;

class ReceivedDataHolderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows read against "abcdef": removing 2 leaves "cdef", and bytes 0 to 2 of that are "cd", so
    // the end index is exclusive. A count above the six bytes held changes nothing. A range
    // reaching past the end yields an empty array rather than a clipped one.
    void removeAndRange_data()
    {
        QTest::addColumn<int>("remove");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QByteArray>("range");
        QTest::newRow("remove some") << 2 << QByteArray("cdef") << 0 << 2 << QByteArray("cd");
        QTest::newRow("remove all") << 6 << QByteArray() << 0 << 0 << QByteArray();
        QTest::newRow("remove more than held: unchanged")
            << 7 << QByteArray("abcdef") << 4 << 6 << QByteArray("ef");
        QTest::newRow("range past the end: empty")
            << 0 << QByteArray("abcdef") << 0 << 7 << QByteArray();
    }

    void removeAndRange()
    {
        QFETCH(int, remove);
        QFETCH(QByteArray, after);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QByteArray, range);
        ReceivedDataHolder holder;
        holder.appendData("abc");
        holder.appendData("def");
        holder.removeData(remove);
        QCOMPARE(holder.data(), after);
        QCOMPARE(holder.getRange(start, end), range);
    }

    // Bytes print as lowercase hex pairs joined by single spaces. At most 128 bytes are shown, and
    // a longer input gets " ..." after the 128th byte in place of the rest.
    void hexTrace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("short") << QByteArray::fromHex("0aff00") << QStringLiteral("0a ff 00");
        QTest::newRow("exactly 128") << QByteArray(128, '\x01')
                                     << QStringLiteral("01 ").repeated(127) + QStringLiteral("01");
        QTest::newRow("longer than 128")
            << QByteArray(129, '\x01')
            << QStringLiteral("01 ").repeated(127) + QStringLiteral("01 ...");
    }

    void hexTrace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(HexUtil::toHexString(bytes), text);
    }
};

QTEST_GUILESS_MAIN(ReceivedDataHolderTest)
#include "tst_received_data_holder.moc"
