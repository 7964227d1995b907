// tessivane-pdf-render: opens one PDF and renders its pages on request, for the application.
// The PDF renderer cannot be stopped once it is inside a document (a page tree that holds itself
// spins for ever, a packed content stream inflates without limit), so the application hands
// every document to this process and ends it when it takes too long or too much memory.
//
//   tessivane-pdf-render [--memory-mb N] [--parent PID] [--open-seconds N] [--page-seconds N]
//                        (FILE | --descriptor N)
//
// With --descriptor it reads the document from the open file N it inherited (the application
// opened the file and judged it an ordinary file: the path is never looked up again), from its
// start.
//
// With --parent it ends with the application that started it, however that ends (a normal quit
// with a document still opening, a crash, a kill): the kernel kills it when its parent goes, and
// a parent gone before it asked for that is seen at start. With --open-seconds and
// --page-seconds it ends itself when reading the document or rendering one page takes longer,
// so that a stuck page does not outlive the bounds even when nobody is left to kill it.
//
// Writes "loading\n" when it starts reading the document, then "pages COUNT\n" once it is open,
// or "fail\n" ("fail password\n" for a document encrypted with a password) and exits 1. Then,
// for each line "render INDEX\n" (or "render INDEX WIDTH HEIGHT\n": no larger than needed to
// fit that box) read from standard input, writes
// "page INDEX WIDTH HEIGHT BYTES_PER_LINE FORMAT DPI\n" followed by HEIGHT rows of
// BYTES_PER_LINE bytes (the page as the application renders it, FORMAT "grey" for 8 bits a dot,
// "rgb32" for QImage's RGB32), or "error INDEX\n". Ends when its input ends. It writes nothing
// else and nothing unasked: the application ends a renderer that does.
#include "feature/document/page_image_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPdfDocument>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool writeLine(const std::string &line)
{
    return writeAll(line.data(), line.size());
}

/// Caps the address space a little above the memory budget, so that a runaway allocation fails
/// here at once instead of waiting for the application's watch. The address sanitizer reserves
/// terabytes of address space up front: under it only the application's watch holds.
void limitMemory(long megabytes)
{
#if !defined(__SANITIZE_ADDRESS__)
    if (megabytes > 0) {
        // The libraries mapped at start take address space that is never resident.
        const rlim_t bytes = rlim_t(megabytes + 1024) << 20;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
#else
    (void)megabytes;
#endif
}

/// Has the kernel kill this process when `parent` ends; false when `parent` already ended (this
/// process was handed to another parent before it asked).
bool dieWithParent(long parent)
{
    if (parent <= 0) {
        return true;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == pid_t(parent);
}

/// Ends this process (SIGALRM's default) when the step about to begin passes `seconds`; 0 ends
/// no step.
void boundStep(unsigned seconds)
{
    ::alarm(seconds);
}

/// Writes page `index` as its header line and its rows as they are in memory: the pixels are
/// handed on uncompressed, since compressing a page costs several times its rendering.
bool writePage(int index, const QImage &page)
{
    const bool grey = page.format() == QImage::Format_Grayscale8;
    const std::string header = "page " + std::to_string(index) + " " + std::to_string(page.width()) + " "
                               + std::to_string(page.height()) + " " + std::to_string(page.bytesPerLine())
                               + (grey ? " grey " : " rgb32 ") + page.text(QStringLiteral("dpi")).toStdString()
                               + "\n";
    return writeLine(header)
           && writeAll(reinterpret_cast<const char *>(page.constBits()), size_t(page.sizeInBytes()));
}

} // namespace

int main(int argc, char **argv)
{
    // The arguments as given (the file name is never taken for an option of Qt's).
    int next = 1;
    long memoryMb = 0;
    long parent = 0;
    long openSeconds = 0;
    long pageSeconds = 0;
    long descriptor = -1;
    const auto option = [&](const char *name, long &value) {
        if (argc - next >= 2 && std::string(argv[next]) == name) {
            value = std::max(0L, std::strtol(argv[next + 1], nullptr, 10));
            next += 2;
            return true;
        }
        return false;
    };
    while (option("--memory-mb", memoryMb) || option("--parent", parent) || option("--open-seconds", openSeconds)
           || option("--page-seconds", pageSeconds) || option("--descriptor", descriptor)) {
    }
    if (argc - next != (descriptor >= 0 ? 0 : 1)) {
        std::fputs("usage: tessivane-pdf-render [--memory-mb N] [--parent PID] [--open-seconds N] "
                   "[--page-seconds N] (FILE | --descriptor N)\n",
                   stderr);
        return 2;
    }
    if (!dieWithParent(parent)) {
        return 1;
    }
    limitMemory(memoryMb);
    QCoreApplication app(argc, argv);

    // The application times the reading of the structure from here.
    if (!writeLine("loading\n")) {
        return 1;
    }
    // The document reads from this file for as long as it lives.
    QFile inherited;
    QPdfDocument document;
    boundStep(unsigned(openSeconds));
    QPdfDocument::Error error = QPdfDocument::Error::FileNotFound;
    if (descriptor < 0) {
        error = document.load(QFile::decodeName(argv[next]));
    } else if (::lseek(int(descriptor), 0, SEEK_SET) == 0
               && inherited.open(int(descriptor), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // Read as a file opened by its path is: the whole document is at hand.
        document.load(&inherited);
        error = document.error();
    }
    if (error != QPdfDocument::Error::None || document.status() != QPdfDocument::Status::Ready) {
        // No password is asked for: an encrypted document is only told apart.
        writeLine(error == QPdfDocument::Error::IncorrectPassword ? "fail password\n" : "fail\n");
        return 1;
    }
    const int count = document.pageCount();
    boundStep(0);
    if (!writeLine("pages " + std::to_string(count) + "\n")) {
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("render ", 0) != 0) {
            continue;
        }
        // "render INDEX" at the page's own resolution, "render INDEX WIDTH HEIGHT" to fit a box.
        int index = -1;
        int fitWidth = 0;
        int fitHeight = 0;
        if (std::sscanf(line.c_str() + 7, "%d %d %d", &index, &fitWidth, &fitHeight) < 1) {
            continue;
        }
        QImage page;
        if (index >= 0 && index < count) {
            boundStep(unsigned(pageSeconds));
            try {
                page = tessivane::document::PageImageUtil::renderPageImage(document, index, QSize(fitWidth, fitHeight));
            } catch (const std::exception &) {
                page = QImage();
            }
            boundStep(0);
        }
        if (!(page.isNull() ? writeLine("error " + std::to_string(index) + "\n") : writePage(index, page))) {
            return 1;
        }
    }
    return 0;
}
