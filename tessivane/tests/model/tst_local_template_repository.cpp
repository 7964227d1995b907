/*
 * Tests LocalTemplateRepository against a fresh store for every test function. init opens a new
 * LocalStoreFixture and repository, and cleanup drops the repository before the fixture that
 * provides its store. The helpers save and all wrap the repository's tasks with test::await, so
 * each step finishes before the next. The cases cover field round trips, newest-first order, name
 * search, look-ups by exact name and by localTemplateId, update versus copy, and deletion.
 */
#include "await_task.h"
#include "local_store_fixture.h"
#include "model/repository/local_template_repository.h"

#include <QTest>

using namespace tessivane;

namespace {

// addTime is set equal to updateTime; localTemplateId defaults to 0 for tests that do not look it
// up.
TemplateData record(const QString &name, const QString &updateTime, qint64 localTemplateId = 0)
{
    TemplateData data;
    data.name = name;
    data.updateTime = updateTime;
    data.addTime = updateTime;
    data.localTemplateId = localTemplateId;
    return data;
}

QStringList names(const QList<TemplateData> &records)
{
    QStringList result;
    for (const TemplateData &r : records) {
        result.append(r.name);
    }
    return result;
}

} // namespace

class LocalTemplateRepositoryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalStoreFixture> m_fixture;
    std::unique_ptr<LocalTemplateRepository> m_repository;

    qint64 save(const TemplateData &data)
    {
        // Returns the id the repository assigned to the saved record.
        return test::await(m_repository->saveTemplateIfNotExist(data));
    }
    QList<TemplateData> all() { return test::await(m_repository->allLocalTemplate()); }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<LocalStoreFixture>();
        m_repository = std::make_unique<LocalTemplateRepository>(m_fixture->openStore());
    }
    void cleanup()
    {
        // The repository is released first because it holds the store that the fixture opened.
        m_repository.reset();
        m_fixture.reset();
    }

    void emptyCollection()
    {
        QVERIFY(all().isEmpty());
        QVERIFY(test::await(m_repository->searchLocalTemplate(QString())).isEmpty());
        QVERIFY(!test::await(m_repository->checkLocalTemplateIsExist(QStringLiteral("a"))));
        // Looking up localTemplateId 1 in an empty collection gives no record.
        QVERIFY(!test::await(m_repository->getFirstWithTemplate(record({}, {}, 1))));
    }

    // Every field comes back as it was put: a column mixed up here would surface as a template
    // opening with another one's size, path or unit.
    void everyFieldRoundTrips()
    {
        TemplateData data;
        data.templateId = 91;
        // The name holds quotes, a semicolon and SQL words, and must still come back character for
        // character.
        data.name = QStringLiteral("Shelf \"A\"; DROP TABLE x");
        data.parentId = 3;
        data.width = QStringLiteral("40.5");
        data.height = QStringLiteral("30");
        data.row = 2;
        data.rowSpace = 1.5;
        data.column = 3;
        data.columnSpace = 2.25;
        data.imageAddress = QStringLiteral("https://x/p.png");
        data.filePc = QStringLiteral("pc");
        data.fileWeb = QStringLiteral("https://x/t.tkvqs");
        data.addTime = QStringLiteral("2024-05-01 10:00:00");
        data.remark = QStringLiteral("remark");
        data.size = QStringLiteral("12");
        data.updateTime = QStringLiteral("2024-05-02 09:00:00");
        data.unitSize = QStringLiteral("u");
        data.shopUrl = QStringLiteral("s");
        // The second entry holds a comma and quotes, so the list must keep its entries apart
        // through storage.
        data.canvasImg = QStringList{QStringLiteral("bg1.png"), QStringLiteral("bg, \"2\".png")};
        data.appSort = 4;
        data.templateUnit = TemplateUnit::Inch;
        data.uploadTemplateKey = QStringLiteral("k1");
        data.uploadTemplateImageKey = QStringLiteral("k2");
        // A value beyond 32 bits checks that the full 64-bit number is kept.
        data.localTemplateId = 1714550400123;
        data.isShareTemplate = true;
        data.localTemplatePath = QStringLiteral("/t/template_1.tkvqs");
        data.localImagePath = QStringLiteral("/t/image_1.png");
        const qint64 id = save(data);
        const QList<TemplateData> stored = all();
        QCOMPARE(stored.size(), 1);
        // The id is set only after saving, since the repository assigns it.
        data.id = id;
        QCOMPARE(stored.first(), data);
    }

    void newestFirst()
    {
        save(record(QStringLiteral("May 1"), QStringLiteral("2024-05-01 10:00:00")));
        save(record(QStringLiteral("May 2"), QStringLiteral("2024-05-02 09:00:00")));
        save(record(QStringLiteral("Apr 30"), QStringLiteral("2024-04-30 23:59:59")));
        save(record(QStringLiteral("May 2 later"), QStringLiteral("2024-05-02 09:00:01")));
        // Order follows updateTime newest first down to the second: 09:00:01 comes above 09:00:00
        // on the same day.
        QCOMPARE(names(all()), (QStringList{"May 2 later", "May 2", "May 1", "Apr 30"}));
    }

    void searchByName_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        // Search is a case-sensitive substring match on the name with results newest first: 'abel'
        // finds all three label names, 'Lab' only Label, 'LABEL' none.
        QTest::newRow("inner part, any case around it")
            << "abel" << QStringList{"My label", "label", "Label"};
        QTest::newRow("upper-case start") << "Lab" << QStringList{"Label"};
        QTest::newRow("lower-case start") << "lab" << QStringList{"My label", "label"};
        QTest::newRow("whole name of another case") << "LABEL" << QStringList{};
        QTest::newRow("empty keyword finds all")
            << "" << QStringList{"My label", "label", "Label", "50%_off"};
        QTest::newRow("blank is a character") << "y l" << QStringList{"My label"};
        // % and _ in the keyword are plain characters, not wildcards: '%' finds only 50%_off and
        // '_abel' finds nothing.
        QTest::newRow("percent is no wildcard") << "%" << QStringList{"50%_off"};
        QTest::newRow("underscore is no wildcard") << "_abel" << QStringList{};
        QTest::newRow("underscore itself") << "%_" << QStringList{"50%_off"};
        QTest::newRow("longer than every name") << "My label and more" << QStringList{};
    }
    void searchByName()
    {
        QFETCH(QString, keyword);
        // Update times are set so that the expected lists run newest first: My label, label,
        // Label, then 50%_off.
        save(record(QStringLiteral("Label"), QStringLiteral("2024-05-01 10:00:00")));
        save(record(QStringLiteral("label"), QStringLiteral("2024-05-02 10:00:00")));
        save(record(QStringLiteral("My label"), QStringLiteral("2024-05-03 10:00:00")));
        save(record(QStringLiteral("50%_off"), QStringLiteral("2024-04-01 10:00:00")));
        QTEST(names(test::await(m_repository->searchLocalTemplate(keyword))), "found");
    }

    void lookUpByExactName()
    {
        save(record(QStringLiteral("Label"), {}));
        save(record(QStringLiteral("label"), {}));
        // A trailing blank makes a different name; the look-up is exact and case-sensitive.
        save(record(QStringLiteral("label "), {}));
        const auto found = test::await(
            m_repository->checkLocalTemplateIsExist(QStringLiteral("label")));
        QVERIFY(found);
        QCOMPARE(found->name, QStringLiteral("label"));
        QVERIFY(!test::await(m_repository->checkLocalTemplateIsExist(QStringLiteral("LABEL"))));
    }

    // A copy saved under a name that is taken is a second record; the name look-up then gives
    // the earlier one, which the overwrite prompt relies on.
    void sameNameTwiceKeepsBoth()
    {
        const qint64 first = save(
            record(QStringLiteral("Twin"), QStringLiteral("2024-05-01 10:00:00"), 1));
        // Same name, later time and another localTemplateId; both saves add records, with distinct
        // ids.
        const qint64 second = save(
            record(QStringLiteral("Twin"), QStringLiteral("2024-05-02 10:00:00"), 2));
        QVERIFY(first != second);
        QCOMPARE(all().size(), 2);
        const auto found = test::await(
            m_repository->checkLocalTemplateIsExist(QStringLiteral("Twin")));
        // The record saved first is returned, even though the other has the later updateTime.
        QCOMPARE(found->id, first);
        QCOMPARE(found->localTemplateId, 1);
    }

    void lookUpByLocalTemplateId()
    {
        save(record(QStringLiteral("A"), {}, 111));
        save(record(QStringLiteral("B"), {}, 222));
        save(record(QStringLiteral("C"), {}, 222));
        // Two records share localTemplateId 222; the first saved, B, is returned.
        const auto found = test::await(m_repository->getFirstWithTemplate(record({}, {}, 222)));
        QVERIFY(found);
        QCOMPARE(found->name, QStringLiteral("B"));
        QVERIFY(!test::await(m_repository->getFirstWithTemplate(record({}, {}, 333))));
    }

    // Renaming changes the stored record in place; saving a copy adds one.
    void updateReplacesTheReadRecordButAddsACopy()
    {
        save(record(QStringLiteral("Old"), QStringLiteral("2024-05-01 10:00:00"), 5));
        // The record read back carries its stored id, and the update below replaces that record.
        TemplateData stored = *test::await(m_repository->getFirstWithTemplate(record({}, {}, 5)));
        stored.name = QStringLiteral("Renamed");
        // updateLocalTemplate returns the id it wrote, here the existing one.
        QCOMPARE(test::await(m_repository->updateLocalTemplate(stored)), stored.id);
        QCOMPARE(names(all()), QStringList{"Renamed"});
        QCOMPARE(all().first().id, stored.id);

        // The copy is stored as a second record with a new id rather than replacing the renamed
        // one.
        const TemplateData copy = stored.copyWith({.name = QStringLiteral("Copy")});
        const qint64 copyId = test::await(m_repository->updateLocalTemplate(copy));
        QVERIFY(copyId != stored.id);
        QCOMPARE(all().size(), 2);
    }

    void deleteByIdentity()
    {
        const qint64 keep = save(record(QStringLiteral("Keep"), {}));
        const qint64 drop = save(record(QStringLiteral("Drop"), {}));
        test::await(m_repository->deleteLocalTemplate(drop));
        // Deleting the same id twice is allowed, and the second call finds nothing.
        test::await(m_repository->deleteLocalTemplate(drop)); // no longer stored: no error
        // Passing TemplateData::autoIncrement deletes nothing and raises nothing, as the single
        // remaining Keep shows.
        test::await(m_repository->deleteLocalTemplate(TemplateData::autoIncrement));
        QCOMPARE(names(all()), QStringList{"Keep"});
        QCOMPARE(all().first().id, keep);
    }
};

QTEST_GUILESS_MAIN(LocalTemplateRepositoryTest)
#include "tst_local_template_repository.moc"
