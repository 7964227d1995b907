// print-job: turns an image file into the bytes of one print job, through the same steps the
// application takes for a Bluetooth printer page: decode, composite on white, grey, black and
// white (threshold 128 or error diffusion), pack, compress, encode.

#include <lzo_processor/lzo_processor.h>
#include <zuno_image_processor/zuno_image_processor.h>
#include <zuno_protocol_handler/model/print_input.h>
#include <zuno_protocol_handler/model/print_input_exception.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_job.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_job.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_job.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_job.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_job.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <map>

using namespace zuno::protocol;
namespace Image = zuno::image::ZUNOImageProcessor;

namespace {

// Prints the message to stderr under the tool's name and returns 2, so every caller can `return
// fail(...)`; usage errors, bad values, decoding or building failures and write errors all end
// with exit code 2.
int fail(const QString &message)
{
    std::fprintf(stderr, "print-job: %s\n", qPrintable(message));
    return 2;
}

// QString::toInt stores 0 when the text is not a whole number, so *value is overwritten either way
// and only the returned flag tells whether it is valid.
bool toInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

} // namespace

// Reads the options, fills a PrintInput, runs the image through grey and black-and-white
// conversion in place, hands it to the chosen job builder and writes the bytes; any failure
// returns 2 through fail and success returns 0.
int main(int argc, char **argv)
{
    // The arguments are converted with the local 8-bit encoding and given to parse() rather than
    // process(), so a parse error comes back here and is reported through fail instead of Qt
    // ending the program itself.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the print job of an image file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("image"), QStringLiteral("PNG (or other) image"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("job file; - or none for stdout"));
    // With no options the job is ESC/POS, uncompressed, 203 dpi, a 384-dot head, left aligned, one
    // copy, on label paper, with threshold 128.
    const QCommandLineOption set({QStringLiteral("s"), QStringLiteral("set")},
                                 QStringLiteral("tspl, zpl, cpcl, esc or poli"),
                                 QStringLiteral("set"), QStringLiteral("esc"));
    const QCommandLineOption compress({QStringLiteral("c"), QStringLiteral("compress")},
                                      QStringLiteral("no, lzo or lzoSlice"),
                                      QStringLiteral("mode"), QStringLiteral("no"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("printer resolution"),
                                 QStringLiteral("dpi"), QStringLiteral("203"));
    const QCommandLineOption head(QStringLiteral("head-width"),
                                  QStringLiteral("print head width in dots"),
                                  QStringLiteral("dots"), QStringLiteral("384"));
    const QCommandLineOption align(QStringLiteral("align"), QStringLiteral("left, center or right"),
                                   QStringLiteral("align"), QStringLiteral("left"));
    const QCommandLineOption copies(QStringLiteral("copies"), QStringLiteral("number of copies"),
                                    QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption paper(QStringLiteral("paper"),
                                   QStringLiteral("label (label or black-mark) or continuous"),
                                   QStringLiteral("paper"), QStringLiteral("label"));
    const QCommandLineOption dither(QStringLiteral("dither"),
                                    QStringLiteral("error diffusion instead of threshold 128"));
    parser.addOptions({set, compress, dpi, head, align, copies, paper, dither});
    if (!parser.parse(arguments)) {
        return fail(parser.errorText());
    }
    // addHelpOption registers the "help" name, so asking for it by name works; the help text goes
    // to stdout with exit code 0.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    // The output file is optional, so "page.png" alone writes to stdout, while three positional
    // arguments are refused.
    if (files.isEmpty() || files.size() > 2) {
        return fail(QStringLiteral("one image and at most one output file expected"));
    }

    using Builder = QByteArray (*)(const PrintInput &);
    // The map keys are matched exactly and case-sensitively, so "TSPL" or "LZO" fall through to
    // the unknown-value error below.
    const std::map<QString, Builder> builders{{QStringLiteral("tspl"), &tsplPrintJob},
                                              {QStringLiteral("zpl"), &zplPrintJob},
                                              {QStringLiteral("cpcl"), &cpclPrintJob},
                                              {QStringLiteral("esc"), &escPrintJob},
                                              {QStringLiteral("poli"), &poliPrintJob}};
    const std::map<QString, CompressMode> modes{{QStringLiteral("no"), CompressMode::No},
                                                {QStringLiteral("lzo"), CompressMode::Lzo},
                                                {QStringLiteral("lzoSlice"), CompressMode::LzoSlice}};
    const std::map<QString, PrintAlign> aligns{{QStringLiteral("left"), PrintAlign::Left},
                                               {QStringLiteral("center"), PrintAlign::Center},
                                               {QStringLiteral("right"), PrintAlign::Right}};
    const auto builder = builders.find(parser.value(set));
    const auto mode = modes.find(parser.value(compress));
    const auto place = aligns.find(parser.value(align));
    // One message covers all three lookups, so it does not say which of the values was unknown.
    if (builder == builders.end() || mode == modes.end() || place == aligns.end()) {
        return fail(QStringLiteral("unknown command set, compression or alignment"));
    }
    const QString paperKind = parser.value(paper);
    if (paperKind != QLatin1String("label") && paperKind != QLatin1String("continuous")) {
        return fail(QStringLiteral("paper is label or continuous"));
    }

    // Fields that are not assigned below keep whatever defaults PrintInput gives them.
    PrintInput input;
    // The checks short-circuit, so after a bad dpi the other two values are not read; only the
    // number format is checked here, and a value such as copies 0 is passed on unchanged.
    if (!toInt(parser.value(dpi), &input.dpi) || !toInt(parser.value(head), &input.printHeadWidth)
        || !toInt(parser.value(copies), &input.copies)) {
        return fail(QStringLiteral("dpi, head width and copies are whole numbers"));
    }
    input.compressMode = mode->second;
    input.printAlign = place->second;
    input.isLabelOrBlackMark = paperKind == QLatin1String("label");
    // TSPL takes the raster with the dot bit 0; the other command sets with the dot bit 1.
    input.invertedColor = builder->first != QLatin1String("tspl");

    // PNG and the netpbm formats are decoded by Qt itself; for them the image plugin folders
    // need not be searched (that search costs more than decoding a page).
    static const QStringList builtIn{QStringLiteral("png"), QStringLiteral("pgm"),
                                     QStringLiteral("ppm"), QStringLiteral("pbm"),
                                     QStringLiteral("bmp")};
    // The suffix is lower-cased, so "Page.PNG" also skips the plugin search; this must happen
    // before the image is loaded, and files with other suffixes keep the default plugin paths.
    if (builtIn.contains(QFileInfo(files[0]).suffix().toLower())) {
        QCoreApplication::setLibraryPaths({});
    }

    QByteArray job;
    // Any std::exception from loading, converting or building is caught here; the partly built job
    // is dropped and nothing is written.
    try {
        const QImage image = Image::loadImageFromPath(files[0]);
        // The size is taken from the decoded image before the pixel steps, which then rewrite
        // input.data in place, one after another.
        input.width = image.width();
        input.height = image.height();
        input.data = Image::getRawBytesFromImage(image);
        Image::convertToGrayscale(input.data);
        // With --dither error diffusion replaces the fixed threshold; either way the data is black
        // and white before the builder packs it.
        if (parser.isSet(dither)) {
            Image::convertGrayToErrorDiffusion(input.data, input.width, input.height);
        } else {
            Image::convertGrayToBinary(input.data, input.width, input.height, 128);
        }
        job = builder->second(input);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }

    // Both an explicit "-" and a missing second argument mean stdout.
    const QString target = files.size() == 2 ? files[1] : QStringLiteral("-");
    QFile out;
    // For a file the comma expression sets the name first and then opens it, truncating any
    // existing file; for "-" the QFile wraps stdout.
    const bool opened = target == QLatin1String("-")
                            ? out.open(stdout, QIODevice::WriteOnly)
                            : (out.setFileName(target), out.open(QIODevice::WriteOnly));
    // A short write and a failed flush are both reported; the flush makes sure the buffered bytes
    // have left before the exit code says success.
    if (!opened || out.write(job) != job.size() || !out.flush()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    }
    return 0;
}
