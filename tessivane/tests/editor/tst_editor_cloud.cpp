// Saving a design to the cloud against the fake service and its object store: which request
// registers the design, the sizes in the design's unit, the stored file that deciphers to the
// design, a taken name and its overwrite, a file sent in parts, no folder, a second save while
// one runs, a failed upload, and no secret in the log.
#include "editor_fixture.h"

#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/encrypt_utils.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTest>

#include <generated/l10n.h>
#include <util/dir_holder.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using fake::FakeReply;

namespace {

const QString editPath = QStringLiteral("api/tem.app_public/editUserTemplate");
const QString createPath = QStringLiteral("api/tem.app_public/addUserTemplateNwe");
const QString coverPath = QStringLiteral("api/tem.app_public/coverUserTemplate");
const QString tokenPath = QStringLiteral("api/tem.app_shared/getToken");

/// Every log line written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // Every category of this program at its most talkative; Qt's own (the fake service's
        // HTTP server prints the requests it serves, tokens and all) stay as they are.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
        s_lines = &m_lines;
        m_old = qInstallMessageHandler([](QtMsgType,
                                          const QMessageLogContext &,
                                          const QString &line) { s_lines->append(line); });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_old);
        QLoggingCategory::setFilterRules(QString());
        s_lines = nullptr;
    }
    QString all() const { return m_lines.join('\n'); }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_old;
};

} // namespace

class EditorCloudTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_f;
    EditorFixture &f() { return *m_f; }

    /// Sends `event` and waits until the save ends: a notice, a question or a tip.
    void save(EditorEvent event)
    {
        const auto notices = f().successes.size() + f().errors.size() + f().warnings.size();
        f().add(std::move(event));
        QTRY_VERIFY_WITH_TIMEOUT(f().successes.size() + f().errors.size() + f().warnings.size()
                                         > notices
                                     || f().state().isShowCoverDialog || f().state().errorMsg,
                                 20000);
    }

    QJsonObject lastRequest(const QString &path)
    {
        const auto requests = f().service().requestsTo(path);
        return requests.isEmpty() ? QJsonObject() : requests.last().json;
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<EditorFixture>(); }
    void cleanup() { m_f.reset(); }

    // The design's own cloud template is saved over; a new name, a design of the shared library
    // and a new design create a template in the first folder. Both uploads come first, and the
    // request names what they stored.
    void choosesTheRequest_data()
    {
        QTest::addColumn<qint64>("templateId");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("notice");
        QTest::newRow("own template") << qint64(301) << false << "" << editPath << "Shelf label"
                                      << S::current().save_success();
        QTest::newRow("own template, new name")
            << qint64(301) << false << "Shelf copy" << createPath << "Shelf copy"
            << S::current().upload_success();
        QTest::newRow("shared library") << qint64(301) << true << "" << createPath << "Fresh shelf"
                                        << S::current().upload_success();
        QTest::newRow("new design") << qint64(0) << false << "" << createPath << "Fresh shelf"
                                    << S::current().upload_success();
    }

    void choosesTheRequest()
    {
        QFETCH(qint64, templateId);
        QFETCH(bool, shared);
        QFETCH(QString, saveAs);
        QFETCH(QString, path);
        QFETCH(QString, sentName);
        QFETCH(QString, notice);
        // The user's template 301 is "Shelf label": a new template needs a free name, else the
        // service asks to write over it.
        TemplateData design = EditorFixture::record(
            saveAs.isEmpty() ? sentName : QStringLiteral("Shelf label"));
        design.templateId = templateId;
        design.isShareTemplate = shared;
        f().start(design);
        f().addText("fresh basil");
        if (saveAs.isEmpty()) {
            save(EditorSaveTemplateEvent{false});
        } else {
            save(SaveCloudTemplateEvent{saveAs});
        }
        QCOMPARE(f().successes, QStringList{notice});
        QVERIFY(f().state().isSaveSuccess);
        QVERIFY(f().state().cloudTemplateName.isEmpty());
        QVERIFY(!f().state().loadMsg && !f().state().errorMsg);
        QCOMPARE(f().service().requestsTo(editPath).size(), path == editPath ? 1 : 0);
        QCOMPARE(f().service().requestsTo(createPath).size(), path == createPath ? 1 : 0);

        const QJsonObject sent = lastRequest(path);
        const TemplateData now = *f().state().templateData;
        QCOMPARE(sent.value("user_id").toString(), QStringLiteral("5"));
        QCOMPARE(sent.value("name").toString(), sentName);
        QCOMPARE(sent.value("width").toString(), QStringLiteral("50"));
        QCOMPARE(sent.value("height").toString(), QStringLiteral("30"));
        QCOMPARE(sent.value("platform").toString(), QStringLiteral("3"));
        QCOMPARE(sent.value("image").toString(), now.uploadTemplateImageKey);
        QCOMPARE(sent.value("url").toString(), now.uploadTemplateKey);
        QVERIFY(now.uploadTemplateImageKey.startsWith("image_")
                && now.uploadTemplateImageKey.endsWith(".png"));
        QVERIFY(now.uploadTemplateKey.startsWith("template_")
                && now.uploadTemplateKey.endsWith(".tkvqs"));
        if (path == editPath) {
            QCOMPARE(sent.value("id").toString(), QStringLiteral("301"));
        } else {
            QCOMPARE(sent.value("parent_id").toString(), QStringLiteral("1"));
            if (saveAs.isEmpty()) {
                // The reply is not kept: a later plain save of a new design creates again.
                QCOMPARE(now.templateId, templateId);
            } else {
                // Saved under a new name, the design is the new template: its name, its id.
                QCOMPARE(now.name, saveAs);
                QVERIFY(now.templateId != 0 && now.templateId != templateId);
            }
        }
        // The store holds both files; the template file deciphers to the design.
        QVERIFY(f().samples().objects.value(now.uploadTemplateImageKey).startsWith("\x89PNG"));
        const std::optional<QByteArray> plain = EncryptUtils::decipher(
            f().samples().objects.value(now.uploadTemplateKey));
        QVERIFY(plain);
        QVERIFY(plain->contains("fresh basil"));
        const auto parsed = DataModelAppUtils::parseTemplate(*plain);
        QCOMPARE(parsed.label.width, 50.0);
        QCOMPARE(parsed.label.height, 30.0);
    }

    // An inch design is registered with its size in inches.
    void inchSizes()
    {
        TemplateData design = EditorFixture::record("inch", "50.8", "25.4");
        design.templateUnit = TemplateUnit::Inch;
        f().start(design);
        f().addText("x");
        save(EditorSaveTemplateEvent{false});
        QCOMPARE(lastRequest(createPath).value("width").toString(), QStringLiteral("2.000"));
        QCOMPARE(lastRequest(createPath).value("height").toString(), QStringLiteral("1.000"));
    }

    // A taken name asks; yes writes over the template of that name (the save-as name when one
    // was chosen), and the design becomes that template; its size stays in millimetres.
    void takenNameOverwrites_data()
    {
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("fromExitPrompt");
        QTest::newRow("design's name") << "" << false;
        QTest::newRow("design's name, exit prompt") << "" << true;
        QTest::newRow("save-as name") << "Shelf label" << false;
    }

    void takenNameOverwrites()
    {
        QFETCH(QString, saveAs);
        QFETCH(bool, fromExitPrompt);
        TemplateData design = EditorFixture::record(saveAs.isEmpty() ? "Shelf label" : "draft",
                                                    "50.8",
                                                    "25.4");
        design.templateUnit = TemplateUnit::Inch;
        f().start(design);
        f().addText("x");
        if (saveAs.isEmpty()) {
            save(EditorSaveTemplateEvent{fromExitPrompt});
        } else {
            save(SaveCloudTemplateEvent{saveAs});
        }
        QTRY_VERIFY(f().state().isShowCoverDialog);
        QVERIFY(!f().state().loadMsg && !f().state().errorMsg);
        QVERIFY(f().state().saveTemplateType == SaveTemplateType::Cloud);
        f().add(TemplateCoverDialogEvent{false});
        f().add(UploadTemplateCoverEvent{});
        QTRY_COMPARE(f().successes, QStringList{S::current().add_success()});
        const QJsonObject sent = lastRequest(coverPath);
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Shelf label"));
        QCOMPARE(sent.value("parent_id").toString(), QStringLiteral("1"));
        QCOMPARE(f().samples().templates.size(), 1);
        QCOMPARE(f().samples().templates.first().url, f().state().templateData->uploadTemplateKey);
        QCOMPARE(f().state().templateData->templateId, 301);
        QCOMPARE(f().state().templateData->width, QStringLiteral("50.8"));
        QVERIFY(f().state().templateData->templateUnit == TemplateUnit::Inch);
        QCOMPARE(f().state().isSaveSuccess, fromExitPrompt);
        QVERIFY(f().state().cloudTemplateName.isEmpty());
    }

    // A template file of about 9 MB goes in three parts of at most 4 MB, never more than five
    // on their way at once; the stored object is the whole file.
    void largeFileInParts()
    {
        QImage noise(1700, 1300, QImage::Format_RGB32);
        auto *random = QRandomGenerator::global();
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                line[x] = random->generate() | 0xFF000000u;
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        const QString base64 = QString::fromLatin1(png.toBase64());
        auto picture = std::make_shared<ImageElementConfig>();
        picture->width = noise.width();
        picture->height = noise.height();
        picture->imageData = base64;
        picture->uiImage = DecodedPicture(base64, noise.size());
        f().start(EditorFixture::record("big"));
        f().controller->addConfigList({picture});
        save(EditorSaveTemplateEvent{false});
        QCOMPARE(f().successes, QStringList{S::current().upload_success()});
        QCOMPARE(f().service().requestsTo("storage/multipart/init").size(), 1);
        QCOMPARE(f().service().requestsTo("storage/multipart/part").size(), 3);
        QCOMPARE(f().service().requestsTo("storage/multipart/complete").size(), 1);
        QVERIFY(f().samples().mostPartsInFlight >= 1 && f().samples().mostPartsInFlight <= 5);
        const QByteArray stored = f().samples().objects.value(
            f().state().templateData->uploadTemplateKey);
        QVERIFY(stored.size() > 8 * 1024 * 1024 && stored.size() <= 12 * 1024 * 1024);
        QVERIFY(EncryptUtils::decipher(stored)->contains(base64.left(1000).toLatin1()));
    }

    // Without a template folder a new template has nowhere to go: the list is asked for once
    // more, then a notice, and nothing is uploaded.
    void noFolder()
    {
        f().samples().folders.clear();
        f().start(EditorFixture::record("nowhere"));
        f().addText("x");
        f().service().clearRequests();
        save(EditorSaveTemplateEvent{false});
        QCOMPARE(f().errors, QStringList{S::current().editor_folder_empty()});
        QCOMPARE(f().service().requests().size(), 1);
        QCOMPARE(f().service().requestsTo(QStringLiteral("api/tem.app_public/getUserClassList")).size(), 1);
        QVERIFY(!f().state().loadMsg);
    }

    // A save right after signing in, before the folder list came: the list is fetched then and
    // the template goes to the first folder, not a "create a folder first" refusal.
    void folderListNotYetArrived()
    {
        const auto folders = f().samples().folders;
        QVERIFY(!folders.isEmpty());
        f().samples().folders.clear();
        f().start(EditorFixture::record("early"));
        QVERIFY(f().state().templateFolderList.isEmpty());
        f().samples().folders = folders;
        f().addText("x");
        save(SaveCloudTemplateEvent{QStringLiteral("early bird")});
        QVERIFY2(f().errors.isEmpty(), qPrintable(f().errors.join('\n')));
        QCOMPARE(f().successes, QStringList{S::current().upload_success()});
        QCOMPARE(f().service().requestsTo(createPath).size(), 1);
        QCOMPARE(lastRequest(createPath).value("parent_id").toString(),
                 QString::number(folders.first().id));
        QCOMPARE(f().state().templateData->name, QStringLiteral("early bird"));
    }

    // The template folder cannot be written: the notice says why, nothing is uploaded or
    // registered, no success is reported, and the next save may start.
    void unwritableFolder()
    {
        f().start(EditorFixture::record("blocked"));
        f().addText("x");
        const QString folder = DirHolder::getTemplateDic();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder.chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f().service().clearRequests();
        save(EditorSaveTemplateEvent{false});
        QCOMPARE(f().errors.size(), 1);
        QVERIFY2(f().errors.first().startsWith(S::current().editor_save_fail("").chopped(1)),
                 qPrintable(f().errors.first()));
        QVERIFY(f().successes.isEmpty());
        QVERIFY(f().service().requests().isEmpty());
        QVERIFY(!f().state().loadMsg);

        QVERIFY(blocker.remove());
        save(EditorSaveTemplateEvent{false});
        QVERIFY(f().warnings.isEmpty());
        QCOMPARE(f().errors.size(), 1);
        QCOMPARE(f().successes.size(), 1);
    }

    // A save started while another runs is refused with a warning; once the first has ended a
    // save runs again.
    void secondSaveWhileOneRuns()
    {
        f().start(EditorFixture::record("twice"));
        f().addText("x");
        FakeReply slow = FakeReply::envelope(200, "success", f().samples().grant());
        slow.delay = std::chrono::milliseconds(400);
        f().service().queueReply(tokenPath, slow);
        f().add(EditorSaveTemplateEvent{false});
        f().add(EditorSaveTemplateEvent{false});
        QCOMPARE(f().warnings, QStringList{S::current().editor_save_running()});
        QTRY_COMPARE_WITH_TIMEOUT(f().successes.size(), 1, 20000);
        QCOMPARE(f().service().requestsTo(createPath).size(), 1);
        // The next plain save of the new design meets the name it just took.
        save(EditorSaveTemplateEvent{false});
        QVERIFY(f().state().isShowCoverDialog);
        QCOMPARE(f().warnings.size(), 1);
    }

    // An upload the store refuses ends the save with "Upload failed"; nothing is registered and
    // the next save may start.
    void failedUpload()
    {
        f().start(EditorFixture::record("refused"));
        f().addText("x");
        f().service().queueReply("storage/upload",
                                 FakeReply::json(QJsonObject{{"error", "full"}}, 500));
        save(EditorSaveTemplateEvent{false});
        QCOMPARE(f().state().errorMsg, std::optional<QString>(S::current().upload_fail()));
        QVERIFY(f().service().requestsTo(createPath).isEmpty());
        save(EditorSaveTemplateEvent{false});
        QVERIFY(f().warnings.isEmpty());
        QCOMPARE(f().successes, QStringList{S::current().upload_success()});
    }

    // Neither the upload token, nor the user's token, nor a connection text reaches the log.
    void noSecretsInTheLog()
    {
        LogCapture log;
        f().start(EditorFixture::record("secret"));
        f().addText("x");
        save(EditorSaveTemplateEvent{false});
        DataSource connection;
        connection.type = TextDataSourceType::Sql;
        connection.connectionStr = QStringLiteral(
            "Data Source=127.0.0.1;Port=1;Database=labels;User Id=u;Password=Pw-Secret-42;");
        f().select({f().controller->getElementList().first()});
        f().add(SqlConnectChangeEvent{connection});
        f().add(DatabaseFirstValueEvent{"t", "c"});
        QTest::qWait(500);
        QVERIFY(!f().samples().tokens.isEmpty());
        const QString all = log.all();
        for (const QString &token : f().samples().tokens) {
            QVERIFY2(!all.contains(token), "upload token logged");
        }
        QVERIFY(!all.contains(EditorFixture::user()->token));
        QVERIFY(!all.contains("Pw-Secret-42"));
        QVERIFY(!all.contains(connection.connectionStr));
    }
};

QTEST_MAIN(EditorCloudTest)
#include "tst_editor_cloud.moc"
