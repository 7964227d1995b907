// Saving a design locally: the fields of a new record, an overwrite that keeps the record's
// identity, names compared exactly, an empty canvas, a rename onto another design's record, and
// a folder that cannot be written; the print previews' files beside the saved ones.
#include "await_task.h"
#include "editor_fixture.h"

#include <common/provider.h>
#include <feature/editor/bloc/print_hand_off.h>
#include <generated/l10n.h>
#include <util/dir_holder.h>
#include <widget/overlay_dialog.h>

#include <zuno_editor/file/data_model_app_utils.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

class EditorSaveTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_f;
    EditorFixture &f() { return *m_f; }

    QList<TemplateData> records() { return test::await(f().localTemplates->allLocalTemplate()); }

    /// Saves under `name` (answering the overwrite question with yes when it comes) and waits
    /// for the success notice.
    void saveAs(const QString &name, bool confirm = true)
    {
        const int before = int(f().successes.size());
        f().add(SaveLocalTemplateCheckExistEvent{name});
        QTRY_VERIFY(f().state().isShowCoverDialog || f().successes.size() > before);
        if (f().state().isShowCoverDialog) {
            f().add(TemplateCoverDialogEvent{false});
            if (!confirm) {
                return;
            }
            f().add(SaveLocalTemplateEvent{true});
        }
        QTRY_COMPARE(int(f().successes.size()), before + 1);
    }

    /// A record stored as an earlier save of another design would have left it.
    TemplateData stored(const QString &name, qint64 localTemplateId)
    {
        TemplateData record = EditorFixture::record(name, "40", "20");
        record.addTime = QStringLiteral("2024-01-02 03:04:05");
        record.updateTime = record.addTime;
        record.localTemplateId = localTemplateId;
        record.localTemplatePath = QStringLiteral("/old/template.tkvqs");
        record.row = 2;
        record.uploadTemplateKey = QStringLiteral("kept-key");
        record.id = test::await(f().localTemplates->saveTemplateIfNotExist(record));
        return record;
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<EditorFixture>(); }
    void cleanup() { m_f.reset(); }

    // A new design saved as "A": one record with the fields of a fresh local template and the
    // two files it was saved to.
    void newRecordFields()
    {
        TemplateData design = EditorFixture::record("design", "50.8", "25.4");
        design.templateUnit = TemplateUnit::Inch;
        f().start(design);
        f().addText("hello");
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        saveAs("A");
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const QList<TemplateData> all = records();
        QCOMPARE(all.size(), 1);
        const TemplateData &r = all.first();
        QCOMPARE(r.name, QStringLiteral("A"));
        QCOMPARE(r.templateId, 0);
        QCOMPARE(r.parentId, 0);
        QCOMPARE(r.width, QStringLiteral("50.8"));
        QCOMPARE(r.height, QStringLiteral("25.4"));
        QVERIFY(r.templateUnit == TemplateUnit::Inch);
        QCOMPARE(r.row, 1);
        QCOMPARE(r.column, 1);
        QCOMPARE(r.rowSpace, 0.0);
        QCOMPARE(r.columnSpace, 0.0);
        QVERIFY(r.imageAddress.isEmpty() && r.fileWeb.isEmpty() && r.uploadTemplateKey.isEmpty());
        QVERIFY(r.canvasImg.isEmpty());
        QCOMPARE(r.addTime.size(), 19);
        QCOMPARE(r.addTime, r.updateTime);
        QVERIFY(QDateTime::fromString(r.addTime, "yyyy-MM-dd HH:mm:ss").isValid());
        QVERIFY(r.localTemplateId >= before && r.localTemplateId <= after);
        QVERIFY(!r.isShareTemplate);
        QVERIFY(r.localTemplatePath.startsWith(DirHolder::getTemplateDic() + "template_"));
        QVERIFY(r.localTemplatePath.endsWith(".tkvqs"));
        QVERIFY(r.localImagePath.startsWith(DirHolder::getTemplateImageDic() + "image_"));
        // The file holds plain XML despite its name, and the design.
        QCOMPARE(DataModelAppUtils::getSize(r.localTemplatePath), QSizeF(50, 30));
        QVERIFY(f().state().isSaveSuccess);
        QVERIFY(f().state().localTemplateName.isEmpty());
        QVERIFY(f().state().saveTemplateType == SaveTemplateType::Local);
        // The editor's own record is not changed by a local save.
        QCOMPARE(f().state().templateData->name, QStringLiteral("design"));
    }

    // Saving under a taken name asks first; yes keeps the record's id, creation time and local
    // identity and replaces its size, unit, time and files; no writes nothing.
    void overwriteKeepsIdentity()
    {
        const TemplateData old = stored("A", 1111);
        TemplateData design = EditorFixture::record("design", "60", "35");
        f().start(design);
        f().addText("hello");

        saveAs("A", false);
        QVERIFY(f().state().isShowCoverDialog == false);
        QVERIFY(EditorFixture::filesIn("template").isEmpty());
        QCOMPARE(records().first().width, QStringLiteral("40"));

        saveAs("A");
        const QList<TemplateData> all = records();
        QCOMPARE(all.size(), 1);
        const TemplateData &r = all.first();
        QCOMPARE(r.id, old.id);
        QCOMPARE(r.addTime, old.addTime);
        QCOMPARE(r.localTemplateId, old.localTemplateId);
        QCOMPARE(r.row, 2);
        QCOMPARE(r.uploadTemplateKey, QStringLiteral("kept-key"));
        QCOMPARE(r.width, QStringLiteral("60"));
        QCOMPARE(r.height, QStringLiteral("35"));
        QVERIFY(r.updateTime != old.updateTime);
        QVERIFY(QFileInfo::exists(r.localTemplatePath) && QFileInfo::exists(r.localImagePath));

        // A second save writes a second pair of files and removes the pair it replaced.
        saveAs("A");
        QCOMPARE(EditorFixture::filesIn("template").size(), 1);
        QCOMPARE(EditorFixture::filesIn("image").size(), 1);
        QVERIFY(records().first().localTemplatePath != r.localTemplatePath);
        QVERIFY(!QFileInfo::exists(r.localTemplatePath) && !QFileInfo::exists(r.localImagePath));
    }

    // Ten saves over one record keep one template file and one preview, the ones the record
    // names, and the record still opens. Files a record names outside the application's own
    // folders are left where they are, and so is another record's pair.
    void repeatedSavesKeepOneFilePair()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString foreign = elsewhere.filePath("kept.tkvqs");
        {
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<template/>");
        }
        TemplateData old = stored("A", 5555);
        old.localTemplatePath = foreign;
        test::await(f().localTemplates->updateLocalTemplate(old));
        f().start(EditorFixture::record("design", "40", "30"));
        f().addText("hello");
        saveAs("B");
        const TemplateData other = test::await(f().localTemplates->checkLocalTemplateIsExist("B")).value();

        for (int i = 0; i < 10; ++i) {
            saveAs("A");
        }
        QVERIFY(QFileInfo::exists(foreign));
        const TemplateData r = test::await(f().localTemplates->checkLocalTemplateIsExist("A")).value();
        const QStringList templates = EditorFixture::filesIn("template");
        const QStringList images = EditorFixture::filesIn("image");
        QCOMPARE(templates.size(), 2);
        QCOMPARE(images.size(), 2);
        for (const TemplateData &record : {r, other}) {
            QVERIFY(templates.contains(QFileInfo(record.localTemplatePath).fileName()));
            QVERIFY(images.contains(QFileInfo(record.localImagePath).fileName()));
        }
        const QSizeF opened = DataModelAppUtils::getSize(r.localTemplatePath);
        QVERIFY2(opened.width() > 0 && opened.height() > 0, qPrintable(r.localTemplatePath));
    }

    // Each print preview loads the canvas from a file of its own in the template folder, there
    // while the preview shows and gone once it closes: five previews of a saved design leave the
    // folder as the save left it, and the record's files as they were.
    void previewsLeaveNoFileBehind()
    {
        QWidget view;
        QStringList tags;
        QStringList files;
        // As the shell's opener: the preview shows under its tag and loads the file meanwhile.
        PrintHandOff::provide(ProviderScope::attach(&view),
                              [&tags, &files](const QString &tag, const TemplateData &data, int, QWidget *context) {
                                  tags.append(tag);
                                  files.append(data.localTemplatePath);
                                  OverlayDialog::show(tag, new QWidget, {}, context);
                              });
        f().start(EditorFixture::record("design"));
        f().addText("hello");
        saveAs("A");
        const TemplateData saved = records().first();
        const auto bytesOf = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray savedTemplate = bytesOf(saved.localTemplatePath);
        const QByteArray savedImage = bytesOf(saved.localImagePath);
        QVERIFY(!savedTemplate.isEmpty() && !savedImage.isEmpty());
        const QStringList before = EditorFixture::filesIn("template");
        QCOMPARE(before, QStringList{QFileInfo(saved.localTemplatePath).fileName()});

        for (int i = 0; i < 5; ++i) {
            f().add(EditorPrintPreviewEvent{&view});
            QTRY_COMPARE(int(files.size()), i + 1);
            const QString file = files.last();
            QVERIFY(file != saved.localTemplatePath);
            QVERIFY(file.startsWith(DirHolder::getTemplateDic()));
            QCOMPARE(DataModelAppUtils::getSize(file), QSizeF(50, 30));
            // In a folder of its own in the template folder, named after this program, which
            // goes with it.
            const QFileInfo written(file);
            QCOMPARE(written.absolutePath(), DirHolder::getTemplateDic() + written.dir().dirName());
            QVERIFY(written.dir().dirName().startsWith(
                QStringLiteral("preview-%1-").arg(QCoreApplication::applicationPid())));
            QCOMPARE(EditorFixture::filesIn("template"), before);
            OverlayDialog::dismiss(tags.last());
            QTRY_VERIFY(!QFileInfo::exists(written.absolutePath()));
        }
        QCOMPARE(EditorFixture::filesIn("template"), before);
        QCOMPARE(bytesOf(saved.localTemplatePath), savedTemplate);
        QCOMPARE(bytesOf(saved.localImagePath), savedImage);
        QCOMPARE(records().first().localTemplatePath, saved.localTemplatePath);
    }

    // "a" and "A" are two names.
    void namesCompareExactly()
    {
        stored("a", 2222);
        f().start(EditorFixture::record("design"));
        f().addText("x");
        f().add(SaveLocalTemplateCheckExistEvent{"A"});
        QTRY_COMPARE(f().successes.size(), 1);
        QCOMPARE(records().size(), 2);
    }

    // Nothing on the canvas: the notice says so and no file is written.
    void emptyCanvasWritesNothing()
    {
        f().start(EditorFixture::record("design"));
        f().add(SaveLocalTemplateCheckExistEvent{"A"});
        QTRY_COMPARE(f().errors, QStringList{S::current().editor_save_empty()});
        f().add(SaveLocalTemplateCheckExistEvent{""});
        QTRY_COMPARE(f().errors.last(), S::current().label_input_hint());
        QVERIFY(EditorFixture::filesIn("template").isEmpty());
        QVERIFY(EditorFixture::filesIn("image").isEmpty());
        QVERIFY(records().isEmpty());
    }

    // A design opened from record "A" renamed to "B", the name of another record: the Save
    // button asks before it writes over "B"; "A" keeps what it had.
    void renameOntoAnotherRecordAsks()
    {
        const TemplateData a = stored("A", 3333);
        const TemplateData b = stored("B", 4444);
        TemplateData design = a;
        design.localTemplatePath = f().writeDesign(
            [](LabelEditorConfigController &c) { EditorFixture::addText(c, "of A"); });
        f().start(design, true, true);
        QTRY_COMPARE(f().controller->getElementList().size(), 1);
        f().add(EditorRenameSaveEvent{"B"});
        f().add(SaveLocalTemplateEvent{});
        QTRY_VERIFY(f().state().isShowCoverDialog);
        QVERIFY(f().state().saveTemplateType == SaveTemplateType::Local);
        QVERIFY(f().successes.isEmpty());
        QCOMPARE(test::await(f().localTemplates->checkLocalTemplateIsExist("B"))->localTemplatePath,
                 b.localTemplatePath);

        // Yes: "B" takes the design, "A" stays as it was.
        f().add(TemplateCoverDialogEvent{false});
        f().add(SaveLocalTemplateEvent{true});
        QTRY_COMPARE(f().successes.size(), 1);
        QVERIFY(test::await(f().localTemplates->checkLocalTemplateIsExist("B"))->localTemplatePath
                != b.localTemplatePath);
        QCOMPARE(test::await(f().localTemplates->checkLocalTemplateIsExist("A"))->localTemplatePath,
                 a.localTemplatePath);

        // Its own name again: saved without a question.
        f().add(EditorRenameSaveEvent{"A"});
        f().add(SaveLocalTemplateEvent{});
        QTRY_COMPARE(f().successes.size(), 2);
    }

    // The template folder cannot be written: the notice says why, nothing reports success and
    // no record is made.
    void unwritableFolder()
    {
        f().start(EditorFixture::record("design"));
        f().addText("x");
        // A file where the folder belongs: even a privileged user cannot write into it.
        const QString folder = DirHolder::getTemplateDic();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder.chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f().add(SaveLocalTemplateCheckExistEvent{"A"});
        QTRY_COMPARE(f().errors.size(), 1);
        QVERIFY2(f().errors.first().startsWith(S::current().editor_save_fail("").chopped(1)),
                 qPrintable(f().errors.first()));
        QVERIFY(f().errors.first().contains("template"));
        QVERIFY(f().successes.isEmpty());
        QVERIFY(records().isEmpty());
        QVERIFY(!f().state().isSaveSuccess);
    }
};

QTEST_MAIN(EditorSaveTest)
#include "tst_editor_save.moc"
