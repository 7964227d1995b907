/*
 * Table test of LogUtil::hex, where each row gives bytes, a byte limit and the expected text. The
 * rows cover empty input, a dump within the limit, and a cut dump with its size suffix.
 */
#include <log_util/log_util.h>

#include <QTest>

class LogUtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hexDump_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << 8 << QString();
        QTest::newRow("short") << QByteArray("\x00\xff\x0a", 3) << 8 << QStringLiteral("00 ff 0a");
        QTest::newRow("cut") << QByteArray(10, '\x01') << 2 << QStringLiteral("01 01 ... (10 bytes)");
    }
    void hexDump()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, max);
        QFETCH(QString, expected);
        QCOMPARE(LogUtil::hex(bytes, max), expected);
    }
};

QTEST_GUILESS_MAIN(LogUtilTest)
#include "tst_log_util.moc"
