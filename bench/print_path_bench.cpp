// Throughput of each stage of the print path, in megapixels per second, on a photo-like grey
// page (1200 x 800) and on a 50 x 30 mm label at 203 dpi (400 x 240); then whole processes on
// one 8-bit grey PGM: print-job (error diffusion, packing, LZO, the job) against netpbm's
// pgmtopbm -fs and ImageMagick's Floyd-Steinberg remap, with the mean darkness of input and
// output beside the times.

#include <lzo_processor/lzo_processor.h>
#include <zuno_image_processor/zuno_image_processor.h>
#include <zuno_protocol_handler/model/print_input.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_job.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_job.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_job.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_job.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_job.h>
#include <zuno_protocol_handler/util/image_helper.h>

#ifdef HAVE_JOB_DECODER
#include "print_job_decoder.h"
#endif

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zuno::protocol;
namespace Image = zuno::image::ZUNOImageProcessor;

namespace {

// Smooth shading with texture and noise, like a grey photograph.
QImage photoImage()
{
    QImage image(1200, 800, QImage::Format_Grayscale8);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // The three terms span 128 ± (60 + 40 + 20), so values stay within 8..248 and the
            // clamp never bites; bounded(-20, 21) excludes 21, giving noise of -20..20, and seed 7
            // makes every run see the same pixels.
            const double v = 128 + 60 * std::sin(x / 90.0) * std::cos(y / 70.0)
                             + 40 * std::sin((x + 2 * y) / 23.0) + random.bounded(-20, 21);
            line[x] = uchar(std::clamp(int(v), 0, 255));
        }
    }
    return image;
}

// A 50 x 30 mm label at 203 dpi: frame, a filled logo, ruled lines and a bar code.
QImage labelImage()
{
    // 50 mm / 25.4 × 203 dpi ≈ 399.6 and 30 mm gives ≈ 239.8, rounded to 400 × 240; a
    // premultiplied ARGB format is used so QPainter can draw on it directly.
    QImage image(400, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRoundedRect(QRectF(4, 4, 392, 232), 12, 12);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(60, 60), 35, 35);
    for (int y = 30; y < 110; y += 12) {
        // Rows start at y = 30, 42, …, 102, so y % 5 runs 0, 2, 4, 1, 3, 0, 2 and the bar widths
        // are 250, 210, 170, 230, 190, 250, 210.
        painter.fillRect(QRect(120, y, 250 - (y % 5) * 20, 6), Qt::black);
    }
    int x = 40;
    QRandomGenerator random(3);
    // Each bar is 2..8 px wide and each gap 2..6 px; a bar starting just below 360 ends by 367,
    // still inside the frame that ends at 396.
    while (x < 360) {
        const int bar = 1 + int(random.bounded(4));
        painter.fillRect(QRect(x, 130, 2 * bar, 80), Qt::black);
        x += 2 * bar + 2 * (1 + int(random.bounded(3)));
    }
    return image;
}

// Holds both stage inputs, so each benchmark starts from ready-made bytes instead of rebuilding
// images inside its timing.
struct Page
{
    QByteArray grey;   // RGBA after grey conversion
    QByteArray binary; // RGBA after error diffusion
    int width = 0;
    int height = 0;
};

// 0: the photo-like page, 1: the label.
const Page &page(int which)
{
    // Built once, on the first call, as a function-local static; the photo is pushed first and the
    // label second, which is what makes index 0 and index 1 mean what the benchmarks' Arg values
    // assume.
    static const std::vector<Page> pages = [] {
        std::vector<Page> built;
        for (const QImage &image : {photoImage(), labelImage()}) {
            Page p;
            p.width = image.width();
            p.height = image.height();
            p.grey = Image::getRawBytesFromImage(image);
            Image::convertToGrayscale(p.grey);
            // The copy is taken before diffusion, so grey keeps the grey stage and binary gets the
            // diffused result.
            p.binary = p.grey;
            Image::convertGrayToErrorDiffusion(p.binary, p.width, p.height);
            built.push_back(p);
        }
        return built;
    }();
    // There is no range check; which must be 0 or 1.
    return pages[size_t(which)];
}

void setRate(benchmark::State &state, const Page &p)
{
    // kIsRate divides the total by elapsed seconds; for the photo each iteration counts 1200 × 800
    // = 960,000 pixels, so 0.96 Mpx per iteration.
    state.counters["Mpx/s"] = benchmark::Counter(double(p.width) * p.height * double(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(p.width) + "x" + std::to_string(p.height));
}

void rawBytes(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    // Page keeps only bytes, so the QImage is rebuilt here, outside the timed loop; the page is
    // still fetched for its size and label.
    const QImage image = state.range(0) == 0 ? photoImage() : labelImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Image::getRawBytesFromImage(image));
    }
    setRate(state, p);
}

void grayscale(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    QByteArray rgba = p.grey;
    // Gives this benchmark its own buffer, so the in-place conversion cannot write into the shared
    // cached page; every pass after the first works on its own earlier output.
    rgba.detach();
    for (auto _ : state) {
        Image::convertToGrayscale(rgba);
        benchmark::ClobberMemory();
    }
    setRate(state, p);
}

void threshold(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    QByteArray rgba = p.grey;
    rgba.detach();
    for (auto _ : state) {
        Image::convertGrayToBinary(rgba, p.width, p.height, 128);
        benchmark::ClobberMemory();
    }
    setRate(state, p);
}

void errorDiffusion(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    QByteArray rgba(p.grey.size(), Qt::Uninitialized);
    for (auto _ : state) {
        // Diffusion overwrites its input, so the grey bytes are restored each pass; the copy is
        // kept out of the timing, and without it later passes would diffuse already binary data.
        state.PauseTiming();
        std::memcpy(rgba.data(), p.grey.constData(), size_t(rgba.size()));
        state.ResumeTiming();
        Image::convertGrayToErrorDiffusion(rgba, p.width, p.height);
        benchmark::ClobberMemory();
    }
    setRate(state, p);
}

void pack(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageHelper::convertPrinterBinary(p.binary, p.height, true, p.width));
    }
    setRate(state, p);
}

void lzo(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    // Packed once outside the loop, so only the compression is timed.
    const QByteArray raster = ImageHelper::convertPrinterBinary(p.binary, p.height, true, p.width);
    qsizetype compressed = 0;
    for (auto _ : state) {
        compressed = zuno::lzo::LzoProcessor::compress(raster).size();
        benchmark::DoNotOptimize(compressed);
    }
    setRate(state, p);
    // Compressed size over packed size from the last pass, since every pass compresses the same
    // raster; 0.25 would mean a quarter of the packed bytes.
    state.counters["ratio"] = double(compressed) / double(raster.size());
}

// The whole job from black-and-white RGBA: packing, compression and the command bytes.
template<QByteArray (*Build)(const PrintInput &), CompressMode Mode>
void encode(benchmark::State &state)
{
    const Page &p = page(int(state.range(0)));
    PrintInput input;
    input.data = p.binary;
    input.width = p.width;
    input.height = p.height;
    input.compressMode = Mode;
    // Head width 1200 and 203 dpi are the same settings that pipeline uses and that the process
    // runs pass as --head-width.
    input.printHeadWidth = 1200;
    input.dpi = 203;
    qsizetype size = 0;
    for (auto _ : state) {
        size = Build(input).size();
        benchmark::DoNotOptimize(size);
    }
    setRate(state, p);
    // Job size from the last pass; every pass builds the same input.
    state.counters["job_bytes"] = double(size);
}

// --- whole processes -------------------------------------------------------------------
std::string greyPgm();

// print-job's work without starting a process: decode the PGM, raw bytes, grey, error
// diffusion, then the job (packing, compression, command bytes).
template<QByteArray (*Build)(const PrintInput &), CompressMode Mode>
void pipeline(benchmark::State &state)
{
    // The PGM is produced on the first greyPgm call, here before the loop, so generating it is
    // never timed.
    const QString path = QString::fromStdString(greyPgm());
    int pixels = 0;
    for (auto _ : state) {
        // Loading sits inside the loop, so decoding the file is part of each measured pass.
        const QImage image = Image::loadImageFromPath(path);
        PrintInput input;
        input.width = image.width();
        input.height = image.height();
        input.data = Image::getRawBytesFromImage(image);
        Image::convertToGrayscale(input.data);
        Image::convertGrayToErrorDiffusion(input.data, input.width, input.height);
        input.compressMode = Mode;
        input.printHeadWidth = 1200;
        input.dpi = 203;
        benchmark::DoNotOptimize(Build(input));
        // Set on every pass; if the loop never runs it stays 0 and the rate is 0.
        pixels = input.width * input.height;
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
}

QString workDir()
{
    // Computed once; the result of mkpath is not checked.
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/tessivane-bench");
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

// CPU seconds (user + system) used so far by finished child processes. Under a loaded machine
// the wall time of a process mostly measures waiting; its own CPU time does not.
double childCpuSeconds()
{
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, which is why run()
    // waits on each child.
    getrusage(RUSAGE_CHILDREN, &usage);
    // Seconds and microseconds are summed separately; 1 s 700000 µs plus 0 s 500000 µs gives 1 +
    // 1.2 = 2.2 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reports the children's CPU time per run beside the wall time.
class ChildCpu
{
public:
    // The start reading is taken at construction, so callers create this after greyPgm(); that
    // keeps a first-time convert run out of the total.
    explicit ChildCpu(benchmark::State &state)
        : m_state(state)
        , m_start(childCpuSeconds())
    {}
    ~ChildCpu()
    {
        // A benchmark skipped before its first pass has zero iterations, and this check avoids
        // dividing by zero.
        if (m_state.iterations() > 0) {
            m_state.counters["child_cpu_ms"] = (childCpuSeconds() - m_start) * 1000.0
                                               / double(m_state.iterations());
        }
    }

private:
    benchmark::State &m_state;
    double m_start;
};

// Returns the child's exit status, or -1 when spawning fails or the child did not exit normally,
// for example when it was killed by a signal.
int run(const std::vector<std::string> &args, const std::string &stdoutPath = "/dev/null")
{
    std::vector<char *> argv;
    for (const std::string &a : args) {
        // posix_spawn takes char *const[]; the strings in args outlive the call.
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to stdoutPath, truncated on every run, so the file holds only the last
    // run's output; stderr is discarded.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a full path.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // Reaping the child here is what makes its CPU time appear in RUSAGE_CHILDREN.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string greyPgm()
{
    static const std::string path = [] {
        const std::string p = (workDir() + QStringLiteral("/gray8.pgm")).toStdString();
        // ImageMagick writes a seeded 1200 × 800 plasma, blurred and turned to 8-bit grey; the
        // format comes from the .pgm extension, and the exit status is not checked.
        run({"/usr/bin/convert", "-seed", "7", "-size", "1200x800", "plasma:fractal", "-blur",
             "0x1", "-colorspace", "Gray", "-depth", "8", p});
        return p;
    }();
    return path;
}

// Mean darkness of the grey input: 1 - mean grey / 255.
double inputDarkness(const std::string &path)
{
    const QImage image(QString::fromStdString(path));
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Each pixel adds its darkness on a 0..255 scale; an image that is all 128 yields 127
            // / 255 ≈ 0.498.
            sum += 255 - line[x];
        }
    }
    return sum / 255.0 / (double(grey.width()) * grey.height());
}

// Share of black pixels of a PBM (1 is black).
double pbmDarkness(const std::string &path)
{
    const QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        // -1 falls outside the 0..1 share range, so an unreadable output file stands out in the
        // report.
        return -1;
    }
    qint64 black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as black when its grey value is below 128.
            black += qGray(image.pixel(x, y)) < 128;
        }
    }
    return double(black) / (double(image.width()) * image.height());
}

void reportDarkness(benchmark::State &state, double out)
{
    // The input darkness is recomputed from the same PGM on each call.
    state.counters["dark_in"] = inputDarkness(greyPgm());
    state.counters["dark_out"] = out;
}

void processPgmtopbm(benchmark::State &state)
{
    const std::string in = greyPgm();
    const std::string out = (workDir() + QStringLiteral("/pgmtopbm.pbm")).toStdString();
    ChildCpu cpu(state);
    for (auto _ : state) {
        // pgmtopbm writes its PBM to stdout, which run() redirects into out.
        if (run({"/usr/bin/pgmtopbm", "-fs", in}, out) != 0) {
            state.SkipWithError("pgmtopbm failed");
            // The loop must be left after SkipWithError; returning also skips the darkness report.
            return;
        }
    }
    reportDarkness(state, pbmDarkness(out));
}

void processImageMagick(benchmark::State &state)
{
    const std::string in = greyPgm();
    const std::string out = (workDir() + QStringLiteral("/magick.pbm")).toStdString();
    ChildCpu cpu(state);
    for (auto _ : state) {
        // Remapping onto the gray50 pattern restricts the output to that pattern's black and
        // white, with Floyd-Steinberg dithering between them.
        if (run({"/usr/bin/convert", in, "-dither", "FloydSteinberg", "-remap", "pattern:gray50",
                 out})
            != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    reportDarkness(state, pbmDarkness(out));
}

#ifdef HAVE_JOB_DECODER
// The fixed cost of starting print-job (loading Qt), measured on a one-pixel image.
void processPrintJobStartup(benchmark::State &state)
{
    const std::string in = (workDir() + QStringLiteral("/one.pgm")).toStdString();
    QFile file(QString::fromStdString(in));
    file.open(QIODevice::WriteOnly);
    // A binary PGM header for a 1 × 1 image with maxval 255 takes 11 bytes, and the single grey
    // sample makes 12.
    file.write(QByteArray("P5\n1 1\n255\n\x80", 12));
    file.close();
    ChildCpu cpu(state);
    for (auto _ : state) {
        // The job goes to /dev/null as the second positional argument; only the process cost
        // matters here.
        if (run({PRINT_JOB_PATH, in, "/dev/null"}) != 0) {
            state.SkipWithError("print-job failed");
            return;
        }
    }
}

void processPrintJob(benchmark::State &state, const char *set, const char *mode)
{
    const std::string in = greyPgm();
    const std::string out = (workDir() + QStringLiteral("/job.bin")).toStdString();
    ChildCpu cpu(state);
    for (auto _ : state) {
        if (run({PRINT_JOB_PATH, "--set", set, "--compress", mode, "--head-width", "1200",
                 "--dither", in, out})
            != 0) {
            state.SkipWithError("print-job failed");
            return;
        }
    }
    QFile file(QString::fromStdString(out));
    file.open(QIODevice::ReadOnly);
    const QByteArray job = file.readAll();
    // Any set other than esc or zpl is decoded as TSPL.
    const auto language = std::string(set) == "esc" ? testing::JobLanguage::Esc
                          : std::string(set) == "zpl" ? testing::JobLanguage::Zpl
                                                      : testing::JobLanguage::Tspl;
    const testing::DecodedJob decoded = testing::decodeJob(language, job);
    qint64 dots = 0;
    for (int y = 0; y < decoded.height; ++y) {
        // Dots are counted across the 1200-dot head width passed on the command line, over every
        // decoded row.
        for (int x = 0; x < 1200; ++x) {
            dots += decoded.isDot(x, y);
        }
    }
    // The share of dots over 1200 × height can be compared with the pbmDarkness shares of the
    // other processes.
    reportDarkness(state, double(dots) / (1200.0 * decoded.height));
    state.counters["job_bytes"] = double(job.size());
}
#endif

} // namespace

// Arg 0 is the photo-like page and Arg 1 is the label.
BENCHMARK(rawBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(grayscale)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(threshold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(errorDiffusion)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(pack)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(lzo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Name replaces the default name built from the template arguments.
BENCHMARK(encode<&tsplPrintJob, CompressMode::No>)->Name("encode/tspl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(encode<&zplPrintJob, CompressMode::No>)->Name("encode/zpl/no")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(encode<&zplPrintJob, CompressMode::Lzo>)->Name("encode/zpl/lzo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(encode<&cpclPrintJob, CompressMode::Lzo>)->Name("encode/cpcl/lzo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(encode<&escPrintJob, CompressMode::No>)->Name("encode/esc/no")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(encode<&escPrintJob, CompressMode::LzoSlice>)->Name("encode/esc/lzoSlice")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(encode<&poliPrintJob, CompressMode::LzoSlice>)->Name("encode/poli/lzoSlice")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Takes no Arg, since it always works on the generated PGM.
BENCHMARK(pipeline<&escPrintJob, CompressMode::LzoSlice>)->Name("pipeline/esc/lzoSlice")->Unit(benchmark::kMillisecond);
BENCHMARK(pipeline<&zplPrintJob, CompressMode::Lzo>)->Name("pipeline/zpl/lzo")->Unit(benchmark::kMillisecond);
// Real time is used because this process mostly waits on the child; the child's own CPU time is
// reported in child_cpu_ms.
BENCHMARK(processPgmtopbm)->Name("process/pgmtopbm-fs")->UseRealTime()->Unit(benchmark::kMillisecond);
// Held to a fixed 5 iterations.
BENCHMARK(processImageMagick)->Name("process/convert-FloydSteinberg")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef HAVE_JOB_DECODER
BENCHMARK(processPrintJobStartup)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(processPrintJob, esc_lzoSlice, "esc", "lzoSlice")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(processPrintJob, zpl_lzo, "zpl", "lzo")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(processPrintJob, tspl, "tspl", "no")->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// Supplies main(), which runs every registered benchmark.
BENCHMARK_MAIN();
