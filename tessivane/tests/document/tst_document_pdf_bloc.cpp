// The document page's state machine against the fake web service: classification by extension,
// PDF rendering, images, the server conversion and its download, failures, openings that a later
// one replaces, and the trim.

#include "document_hooks_recorder.h"
#include "zuno_editor/utils/work_pool.h"
#include "document_test_util.h"
#include "fake_backend.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonObject>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <feature/document/pdf/document_pdf_bloc.h>
#include <generated/l10n.h>
#include <model/repository/resource_repository.h>
#include <printing/printing_util.h>
#include <feature/document/page_image_util.h>
#include <feature/document/pdf_renderer.h>
#include <await_task.h>
#include <hostile_pictures.h>
#include <small_disk.h>
#include <util/dir_holder.h>

#include <cstdio>
#include <sys/stat.h>
#include <zlib.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;
using fake::FakeReply;

namespace {

const QString conversionPath = QStringLiteral("api/tem.app_public/fileToPdf");

/// A document state machine on a fake web service, with its hooks and every state recorded.
struct Machine
{
    test::FakeBackend backend;
    DocumentHooksRecorder recorder;
    std::shared_ptr<DocumentPdfBloc> bloc;
    QList<DocumentPdfState> states;
    QObject listener;

    Machine()
    {
        backend.service().addSampleRoutes();
        bloc = makeBloc<DocumentPdfBloc>(std::make_shared<ResourceRepository>(backend.businessService()),
                                         recorder.hooks());
        bloc->listen(&listener, [this](const DocumentPdfState &, const DocumentPdfState &current) {
            states.append(current);
        });
    }
    ~Machine() { bloc->close(); }

    const DocumentPdfState &state() const { return bloc->state(); }
    void drop(const QString &file) { bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Drag, file)); }

    /// The loading texts in the order they were shown, "-" where the overlay closed, with
    /// repeats of one text folded.
    QStringList loadTexts() const
    {
        QStringList texts;
        for (const DocumentPdfState &state : states) {
            const QString text = state.loadMsg.value_or(QStringLiteral("-"));
            if (texts.isEmpty() || texts.last() != text) {
                texts.append(text);
            }
        }
        return texts;
    }
};

/// Files of the pdf folder.
QStringList convertedFiles()
{
    return QDir(DirHolder::getPdfDir()).entryList(QDir::Files);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A PNG whose header claims `size`, with one row of picture data: its size is read, its pixels
/// never are.
QByteArray pngClaiming(QSize size)
{
    QByteArray png = encoded(filled(QSize(1, 1)));
    // The header chunk follows the signature: length, "IHDR", width, height, ..., its CRC.
    const auto put = [&png](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            png[at + i] = char(value >> (24 - 8 * i));
        }
    };
    put(16, quint32(size.width()));
    put(20, quint32(size.height()));
    put(29, quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17)));
    return png;
}

/// Waits until every page rendering or cut in flight has ended and its result was handled.
void settle()
{
    zuno::editor::workPool()->waitForDone();
    QTest::qWait(50);
}

} // namespace

class DocumentPdfBlocTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        writeTextPdf(m_files.filePath("two.pdf"), 2);
        QDir(m_files.path()).mkpath("x");
    }

    void init()
    {
        for (const QString &name : convertedFiles()) {
            QFile::remove(DirHolder::getPdfDir() + name);
        }
    }

    // By the extension, compared case by case: pdf is rendered, png and jpg are pictures kept as
    // they are, the office kinds and every upper-case form go to the conversion; anything else
    // gets the notice and changes nothing.
    void classification_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("pdf") << "doc.pdf" << "pdf";
        QTest::newRow("PDF") << "doc.PDF" << "converted";
        QTest::newRow("Pdf") << "doc.Pdf" << "refused";
        QTest::newRow("jpg") << "photo.jpg" << "image";
        QTest::newRow("jpeg") << "photo.jpeg" << "refused";
        QTest::newRow("png") << "photo.png" << "image";
        QTest::newRow("PNG") << "photo.PNG" << "converted";
        QTest::newRow("docx") << "price list.docx" << "converted";
        QTest::newRow("txt") << "notes.txt" << "converted";
        QTest::newRow("no extension") << "README" << "refused";
        QTest::newRow("dot in a folder name only") << "x.pdf.d/README" << "refused";
    }
    void classification()
    {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        Machine m;
        const QString path = m_files.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray content;
        if (name.endsWith(QLatin1String(".pdf"))) {
            QFile::remove(path);
            QFile::copy(m_files.filePath("two.pdf"), path);
        } else if (name.endsWith(QLatin1String(".jpg"))) {
            writeFile(path, encoded(withDot(), "jpg"));
        } else {
            writeFile(path, encoded(withDot()));
        }
        content = readAll(path);
        m.drop(path);

        if (outcome == QLatin1String("refused")) {
            QCOMPARE(m.recorder.log->warnings, QStringList{S::current().pdf_choose_doc()});
            QCOMPARE(m.states.size(), 0);
            QVERIFY(m.backend.service().requests().isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value() || m.state().errorMsg.has_value(), kWaitMs);
        QCOMPARE(m.state().errorMsg, std::nullopt);
        QCOMPARE(m.state().loadMsg, std::nullopt);
        QVERIFY(m.recorder.log->warnings.isEmpty());
        if (outcome == QLatin1String("image")) {
            QCOMPARE(m.state().isImage, true);
            QCOMPARE(m.state().imageDataList, QList<QByteArray>{content});
            QCOMPARE(*m.state().file, path);
            QVERIFY(!m.state().pdfController);
        } else if (outcome == QLatin1String("pdf")) {
            QCOMPARE(m.state().isImage, false);
            QCOMPARE(m.state().imageDataList.size(), 2);
            QCOMPARE(*m.state().file, path);
        } else {
            // The fake converts every document into three pages.
            QCOMPARE(m.state().isImage, false);
            QCOMPARE(m.state().imageDataList.size(), 3);
            const auto request = m.backend.service().requestsTo(conversionPath).value(0);
            QCOMPARE(request.files.value(0).fileName, QFileInfo(name).fileName());
            QCOMPARE(request.files.value(0).content, content);
            QCOMPARE(QFileInfo(*m.state().file).absolutePath() + u'/', DirHolder::getPdfDir());
        }
    }

    // Uploading, its percentages up to 100, closed; the download's percentages from 0, closed;
    // the pages rendered under "Processing"; the converted file under a generated name in the
    // pdf folder.
    void conversionShowsItsProgress()
    {
        Machine m;
        const QString path = writeFile(m_files.filePath("big.docx"), QByteArray(300 * 1024, 'd'));
        m.drop(path);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
        const QStringList texts = m.loadTexts();
        const S &s = S::current();
        QCOMPARE(texts.value(0), s.uploading());
        const qsizetype uploadEnd = texts.indexOf(s.downloading(100));
        QVERIFY2(uploadEnd > 0, qPrintable(texts.join(" | ")));
        QCOMPARE(texts.value(uploadEnd + 1), QStringLiteral("-"));
        int last = -1;
        for (qsizetype i = 1; i <= uploadEnd; ++i) {
            const int percent = QRegularExpression("(\\d+)").match(texts[i]).captured(1).toInt();
            QVERIFY2(percent >= last, qPrintable(texts.join(" | ")));
            last = percent;
        }
        QCOMPARE(texts.value(uploadEnd + 2), s.downloading(0));
        QCOMPARE(texts.mid(texts.size() - 3), (QStringList{"-", s.processing(), "-"}));
        QVERIFY(QRegularExpression("^pdf_\\d{13}_\\d{6}\\.pdf$").match(QFileInfo(*m.state().file).fileName()).hasMatch());
        QCOMPARE(m.backend.service().requestsTo(conversionPath).value(0).signature,
                 fake::RecordedRequest::Signature::Valid);
    }

    // What the conversion or its download answers; "opened": the converted document opens,
    // otherwise the tip's text ("" for none) and no file is left in the pdf folder.
    void conversionOutcomes_data()
    {
        QTest::addColumn<FakeReply>("conversion");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<FakeReply>("file");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QByteArray>("document");
        const S &s = S::current();
        const FakeReply none = FakeReply::statusOnly(0);
        QTest::newRow("HTTP 500") << FakeReply::bytes("busy", "text/plain", 500) << QString() << none
                                  << s.error_net_bad_response(500) << QByteArray("x");
        QTest::newRow("code other than 200") << FakeReply() << QString() << none
                                             << "The file is empty and cannot be converted" << QByteArray();
        QTest::newRow("code other than 200 without a message")
            << FakeReply::json(QJsonObject{{"code", 400}}) << QString() << none << "" << QByteArray("x");
        QTest::newRow("a reply without a code")
            << FakeReply::jsonText("<html>") << QString() << none << "The conversion reply has no code"
            << QByteArray("x");
        QTest::newRow("download 404") << FakeReply() << "files/gone.pdf"
                                      << FakeReply::bytes("gone", "text/plain", 404)
                                      << s.error_net_bad_response(404) << QByteArray("x");
        QTest::newRow("download cut off") << FakeReply() << "files/cut.pdf" << cutOff() << "failed"
                                          << QByteArray("x");
        QTest::newRow("no Content-Length") << FakeReply() << "files/open.pdf" << withoutLength() << "opened"
                                           << QByteArray("x");
        QTest::newRow("x.docx.pdf") << FakeReply() << "files/x.docx.pdf" << onePage() << "opened"
                                    << QByteArray("x");
    }
    void conversionOutcomes()
    {
        QFETCH(FakeReply, conversion);
        QFETCH(QString, filePath);
        QFETCH(FakeReply, file);
        QFETCH(QString, outcome);
        QFETCH(QByteArray, document);
        Machine m;
        fake::FakeService &service = m.backend.service();
        if (!filePath.isEmpty()) {
            service.queueReply(conversionPath,
                               FakeReply::envelope(200, "ok", QJsonObject{{"url", service.url(filePath).toString()}}));
            service.queueReply(filePath, file);
        } else if (conversion.status != 200 || !conversion.body.isEmpty()) {
            service.queueReply(conversionPath, conversion);
        }
        m.drop(writeFile(m_files.filePath("sheet.xlsx"), document));
        if (outcome.isEmpty()) {
            // Nothing to wait for but the answer itself.
            QTRY_VERIFY_WITH_TIMEOUT(!service.requestsTo(conversionPath).isEmpty(), kWaitMs);
            QTest::qWait(500);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value() || m.state().errorMsg.has_value(), kWaitMs);
        }
        settle();
        QCOMPARE(m.state().loadMsg, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!m.recorder.log->loadingOpen, kWaitMs);
        if (outcome == QLatin1String("opened")) {
            QCOMPARE(m.state().errorMsg, std::nullopt);
            QCOMPARE(m.state().imageDataList.size(), 1);
            const QString name = QFileInfo(*m.state().file).fileName();
            QVERIFY2(QRegularExpression("^pdf_\\d{13}_\\d{6}\\.pdf$").match(name).hasMatch(), qPrintable(name));
            return;
        }
        QVERIFY(!m.state().file);
        QCOMPARE(convertedFiles(), QStringList());
        if (outcome == QLatin1String("failed")) {
            QVERIFY(m.state().errorMsg.has_value() && !m.state().errorMsg->isEmpty());
        } else if (outcome.isEmpty()) {
            QCOMPARE(m.state().errorMsg, std::nullopt);
        } else {
            QCOMPARE(m.state().errorMsg, std::optional<QString>(outcome));
        }
    }

    // A document opened while another is still converting or rendering stays; what the
    // earlier one returns later is dropped.
    void theLastOpeningStays_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("while converting") << "slow.docx";
        QTest::newRow("while rendering") << "long.pdf";
    }
    void theLastOpeningStays()
    {
        QFETCH(QString, first);
        Machine m;
        fake::FakeService &service = m.backend.service();
        FakeReply slow = FakeReply::envelope(200, "ok", QJsonObject{{"url", service.url("files/sample.pdf").toString()}});
        slow.delay = std::chrono::milliseconds(1500);
        service.queueReply(conversionPath, slow);
        const QString firstPath = first.endsWith(QLatin1String(".pdf"))
                                      ? writeTextPdf(m_files.filePath(first), 20, QSizeF(210, 297))
                                      : writeFile(m_files.filePath(first), "office");
        const QString second = writeFile(m_files.filePath("second.png"), encoded(withDot()));
        m.drop(firstPath);
        QTest::qWait(100);
        m.drop(second);
        QTRY_COMPARE_WITH_TIMEOUT(m.state().file, std::optional<QString>(second), kWaitMs);
        // The first opening's answer comes after the second one's.
        QTest::qWait(1800);
        settle();
        QCOMPARE(m.state().file, std::optional<QString>(second));
        QCOMPARE(m.state().isImage, true);
        QCOMPARE(m.state().imageDataList.size(), 1);
        QCOMPARE(m.state().loadMsg, std::nullopt);
        QCOMPARE(m.state().errorMsg, std::nullopt);
        QVERIFY(service.requestsTo("files/sample.pdf").isEmpty());
        QCOMPARE(convertedFiles(), QStringList());
    }

    // A file that cannot be read shows the tip (an encrypted PDF says it needs a password) and
    // closes every overlay; the document open before stays, in the state and in the viewer.
    void unreadableDocumentKeepsTheOpenOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notice");
        QFile whole(m_files.filePath("two.pdf"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QString damaged = S::current().pdf_open_fail();
        QTest::newRow("truncated PDF") << "cut.pdf" << whole.readAll().left(400) << damaged;
        QTest::newRow("text named png") << "fake.png" << QByteArray("no picture here") << S::current().picture_unreadable();
        QTest::newRow("missing file") << "missing.jpg" << QByteArray() << S::current().picture_unreadable();
        QTest::newRow("missing PDF") << "missing.pdf" << QByteArray() << damaged;
        const QString locked = m_files.filePath("locked-source.pdf");
        QProcess ghostscript;
        ghostscript.start(QStringLiteral("gs"),
                          {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                           QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOwnerPassword=owner"),
                           QStringLiteral("-sUserPassword=user"), QStringLiteral("-o"), locked,
                           m_files.filePath("two.pdf")});
        QVERIFY(ghostscript.waitForFinished(kWaitMs) && ghostscript.exitCode() == 0);
        QTest::newRow("PDF with a password") << "locked.pdf" << readAll(locked) << S::current().pdf_needs_password();
    }
    void unreadableDocumentKeepsTheOpenOne()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, notice);
        Machine m;
        const QString good = m_files.filePath("two.pdf");
        m.drop(good);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
        const QString bad = m_files.filePath(name);
        QFile::remove(bad);
        if (!content.isEmpty()) {
            writeFile(bad, content);
        }
        m.drop(bad);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().errorMsg.has_value(), kWaitMs);
        QCOMPARE(*m.state().errorMsg, notice);
        QCOMPARE(m.state().loadMsg, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!m.recorder.log->loadingOpen, kWaitMs);
        QCOMPARE(m.state().file, std::optional<QString>(good));
        QCOMPARE(m.state().imageDataList.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m.state().pdfController->pageCount(), 2, kWaitMs);
    }

    // Pictures are read and decoded on the pool, within their budget, and only from regular
    // files: a pipe (which would block a reader for good) and a device (which never ends) named
    // as pictures are refused with their notice; a picture whose header passes the pixel budget
    // is refused before it is decoded; a large progressive JPEG opens, shown at the size the
    // viewer needs, while the window's event loop keeps turning.
    void picturesNeverHoldTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice"); // empty: it opens
        QTest::newRow("pipe named png") << "pipe.png" << S::current().pdf_not_a_file();
        QTest::newRow("link to /dev/zero named png") << "zero.png" << S::current().pdf_not_a_file();
        QTest::newRow("PNG header of 20,000 x 20,000") << "wide.png" << S::current().pdf_picture_too_large();
        QTest::newRow("progressive JPEG of 4,000 x 4,000 in 300 scans") << "scans.jpg" << S::current().picture_timeout();
        QTest::newRow("progressive JPEG of 8,000 x 8,000") << "large.jpg" << QString();
    }
    void picturesNeverHoldTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, notice);
        const QString path = m_files.filePath(name);
        QFile::remove(path);
        QSize size;
        if (name == u"pipe.png") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (name == u"zero.png") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (name == u"wide.png") {
            writeFile(path, pngClaiming(QSize(20000, 20000)));
        } else if (name == u"scans.jpg") {
            // Every scan more is one more pass over the whole picture.
            QImage picture = filled(QSize(4000, 4000), Qt::white, QImage::Format_Grayscale8);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QImageWriter writer(&buffer, "jpg");
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(picture));
            const qsizetype last = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
            const QByteArray scan = bytes.mid(last, bytes.size() - 2 - last);
            bytes.insert(bytes.size() - 2, scan.repeated(300));
            writeFile(path, bytes);
        } else {
            size = QSize(8000, 8000);
            QImage picture = filled(size, Qt::white, QImage::Format_Grayscale8);
            QPainter(&picture).fillRect(1000, 2000, 6000, 3000, Qt::black);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QImageWriter writer(&file, "jpg");
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(picture));
        }
        Machine m;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        m.drop(path);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value() || m.state().errorMsg.has_value(), kWaitMs);
        if (!notice.isEmpty()) {
            QCOMPARE(m.state().errorMsg, std::optional<QString>(notice));
            QCOMPARE(m.state().file, std::nullopt);
            return;
        }
        // The window's thread turned while the picture was decoded.
        QVERIFY2(ticks >= 1, qPrintable(QString::number(ticks)));
        QCOMPARE(m.state().errorMsg, std::nullopt);
        QCOMPARE(m.state().imageDataList, QList<QByteArray>{readAll(path)});
        const QImage preview = m.state().imagePreview;
        QCOMPARE(std::max(preview.width(), preview.height()), PageImageUtil::kPreviewSide);
        QCOMPARE(preview.size(), size.scaled(preview.size(), Qt::KeepAspectRatio));
        // The black band is where it was.
        QCOMPARE(qGray(preview.pixel(preview.width() / 2, preview.height() / 2)) < 64, true);
        QCOMPARE(qGray(preview.pixel(preview.width() / 2, preview.height() / 8)) > 192, true);
    }

    // A picture of 8000 x 8000 at 16 bits a channel, past what the image reader decodes at that
    // depth, opens at 8 bits a channel: its bytes as they are, its preview with its colours.
    void deepPictureOpens()
    {
        const QString path = writeFile(m_files.filePath("deep.png"), testsupport::deepPng(QSize(8000, 8000)));
        Machine m;
        m.drop(path);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value() || m.state().errorMsg.has_value(), kWaitMs);
        QCOMPARE(m.state().errorMsg, std::nullopt);
        QCOMPARE(m.state().imageDataList, QList<QByteArray>{readAll(path)});
        const QImage preview = m.state().imagePreview.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(preview.size(), QSize(PageImageUtil::kPreviewSide, PageImageUtil::kPreviewSide));
        QCOMPARE(preview.pixel(0, preview.height() / 2), qRgb(0x80, 0xC0, 0xFF));
        QCOMPARE(preview.pixel(preview.width() - 1, preview.height() / 2), qRgb(0x90, 0x10, 0x10));
        // A cut of the page decodes it whole again.
        QCOMPARE(PageImageUtil::sizeOf(m.state().imageDataList.first()), QSize(8000, 8000));
        QCOMPARE(PageImageUtil::decode(m.state().imageDataList.first()).size(), QSize(8000, 8000));
    }

    // A picture file whose bytes claim more than they hold, a drawing named as a picture and a
    // picture cut short are refused with their notice, in the user's language; nothing is
    // opened.
    void refusedPicturesSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::function<QString()>>("notice");
        const std::function<QString()> unreadable = [] { return S::current().picture_unreadable(); };
        QTest::newRow("PNG of 44 bytes whose text chunk claims 2 GiB")
            << "claims.png" << testsupport::pngChunkPastTheEnd("tEXt", 0x7FFFFFFF) << unreadable;
        QTest::newRow("gzip-compressed drawing of 300 MB named png")
            << "drawing.png" << testsupport::gzipDrawing(qint64(300) << 20) << unreadable;
        QTest::newRow("drawing named jpg") << "plain.jpg" << testsupport::drawing() << unreadable;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QByteArray bmp = testsupport::encoded(picture, "bmp");
        const QByteArray gif = testsupport::gifBytes(picture);
        const QByteArray jpeg = testsupport::encoded(picture, "jpg");
        // Documents take PNG and JPEG files by their name: the others come under one of those.
        QTest::newRow("BMP cut in half") << "bmp.png" << bmp.left(bmp.size() / 2) << unreadable;
        QTest::newRow("GIF cut in half") << "gif.png" << gif.left(gif.size() / 2) << unreadable;
        QTest::newRow("JPEG cut at 95 %") << "cut.jpg" << jpeg.left(jpeg.size() * 95 / 100) << unreadable;
    }
    void refusedPicturesSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(std::function<QString()>, notice);
        const QString path = m_files.filePath(name);
        writeFile(path, content);
        const auto english = qScopeGuard([] { S::load(intl::Locale(QStringLiteral("en"))); });
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_Hans")}) {
            S::load(intl::Locale(language));
            Machine m;
            m.drop(path);
            QTRY_VERIFY_WITH_TIMEOUT(m.state().errorMsg.has_value(), kWaitMs);
            QCOMPARE(m.state().errorMsg, std::optional<QString>(notice()));
            QCOMPARE(m.state().file, std::nullopt);
            QVERIFY(m.state().imageDataList.isEmpty());
        }
    }

    // The viewer's controller is made by the first PDF, with its loading indicator, and kept.
    void theViewerIsMadeOnce()
    {
        Machine m;
        m.drop(m_files.filePath("two.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
        const auto controller = m.state().pdfController;
        QVERIFY(controller);
        QCOMPARE(m.recorder.log->loadingShown, QStringList{S::current().pdf_loading()});
        QTRY_VERIFY_WITH_TIMEOUT(!m.recorder.log->loadingOpen, kWaitMs);
        const QString other = writeTextPdf(m_files.filePath("three.pdf"), 3);
        m.drop(other);
        QTRY_COMPARE_WITH_TIMEOUT(m.state().file, std::optional<QString>(other), kWaitMs);
        QCOMPARE(m.state().pdfController, controller);
        QTRY_COMPARE_WITH_TIMEOUT(controller->pageCount(), 3, kWaitMs);
        QCOMPARE(m.recorder.log->loadingShown.size(), 1);
    }

    // A pipe, a device and a folder named as PDFs are refused with the notice pictures get, at
    // once: the renderer's opening has ended before anything waited, so no renderer process was
    // started on them (a pipe would hold it until its bound). Named as office files they are
    // refused the same way before anything is sent for conversion. The document open before
    // stays.
    void documentsThatAreNoFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("pipe named pdf") << "pipe.pdf";
        QTest::newRow("link to /dev/zero named pdf") << "zero.pdf";
        QTest::newRow("folder named pdf") << "folder.pdf";
        QTest::newRow("pipe named docx") << "pipe.docx";
        QTest::newRow("link to /dev/zero named xlsx") << "zero.xlsx";
        QTest::newRow("folder named txt") << "folder.txt";
    }
    void documentsThatAreNoFilesAreRefused()
    {
        QFETCH(QString, name);
        const QString path = m_files.filePath(name);
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (name.startsWith(u"pipe.")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (name.startsWith(u"zero.")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QVERIFY(QDir().mkdir(path));
        }
        if (name.endsWith(u".pdf")) {
            PdfRenderer renderer;
            QCoro::Task<int> opening = renderer.open(path);
            QVERIFY(opening.isReady());
            const auto failure = test::failureOf<PageImageError>(std::move(opening));
            QVERIFY(failure.has_value());
            QCOMPARE(failure->reason(), PageImageError::Reason::NotAFile);
            QVERIFY(test::failureOf<PageImageError>(renderer.renderImage(0)).has_value());
        }

        Machine m;
        const QString good = m_files.filePath("two.pdf");
        m.drop(good);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
        m.drop(path);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().errorMsg.has_value(), kWaitMs);
        QCOMPARE(*m.state().errorMsg, S::current().pdf_not_a_file());
        QCOMPARE(m.state().loadMsg, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!m.recorder.log->loadingOpen, kWaitMs);
        QCOMPARE(m.state().file, std::optional<QString>(good));
        QCOMPARE(m.state().imageDataList.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m.state().pdfController->pageCount(), 2, kWaitMs);
        QVERIFY(m.backend.service().requestsTo(conversionPath).isEmpty());
    }

    // The renderer reads the file it opened, never the path again: the path made to lead to a
    // pipe, a device or another PDF (or removed) right after the opening reaches neither the
    // first helper nor the one started again after a page was interrupted.
    void theRendererReadsTheFileItOpened_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("another PDF") << "other";
        QTest::newRow("removed") << "removed";
    }
    void theRendererReadsTheFileItOpened()
    {
        QFETCH(QString, swap);
        const QString path = m_files.filePath("swapped.pdf");
        const QString aside = m_files.filePath("swapped.new");
        QFile::remove(path);
        QFile::remove(aside);
        QVERIFY(QFile::copy(m_files.filePath("two.pdf"), path));
        auto renderer = std::make_shared<PdfRenderer>();
        QCoro::Task<int> opening = renderer->open(path);
        if (swap == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(aside).constData(), 0600), 0);
        } else if (swap == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), aside));
        } else if (swap == u"other") {
            // Three upright pages where the document opened has two wide ones.
            writeTextPdf(aside, 3, QSizeF(50, 100));
        }
        if (swap == u"removed") {
            QVERIFY(QFile::remove(path));
        } else {
            QCOMPARE(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
        }
        QCOMPARE(test::await(std::move(opening)), 2);
        const QImage first = test::await(renderer->renderImage(0));
        QVERIFY(first.width() > first.height());
        // A page interrupted ends its helper; the next one's reads the same file.
        QCoro::Task<QImage> interrupted = renderer->renderImage(1);
        renderer->interrupt();
        QVERIFY(test::failureOf<PageImageError>(std::move(interrupted)).has_value());
        QCOMPARE(test::await(renderer->renderImage(1)).size(), first.size());
        QVERIFY(test::failureOf<PageImageError>(renderer->renderImage(2)).has_value());
        renderer->cancel();
        QFile::remove(path);
    }

    // Pages that cannot be kept because the disk of the temporary folder is full are told as
    // such, naming that folder, not as a damaged document; the document stays open as it was,
    // and once there is space again the same trim goes through. Needs a small file system of
    // its own (a tmpfs mounted here), so it runs where mounting is allowed.
    void aFullDiskIsSaidAsSuch()
    {
        const test::SmallDisk mountPoint;
        if (!mountPoint.mounted()) {
            QSKIP("A tmpfs cannot be mounted here");
        }
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([tmpdir] {
            tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
        });
        qputenv("TMPDIR", QFile::encodeName(mountPoint.path()));
        {
            Machine m;
            const QString file = writeTextPdf(m_files.filePath("three.pdf"), 3);
            m.drop(file);
            QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
            // The pages' folder is made; then the disk is filled to its last byte.
            const QString fillerPath = mountPoint.filePath(QStringLiteral("filler"));
            {
                QFile filler(fillerPath);
                QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
                const QByteArray block(4096, 'f');
                while (filler.write(block) > 0) {
                }
                QCOMPARE(filler.error(), QFileDevice::ResourceError);
            }
            m.bloc->add(DocumentPdfEvent::autoCrop());
            QTRY_VERIFY_WITH_TIMEOUT(m.state().errorMsg.has_value(), kWaitMs);
            QCOMPARE(*m.state().errorMsg, S::current().no_space_left(mountPoint.path()));
            QCOMPARE(m.state().loadMsg, std::nullopt);
            QVERIFY(!m.recorder.log->loadingOpen);
            QCOMPARE(m.state().file, std::optional<QString>(file));
            QCOMPARE(m.state().imageDataList.size(), 3);
            QVERIFY(m.state().cropImageList.isEmpty());
            // A system print's file, written in the same folder, fails the same way and says so.
            // The print service is taken to answer: the file is what fails here.
            PrintingUtil::PrintService answering = PrintingUtil::printService();
            answering.askService = [](PrintingUtil::CancelCheck) -> QCoro::Task<PrintingUtil::ServiceAnswer> {
                co_return PrintingUtil::ServiceAnswer::Answers;
            };
            const PrintingUtil::PrintService before = PrintingUtil::setPrintService(answering);
            const PrintingUtil::PrintOutcome outcome = test::await(PrintingUtil::directBatchPrint(
                PrintingUtil::PageStream::of(QList<QImage>{filled(QSize(400, 240), Qt::black)}),
                SystemPrinter{.name = QStringLiteral("Nowhere")}, 50, 30, QStringLiteral("full")));
            PrintingUtil::setPrintService(before);
            QCOMPARE(outcome.status, PrintingUtil::PrintOutcome::Status::NotSent);
            QCOMPARE(PrintingUtil::outcomeText(outcome),
                     std::optional<QString>(S::current().print_not_sent(S::current().no_space_left(mountPoint.path()))));
            // With space again, the trim renders what is missing and goes through.
            QVERIFY(QFile::remove(fillerPath));
            m.bloc->add(DocumentPdfEvent::autoCrop());
            QTRY_COMPARE_WITH_TIMEOUT(m.state().cropImageList.size(), 3, kWaitMs);
            QCOMPARE(m.state().errorMsg, std::nullopt);
            settle();
        }
    }

    // Each trim makes a new list, under "Cutting...", even of the same pages. A PDF's pages
    // at printing resolution, and their trims, are kept on disk, not in the state, and the
    // second trim renders no page again.
    void trimmingTwiceGivesTwoLists()
    {
        Machine m;
        m.drop(m_files.filePath("two.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
        m.bloc->add(DocumentPdfEvent::autoCrop());
        QTRY_COMPARE_WITH_TIMEOUT(m.state().cropImageList.size(), 2, kWaitMs);
        const QList<QByteArray> first = m.state().cropImageList;
        QCOMPARE(m.recorder.log->loadingShown.last(), S::current().pdf_cutting());
        QTRY_VERIFY_WITH_TIMEOUT(!m.recorder.log->loadingOpen, kWaitMs);
        QCOMPARE(first, QList<QByteArray>(2));
        QCOMPARE(m.state().imageDataList, QList<QByteArray>(2));
        QVERIFY(m.state().cropFolder && m.state().pageFolder);
        const auto keptPages = [](const std::shared_ptr<PageFolder> &folder) {
            return QList<QByteArray>{folder->load(0), folder->load(1)};
        };
        const QList<QByteArray> firstPages = keptPages(m.state().cropFolder);
        const int rendered = m.state().pageRenderer->pagesRendered();
        m.bloc->add(DocumentPdfEvent::autoCrop());
        QTRY_VERIFY_WITH_TIMEOUT(!isSameList(m.state().cropImageList, first), kWaitMs);
        QCOMPARE(keptPages(m.state().cropFolder), firstPages);
        QCOMPARE(m.state().pageRenderer->pagesRendered(), rendered);
        // Trimmed pages are smaller than the pages, which hold one line of text.
        const QImage page = decoded(m.state().pageFolder->load(0));
        const QImage trimmed = decoded(firstPages.first());
        QVERIFY(trimmed.width() < page.width() && trimmed.height() < page.height());
    }

    // "Cancel" while a document whose page tree holds itself is being read: the overlay closes at
    // once, no error shows and the document open before stays.
    void cancellingAnOpening()
    {
        Machine m;
        const QString good = m_files.filePath("two.pdf");
        m.drop(good);
        QTRY_VERIFY_WITH_TIMEOUT(m.state().file.has_value(), kWaitMs);
        const QByteArray holdsItself =
            "%PDF-1.4\n"
            "1 0 obj\n"
            "<< /Type /Catalog /Pages 2 0 R >>\n"
            "endobj\n"
            "2 0 obj\n"
            "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>\n"
            "endobj\n"
            "3 0 obj\n"
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>\n"
            "endobj\n"
            "xref\n"
            "0 4\n"
            "0000000000 65535 f \n"
            "0000000009 00000 n \n"
            "0000000058 00000 n \n"
            "0000000121 00000 n \n"
            "trailer\n"
            "<< /Size 4 /Root 1 0 R >>\n"
            "startxref\n"
            "192\n"
            "%%EOF\n";
        m.drop(writeFile(m_files.filePath("holds-itself.pdf"), holdsItself));
        QTRY_VERIFY_WITH_TIMEOUT(m.state().loadMsg.has_value(), kWaitMs);
        m.bloc->add(DocumentPdfEvent::cancel());
        QCOMPARE(m.state().loadMsg, std::nullopt);
        QCOMPARE(m.state().errorMsg, std::nullopt);
        QCOMPARE(m.state().file, std::optional<QString>(good));
        QCOMPARE(m.state().imageDataList.size(), 2);
        QTest::qWait(300);
        QCOMPARE(m.state().errorMsg, std::nullopt);
    }

    // The open dialog: a cancel changes nothing, a choice is opened.
    void pickingADocument()
    {
        Machine m;
        m.bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Select));
        QCOMPARE(m.recorder.log->picks, 1);
        QCOMPARE(m.states.size(), 0);
        m.recorder.log->picked = writeFile(m_files.filePath("picked.png"), encoded(withDot()));
        m.bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Select));
        QTRY_COMPARE_WITH_TIMEOUT(m.state().file, m.recorder.log->picked, kWaitMs);
    }

private:
    static QImage withDot()
    {
        QImage image = filled(QSize(60, 40));
        image.setPixelColor(20, 10, Qt::black);
        return image;
    }
    static QByteArray onePagePdf()
    {
        QTemporaryDir dir;
        QFile file(writeTextPdf(dir.filePath("one.pdf"), 1));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static FakeReply onePage() { return FakeReply::bytes(onePagePdf(), "application/pdf"); }
    static FakeReply withoutLength()
    {
        FakeReply reply = onePage();
        reply.withoutContentLength = true;
        return reply;
    }
    static FakeReply cutOff()
    {
        FakeReply reply = onePage();
        reply.cutAfter = reply.body.size() / 2;
        return reply;
    }
};

QTEST_MAIN(DocumentPdfBlocTest)
#include "tst_document_pdf_bloc.moc"
