// label-render [--px-per-mm N] [--resave OUT.tkvq] IN OUT.png
//
// Reads a plain or enciphered template through the template reader and writes its label image
// as PNG. With --resave the loaded label is also written back through the template writer, at
// the same canvas ratio. A file that cannot be read prints the reader's error and exits 1; bad
// arguments exit 2.
#include <zuno_editor/element/base/base_element_config.h>
#include <zuno_editor/element/base/element_document.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/encrypt_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace zuno::editor;

namespace {

class ListDocument final : public ElementDocument
{
public:
    QList<ElementConfigPtr> list;
    QList<ElementConfigPtr> documentElementList() const override { return list; }
};

int usage()
{
    std::fputs("usage: label-render [--px-per-mm N] [--resave OUT.tkvq] IN OUT.png\n", stderr);
    return 2;
}

void printError(const QString &text)
{
    QTextStream(stderr) << "label-render: " << text << Qt::endl;
}

// Plain text is tried first; what does not parse is tried as a container. The file name never
// decides: the editor keeps plain text under the container's extension.
DataModelAppUtils::ParsedTemplate parseEither(const QByteArray &bytes)
{
    try {
        return DataModelAppUtils::parseTemplate(bytes);
    } catch (const TemplateReadError &plainError) {
        const QByteArray start = bytes.trimmed().left(1);
        QString decipherError;
        const auto plain = EncryptUtils::decipher(bytes, &decipherError);
        if (!plain) {
            if (start == "<") {
                throw;
            }
            throw TemplateReadError(decipherError.toStdString());
        }
        return DataModelAppUtils::parseTemplate(*plain);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    double pxPerMm = FileReadWriteUtils::printPxPoint;
    QString resavePath;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--px-per-mm") && i + 1 < args.size()) {
            bool ok = false;
            pxPerMm = args.at(++i).toDouble(&ok);
            if (!ok || !(pxPerMm > 0) || pxPerMm > 100) {
                return usage();
            }
        } else if (a == QLatin1String("--resave") && i + 1 < args.size()) {
            resavePath = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            files << a;
        }
    }
    if (files.size() != 2) {
        return usage();
    }
    ListDocument document;
    LoadedTemplate label;
    try {
        const auto parsed = parseEither(DataModelAppUtils::readTemplateBytes(files[0]));
        label = parsed.label;
        label.elementConfigList = DataModelAppUtils::getElementList(parsed, [&] {
            auto options = DataModelAppUtils::defaultReadOptions(&document);
            options.ratio = pxPerMm;
            return options;
        }());
    } catch (const TemplateReadError &e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
    document.list = label.elementConfigList;
    QString error;
    if (FileReadWriteUtils::saveCanvasImage(label,
                                            FileReadWriteUtils::offscreenImageSize(label, pxPerMm),
                                            files[1],
                                            &error)
            .isEmpty()) {
        printError(error);
        return 1;
    }
    if (!resavePath.isEmpty()
        && FileReadWriteUtils::saveTemplateFile(label, pxPerMm, resavePath, &error).isEmpty()) {
        printError(error);
        return 1;
    }
    return 0;
}
