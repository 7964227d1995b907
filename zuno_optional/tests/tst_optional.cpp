/*
 * Checks the patch helpers that a state's copyWith builds on. An empty patch must give back an
 * equal state. A wrapped value replaces a message field, a wrapper holding nothing clears it, and
 * a field left out of the patch keeps its old value.
 */
#include <zuno_optional/optional.h>

#include <QString>
#include <QTest>

namespace {

// A screen state shaped like the ones the blocs publish.
struct SampleState
{
    QString title = QStringLiteral("t");
    std::optional<QString> errorMsg;
    std::optional<QString> loadMsg;

    // title is a plain std::optional, so a patch can only replace it or keep it. The message
    // fields take zuno::OptionalArg, which the second test uses to tell clearing apart from
    // leaving a field out.
    struct Patch
    {
        std::optional<QString> title;
        zuno::OptionalArg<QString> errorMsg;
        zuno::OptionalArg<QString> loadMsg;
    };
    SampleState copyWith(const Patch &p) const
    {
        return {zuno::applyValue(title, p.title),
                zuno::applyOptional(errorMsg, p.errorMsg),
                zuno::applyOptional(loadMsg, p.loadMsg)};
    }
    friend bool operator==(const SampleState &, const SampleState &) = default;
};

} // namespace

class OptionalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyPatchKeepsEverything()
    {
        const SampleState s{QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("l")};
        // {} leaves every patch field absent, and the defaulted operator== compares all three
        // fields, so any field that changed would fail here.
        QCOMPARE(s.copyWith({}), s);
    }
    void emptyOptionalClearsAndAbsentKeeps()
    {
        const SampleState s{QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("l")};
        const auto next = s.copyWith({.errorMsg = zuno::Optional<QString>(QStringLiteral("boom")),
                                      .loadMsg = zuno::Optional<QString>()});
        QCOMPARE(next.errorMsg, std::optional<QString>(QStringLiteral("boom")));
        QVERIFY(!next.loadMsg.has_value());
        QCOMPARE(next.title, QStringLiteral("a"));
        // A wrapper holding nothing clears a field that was set; leaving it out keeps it.
        QVERIFY(!next.copyWith({.errorMsg = zuno::Optional<QString>(std::nullopt)}).errorMsg);
        QCOMPARE(next.copyWith({.title = QStringLiteral("b")}).errorMsg, next.errorMsg);
    }
};

QTEST_GUILESS_MAIN(OptionalTest)
#include "tst_optional.moc"
