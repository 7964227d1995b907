#include "templates_fixture.h"

#include <zuno_editor/file/encrypt_utils.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

#include <generated/l10n.h>
#include <util/dir_holder.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

namespace {

QStringList namesOf(const QList<TemplateData> &records)
{
    QStringList names;
    for (const TemplateData &record : records) {
        names << record.name;
    }
    return names;
}

QString timeOf(int second)
{
    return QStringLiteral("2024-05-01 10:%1:%2")
        .arg(second / 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

/// Log lines written while a test runs.
QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

void recordLine(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // The fake service's own server (Qt's) lists the requests it receives, headers and all.
    if (!QByteArray(context.category).startsWith("qt.")) {
        logLines() << text;
    }
}

/// A plain template that also opens as a container by chance: its second byte read as a seed
/// length leaves whole blocks after the seed, and its last block deciphers to valid padding
/// (about one width in 256 does).
QByteArray plainThatDeciphers()
{
    for (int width = 10000; width < 100000; ++width) {
        QByteArray plain = LocalTemplatesFixture::plainTemplate(QString::number(width));
        const qsizetype seedEnd = 2 + static_cast<unsigned char>(plain.at(1));
        plain.append(QByteArray((16 - (plain.size() - seedEnd) % 16) % 16, '\n'));
        if (zuno::editor::EncryptUtils::decipher(plain)) {
            return plain;
        }
    }
    return {};
}

} // namespace

class LocalTemplateBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalTemplatesFixture> m_f;
    LocalTemplatesFixture &f() { return *m_f; }

    /// Signs the user in as the page does and waits for the folders.
    void signIn()
    {
        f().add(LocalTemplateEvent::getMyFolderList(LocalTemplatesFixture::user()));
        QTRY_COMPARE(f().state().folderDataList.size(), f().samples().folders.size());
    }

    /// Uploads `record` and waits until the chain has stopped.
    void upload(const TemplateData &record)
    {
        const int before = int(f().states.size());
        f().add(LocalTemplateEvent::uploadLocalTemplate(record));
        QTRY_VERIFY(f().states.size() > before && !f().state().loadMsg);
        // The last step may still follow: wait until nothing runs any more.
        QTRY_VERIFY_WITH_TIMEOUT(!f().state().loadMsg
                                     && (f().state().errorMsg || f().state().isShowCoverDialog
                                         || !f().successes.isEmpty()),
                                 10000);
    }

    QList<fake::RecordedRequest> saves(const QString &operation)
    {
        return f().service().requestsTo(QStringLiteral("api/tem.app_public/") + operation);
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<LocalTemplatesFixture>(); }
    void cleanup() { m_f.reset(); }

    // Ten to a page, the most recently changed first; a page past the end is empty.
    void pages()
    {
        for (int i = 1; i <= 23; ++i) {
            f().addRecord(QStringLiteral("label %1").arg(i), timeOf(i), i);
        }
        f().reload();
        QCOMPARE(f().state().totalCount, 23);
        QCOMPARE(namesOf(f().state().localTemplateList).first(), QStringLiteral("label 23"));
        QCOMPARE(namesOf(f().state().localTemplateList).last(), QStringLiteral("label 14"));
        f().add(LocalTemplateEvent::pageChange(3));
        QTRY_COMPARE(f().state().page, 3);
        QTRY_COMPARE(namesOf(f().state().localTemplateList),
                     (QStringList{"label 3", "label 2", "label 1"}));
        QCOMPARE(f().state().totalCount, 23);
        f().add(LocalTemplateEvent::pageChange(4));
        QTRY_COMPARE(f().state().page, 4);
        QTRY_VERIFY(f().state().localTemplateList.isEmpty());
        QCOMPARE(f().state().totalCount, 23);
    }

    // A search shows its hits (names containing the text, case kept) from page 1 and leaves the
    // list of all records empty; typing alone loads nothing; an empty search shows everything.
    void search()
    {
        const QStringList names{"box small", "Box", "big box", "shelf", "boxes", "a box"};
        for (int i = 0; i < names.size(); ++i) {
            f().addRecord(names.at(i), timeOf(i), i + 1);
        }
        f().add(LocalTemplateEvent::pageChange(2));
        QTRY_COMPARE(f().state().page, 2);
        const int loads = f().state().loadCount;
        f().add(LocalTemplateEvent::searchKeywordChange(QStringLiteral("box")));
        QTRY_COMPARE(f().state().keyword, QStringLiteral("box"));
        QCOMPARE(f().state().loadCount, loads);
        f().add(LocalTemplateEvent::searchLocalTemplate());
        QTRY_VERIFY(f().state().loadCount > loads);
        QCOMPARE(f().state().page, 1);
        QVERIFY(f().state().localTemplateList.isEmpty());
        // The count goes up as the search starts; its results come with a later state.
        QTRY_COMPARE(namesOf(f().state().searchTemplateList),
                     (QStringList{"a box", "boxes", "big box", "box small"}));
        QCOMPARE(f().state().totalCount, 4);

        f().add(LocalTemplateEvent::searchKeywordChange(QString()));
        f().add(LocalTemplateEvent::searchLocalTemplate());
        QTRY_COMPARE(f().state().totalCount, 6);
        QCOMPARE(f().state().keyword, QString());
        QVERIFY(f().state().searchTemplateList.isEmpty());
        QCOMPARE(f().state().localTemplateList.size(), 6);
    }

    // A copy under a free name is a new record of one label per page over fresh copies of the
    // files (plain name), first in the list; the source and its files stay as they were.
    void copyToFreeName()
    {
        TemplateData source = f().addRecord(QStringLiteral("Shelf"), timeOf(1), 11);
        source.row = 2;
        source.column = 3;
        source.rowSpace = 1.5;
        source.columnSpace = 2;
        source.templateUnit = TemplateUnit::Inch;
        source.templateId = 77;
        source.fileWeb = QStringLiteral("https://example.com/t.tkvqs");
        const QByteArray bytes = LocalTemplatesFixture::readFile(source.localTemplatePath);
        f().add(LocalTemplateEvent::copyLocalTemplate(source, QStringLiteral("Shelf_1")));
        QTRY_COMPARE(f().state().totalCount, 2);
        QVERIFY(!f().state().isShowCoverDialog);
        const TemplateData copy = f().state().localTemplateList.first();
        QCOMPARE(copy.name, QStringLiteral("Shelf_1"));
        QVERIFY(copy.id != source.id);
        QVERIFY(copy.localTemplateId != source.localTemplateId);
        QVERIFY(copy.templateUnit == TemplateUnit::Inch);
        QCOMPARE(copy.width, source.width);
        QCOMPARE(copy.height, source.height);
        QCOMPARE(copy.row, 1);
        QCOMPARE(copy.column, 1);
        QCOMPARE(copy.rowSpace, 0.0);
        QCOMPARE(copy.columnSpace, 0.0);
        QCOMPARE(copy.templateId, 0);
        QCOMPARE(copy.fileWeb, QString());
        QCOMPARE(copy.updateTime.size(), 19);
        QVERIFY(copy.localTemplatePath.startsWith(DirHolder::getTemplateDic() + "template_"));
        QVERIFY(copy.localTemplatePath.endsWith(".tkvq"));
        QVERIFY(copy.localImagePath.startsWith(DirHolder::getTemplateImageDic() + "image_"));
        QVERIFY(copy.localImagePath != source.localImagePath);
        QCOMPARE(LocalTemplatesFixture::readFile(copy.localTemplatePath), bytes);
        QCOMPARE(LocalTemplatesFixture::readFile(source.localTemplatePath), bytes);
        QVERIFY(QFileInfo::exists(copy.localImagePath));
        QVERIFY(QFileInfo::exists(source.localImagePath));
    }

    // A copy under a taken name asks first; no changes nothing, yes replaces the record of that
    // name (its files stay on disk) with a new copy.
    void copyToTakenName_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void copyToTakenName()
    {
        QFETCH(bool, overwrite);
        const TemplateData source = f().addRecord(QStringLiteral("Shelf"), timeOf(1), 11);
        const TemplateData old = f().addRecord(QStringLiteral("Shelf_1"), timeOf(2), 12);
        f().add(LocalTemplateEvent::copyLocalTemplate(source, QStringLiteral("Shelf_1")));
        QTRY_VERIFY(f().state().isShowCoverDialog);
        QVERIFY(f().state().coverTemplateType == CoverTemplateType::Local);
        QCOMPARE(f().state().coverLocalTemplateName, QStringLiteral("Shelf_1"));
        QCOMPARE(f().records().size(), 2);
        f().add(LocalTemplateEvent::templateCoverDialog(false));
        if (overwrite) {
            f().add(LocalTemplateEvent::coverLocalTemplate());
        }
        QTRY_VERIFY(!f().state().isShowCoverDialog);
        if (!overwrite) {
            f().reload();
            QCOMPARE(f().records(), (QList<TemplateData>{old, source}));
            return;
        }
        QTRY_COMPARE(f().state().localTemplateList.size(), 2);
        const QList<TemplateData> now = f().records();
        QCOMPARE(namesOf(now), (QStringList{"Shelf_1", "Shelf"}));
        QVERIFY(now.first().localTemplateId != old.localTemplateId);
        QVERIFY(now.first().localTemplatePath != old.localTemplatePath);
        QVERIFY(QFileInfo::exists(old.localTemplatePath));
        QVERIFY(QFileInfo::exists(now.first().localTemplatePath));
    }

    // Copies made together get numbers of their own, so a rename of one renames that one.
    void copiesMadeTogetherStayApart()
    {
        const TemplateData source = f().addRecord(QStringLiteral("Shelf"), timeOf(1), 11);
        f().add(LocalTemplateEvent::copyLocalTemplate(source, QStringLiteral("A")));
        f().add(LocalTemplateEvent::copyLocalTemplate(source, QStringLiteral("B")));
        f().add(LocalTemplateEvent::copyLocalTemplate(source, QStringLiteral("C")));
        QTRY_COMPARE(f().records().size(), 4);
        QSet<qint64> numbers;
        TemplateData b;
        for (const TemplateData &record : f().records()) {
            numbers.insert(record.localTemplateId);
            if (record.name == u"B") {
                b = record;
            }
        }
        QCOMPARE(numbers.size(), 4);
        f().add(LocalTemplateEvent::renameLocalTemplate(b, QStringLiteral("B2")));
        QTRY_VERIFY(namesOf(f().records()).contains(QStringLiteral("B2")));
        QStringList names = namesOf(f().records());
        names.sort();
        QCOMPARE(names, (QStringList{"A", "B2", "C", "Shelf"}));
    }

    // A rename changes the stored record itself: no record is added, its place stays, another
    // record's name may be taken; an empty name only warns.
    void rename()
    {
        const TemplateData first = f().addRecord(QStringLiteral("First"), timeOf(1), 11);
        const TemplateData second = f().addRecord(QStringLiteral("Second"), timeOf(2), 12);
        f().add(LocalTemplateEvent::renameLocalTemplate(first, QStringLiteral("Second")));
        QTRY_COMPARE(namesOf(f().state().localTemplateList), (QStringList{"Second", "Second"}));
        const QList<TemplateData> now = f().records();
        QCOMPARE(now.size(), 2);
        QCOMPARE(now.last().id, first.id);
        QCOMPARE(now.last().updateTime, first.updateTime);
        QCOMPARE(now.first(), second);

        const int loads = f().state().loadCount;
        f().add(LocalTemplateEvent::renameLocalTemplate(second, QString()));
        f().add(LocalTemplateEvent::copyLocalTemplate(second, QString()));
        QTRY_COMPARE(f().warnings,
                     (QStringList{S::current().label_input_hint(),
                                  S::current().label_input_hint()}));
        QTest::qWait(50);
        QCOMPARE(f().state().loadCount, loads);
        QCOMPARE(f().records(), now);
    }

    // A delete removes the record and reloads the same page; its files stay.
    void deleteKeepsPage()
    {
        TemplateData last;
        for (int i = 1; i <= 21; ++i) {
            last = f().addRecord(QStringLiteral("label %1").arg(i), timeOf(i), i);
        }
        const TemplateData oldest = f().records().last();
        f().add(LocalTemplateEvent::pageChange(3));
        QTRY_COMPARE(namesOf(f().state().localTemplateList), QStringList{"label 1"});
        f().add(LocalTemplateEvent::deleteLocalTemplate(oldest));
        QTRY_COMPARE(f().state().totalCount, 20);
        QCOMPARE(f().state().page, 3);
        QVERIFY(f().state().localTemplateList.isEmpty());
        QVERIFY(QFileInfo::exists(oldest.localTemplatePath));
        QVERIFY(QFileInfo::exists(oldest.localImagePath));
    }

    // The file goes up under a key whose extension follows its name, its content agreeing with
    // the key: a plain file as it is, an enciphered container as it is, and the editor's plain
    // file under an enciphered name as an enciphered copy, the working file left untouched, even
    // when the plain text happens to decipher.
    // The cloud template is made in the first folder with the record's name and size.
    void uploads_data()
    {
        QTest::addColumn<bool>("encipheredName");
        QTest::addColumn<bool>("encipheredContent");
        QTest::addColumn<QByteArray>("plain");
        const QByteArray plain = LocalTemplatesFixture::plainTemplate();
        const QByteArray deciphering = plainThatDeciphers();
        QVERIFY(!deciphering.isEmpty());
        QTest::newRow("plain file") << false << false << plain;
        QTest::newRow("editor's file") << true << false << plain;
        QTest::newRow("editor's file that deciphers by chance") << true << false << deciphering;
        QTest::newRow("enciphered file") << true << true << plain;
    }
    void uploads()
    {
        QFETCH(bool, encipheredName);
        QFETCH(bool, encipheredContent);
        QFETCH(QByteArray, plain);
        const QByteArray content
            = encipheredContent
                  ? zuno::editor::EncryptUtils::encipher(plain,
                                                         zuno::editor::EncryptUtils::seedForTime(7))
                  : plain;
        const TemplateData record
            = f().addRecord(QStringLiteral("Parcel"), timeOf(1), 11, content, encipheredName);
        signIn();
        upload(record);
        QCOMPARE(f().state().errorMsg, std::optional<QString>());
        QCOMPARE(f().successes, QStringList{S::current().upload_success()});
        const QList<fake::RecordedRequest> made = saves(QStringLiteral("addUserTemplateNwe"));
        QCOMPARE(made.size(), 1);
        const QJsonObject fields = made.first().json;
        QCOMPARE(fields.value("user_id").toString(), QStringLiteral("5"));
        QCOMPARE(fields.value("parent_id").toVariant().toLongLong(),
                 f().samples().folders.first().id);
        QCOMPARE(fields.value("name").toString(), QStringLiteral("Parcel"));
        QCOMPARE(fields.value("width").toString(), QStringLiteral("40.000"));
        QCOMPARE(fields.value("height").toString(), QStringLiteral("30.000"));
        const QString templateKey = fields.value("url").toString();
        const QString imageKey = fields.value("image").toString();
        QVERIFY(templateKey.startsWith("template_"));
        QVERIFY(templateKey.endsWith(encipheredName ? ".tkvqs" : ".tkvq"));
        QVERIFY(imageKey.startsWith("image_") && imageKey.endsWith(".png"));
        QCOMPARE(f().state().templateData->uploadTemplateKey, templateKey);
        QCOMPARE(f().state().templateData->uploadTemplateImageKey, imageKey);
        QCOMPARE(f().samples().objects.value(imageKey),
                 LocalTemplatesFixture::readFile(record.localImagePath));
        const QByteArray stored = f().samples().objects.value(templateKey);
        if (encipheredContent) {
            QCOMPARE(stored, content);
        } else if (encipheredName) {
            QCOMPARE(zuno::editor::EncryptUtils::decipher(stored).value_or(QByteArray()), plain);
        } else {
            QCOMPARE(stored, plain);
        }
        QCOMPARE(LocalTemplatesFixture::readFile(record.localTemplatePath), content);
        QVERIFY(!f().state().isShowCoverDialog);
    }

    // An inch record goes up with its size in inches.
    void uploadInInches()
    {
        TemplateData record = f().addRecord(QStringLiteral("Tag"), timeOf(1), 11);
        record.templateUnit = TemplateUnit::Inch;
        record.width = QStringLiteral("50.800");
        record.height = QStringLiteral("25.400");
        signIn();
        upload(record);
        const QJsonObject fields = saves(QStringLiteral("addUserTemplateNwe")).value(0).json;
        QCOMPARE(fields.value("width").toString(), QStringLiteral("2.000"));
        QCOMPARE(fields.value("height").toString(), QStringLiteral("1.000"));
    }

    // A cloud template of that name asks first; yes overwrites it with the same seven values.
    void uploadOverTakenName()
    {
        const TemplateData record = f().addRecord(QStringLiteral("Shelf label"), timeOf(1), 11);
        signIn();
        upload(record);
        QVERIFY(f().state().isShowCoverDialog);
        QVERIFY(f().state().coverTemplateType == CoverTemplateType::Cloud);
        QCOMPARE(f().state().errorMsg, std::optional<QString>());
        QVERIFY(f().successes.isEmpty());
        f().add(LocalTemplateEvent::templateCoverDialog(false));
        f().add(LocalTemplateEvent::uploadTemplateCover());
        QTRY_COMPARE(f().successes, QStringList{S::current().add_success()});
        QVERIFY(!f().state().isShowCoverDialog);
        QVERIFY(!f().state().loadMsg);
        const QJsonObject tried = saves(QStringLiteral("addUserTemplateNwe")).value(0).json;
        const QJsonObject covered = saves(QStringLiteral("coverUserTemplate")).value(0).json;
        for (const char *key : {"user_id", "parent_id", "name", "width", "height", "image", "url"}) {
            QCOMPARE(covered.value(key), tried.value(key));
        }
        QCOMPARE(f().samples().templates.first().url, tried.value("url").toString());
    }

    // Failures stop the chain with their text and close the progress: a refused grant with the
    // service's text, a put the store refuses with "upload failed" (and the upload token is in
    // no log line), no folder with the fixed text (after asking for the folders once more).
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("grant") << "grant";
        QTest::newRow("put") << "put";
        QTest::newRow("no folders") << "no folders";
        QTest::newRow("signed out") << "signed out";
    }
    void uploadFailures()
    {
        QFETCH(QString, failure);
        const TemplateData record = f().addRecord(QStringLiteral("Parcel"), timeOf(1), 11);
        QString expected;
        if (failure == u"grant") {
            f().service().queueReply(QStringLiteral("api/tem.app_shared/getToken"),
                                     fake::FakeReply::envelope(500, "no grant today"));
            expected = QStringLiteral("no grant today");
        } else if (failure == u"put") {
            f().service().queueReply(QStringLiteral("storage/upload"),
                                     fake::FakeReply::json(QJsonObject{{"error", "disk full"}},
                                                           500));
            expected = S::current().upload_fail();
        } else {
            expected = LocalTemplateBloc::noUserOrFolderText();
        }
        if (failure == u"no folders") {
            f().samples().folders.clear();
            f().add(LocalTemplateEvent::getMyFolderList(LocalTemplatesFixture::user()));
            QTRY_VERIFY(!f().service().requestsTo("api/tem.app_public/getUserClassList").isEmpty());
        } else if (failure != u"signed out") {
            signIn();
        }
        logLines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(recordLine);
        upload(record);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(f().state().errorMsg, std::optional<QString>(expected));
        QVERIFY(!f().state().loadMsg);
        QVERIFY(!f().state().isShowCoverDialog);
        QVERIFY(f().successes.isEmpty());
        QVERIFY(saves(QStringLiteral("addUserTemplateNwe")).isEmpty());
        if (failure == u"no folders") {
            QCOMPARE(f().service().requestsTo("api/tem.app_public/getUserClassList").size(), 2);
        }
        for (const QString &token : std::as_const(f().samples().tokens)) {
            for (const QString &line : std::as_const(logLines())) {
                QVERIFY2(!line.contains(token), qPrintable(line));
            }
        }
    }

    // An upload that starts before the page's folder load came asks for the folders itself.
    void uploadLoadsMissingFolders()
    {
        const TemplateData record = f().addRecord(QStringLiteral("Parcel"), timeOf(1), 11);
        // The first folder load fails, the next ones answer.
        f().service().queueReply(QStringLiteral("api/tem.app_public/getUserClassList"),
                                 fake::FakeReply::envelope(500, "busy"));
        f().add(LocalTemplateEvent::getMyFolderList(LocalTemplatesFixture::user()));
        QTRY_COMPARE(f().state().errorMsg, std::optional<QString>(QStringLiteral("busy")));
        QVERIFY(f().state().folderDataList.isEmpty());
        upload(record);
        QCOMPARE(f().successes, QStringList{S::current().upload_success()});
        QCOMPARE(f().state().folderDataList.size(), f().samples().folders.size());
        QCOMPARE(f().service().requestsTo("api/tem.app_public/getUserClassList").size(), 2);
    }
};

QTEST_MAIN(LocalTemplateBlocTest)
#include "tst_local_template_bloc.moc"
