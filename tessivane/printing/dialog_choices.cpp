#include "printing/dialog_choices.h"

#include "printing/cups_queue.h"
#include "util/one_shot_gate.h"
#include "widget/overlay_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <climits>

namespace tessivane::PrintingUtil {

namespace {

/// Hides the widget it watches each time its dialog shows it again.
class KeptHidden final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent) {
            QMetaObject::invokeMethod(static_cast<QWidget *>(watched), &QWidget::hide, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

/// The CUPS options Qt's dialog keeps for its own print engine, as name, value, name, value...
/// (the dialog writes its choice of odd or even pages there).
QStringList cupsOptionsOf(QPrinter &printer)
{
    // Qt's key for them (QPrintEngine::PPK_CupsOptions in its private CUPS support).
    constexpr auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    QPrintEngine *engine = printer.printEngine();
    return engine != nullptr ? engine->property(cupsOptionsKey).toStringList() : QStringList();
}

} // namespace

QList<qsizetype> chosenPages(const DialogChoices &choices, qsizetype pageCount)
{
    QList<qsizetype> pages;
    for (qsizetype page = 0; page < pageCount; ++page) {
        const qsizetype number = page + 1;
        if (!choices.range.isEmpty() && (number > INT_MAX || !choices.range.contains(int(number)))) {
            continue;
        }
        if ((choices.pageSet == DialogChoices::PageSet::Odd && number % 2 == 0)
            || (choices.pageSet == DialogChoices::PageSet::Even && number % 2 == 1)) {
            continue;
        }
        pages.append(page);
    }
    if (choices.reverse) {
        std::reverse(pages.begin(), pages.end());
    }
    return pages;
}

QList<qsizetype> pagesWithCopies(const DialogChoices &choices, qsizetype pageCount)
{
    const QList<qsizetype> once = chosenPages(choices, pageCount);
    const int copies = std::max(1, choices.copies);
    QList<qsizetype> pages;
    pages.reserve(once.size() * copies);
    if (choices.collate) {
        for (int copy = 0; copy < copies; ++copy) {
            pages.append(once);
        }
    } else {
        for (const qsizetype page : once) {
            pages.insert(pages.size(), copies, page);
        }
    }
    return pages;
}

QStringList queueOptions(const DialogChoices &choices)
{
    QStringList options{QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-o")};
    switch (choices.sides) {
    case DialogChoices::Sides::OneSided:
        options << QStringLiteral("sides=one-sided");
        break;
    case DialogChoices::Sides::LongEdge:
        options << QStringLiteral("sides=two-sided-long-edge");
        break;
    case DialogChoices::Sides::ShortEdge:
        options << QStringLiteral("sides=two-sided-short-edge");
        break;
    }
    if (choices.colourChosen) {
        options << QStringLiteral("-o")
                << (choices.grey ? QStringLiteral("print-color-mode=monochrome")
                                 : QStringLiteral("print-color-mode=color"));
    }
    return options;
}

DialogChoices choicesOf(QPrinter &printer, const QPrintDialog &dialog)
{
    DialogChoices choices;
    choices.copies = std::max(1, printer.copyCount());
    choices.collate = printer.collateCopies();
    if (printer.printRange() == QPrinter::PageRange) {
        choices.range = printer.pageRanges();
    }
    choices.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        choices.sides = DialogChoices::Sides::OneSided;
        break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        choices.sides = DialogChoices::Sides::LongEdge;
        break;
    case QPrinter::DuplexShortSide:
        choices.sides = DialogChoices::Sides::ShortEdge;
        break;
    }
    // The colour is a choice only where the dialog shows its buttons: for a file. For a queue Qt
    // hides them (the queue's own settings, in the printer's properties, hold its colour) and
    // leaves them checked as the queue's default colour mode as far as it learnt it from the
    // print service, which a busy service may not have told it in time: that is no choice of the
    // user's, and the queue keeps its own setting. The printer itself is handed the queue's
    // colour whatever was ticked, so the buttons say what was chosen.
    const auto *box = dialog.findChild<QWidget *>(QStringLiteral("colorMode"));
    const auto *grey = dialog.findChild<QRadioButton *>(QStringLiteral("grayscale"));
    const auto *colour = dialog.findChild<QRadioButton *>(QStringLiteral("color"));
    if (box != nullptr && grey != nullptr && colour != nullptr) {
        choices.colourChosen = !box->isHidden() && grey->isEnabled() && colour->isEnabled();
        choices.grey = choices.colourChosen && grey->isChecked();
    } else {
        choices.grey = printer.colorMode() == QPrinter::GrayScale;
    }
    const QStringList cups = cupsOptionsOf(printer);
    for (qsizetype i = 0; i + 1 < cups.size(); i += 2) {
        if (cups.at(i) != QStringLiteral("page-set")) {
            continue;
        }
        const QString set = cups.at(i + 1);
        choices.pageSet = set == QStringLiteral("odd")    ? DialogChoices::PageSet::Odd
                          : set == QStringLiteral("even") ? DialogChoices::PageSet::Even
                                                          : DialogChoices::PageSet::All;
        // The dialog counts odd and even from the first page of the range, as if only the range
        // were sent: a range from an even page has them swapped. They are page numbers here.
        if (!choices.range.isEmpty() && choices.range.firstPage() % 2 == 0
            && choices.pageSet != DialogChoices::PageSet::All) {
            choices.pageSet = choices.pageSet == DialogChoices::PageSet::Odd ? DialogChoices::PageSet::Even
                                                                             : DialogChoices::PageSet::Odd;
        }
    }
    return choices;
}

QCoro::Task<std::optional<DialogAnswer>> askPrintDialog(DialogJob job)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (job.widthMm > 0 && job.heightMm > 0) {
        printer->setPageSize(QPageSize(QSizeF(job.widthMm, job.heightMm), QPageSize::Millimeter));
    }
    printer->setDocName(jobTitle(job.title));
    // Over the window (modal to it), and not deleted on close: the answer is taken in a later
    // turn of the event loop, and a dialog deleted meanwhile would take the answer with it,
    // leaving the print waiting for good behind its overlay.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), OverlayDialog::hostWindow());
    dialog->setMinMax(1, int(std::clamp<qsizetype>(job.pageCount, 1, INT_MAX)));
    // Nothing is selected and no page is current here.
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // The printer's properties hold a paper size and margins for the page (the page is the
    // label's, or the document's chosen paper) and the printer's own settings, which are its
    // queue's: they are not offered.
    if (auto *properties = dialog->findChild<QPushButton *>(QStringLiteral("properties"))) {
        properties->hide();
        properties->installEventFilter(new KeptHidden(properties));
    }
    auto gate = std::make_shared<OneShotGate>();
    auto answer = std::make_shared<int>(QDialog::Rejected);
    QObject::connect(
        dialog.data(), &QDialog::finished, qApp,
        [gate, answer](int result) {
            *answer = result;
            gate->open();
        },
        Qt::QueuedConnection);
    // A dialog that goes with its window is a cancel.
    QObject::connect(dialog.data(), &QObject::destroyed, qApp, [gate] { gate->open(); }, Qt::QueuedConnection);
    dialog->open();
    co_await gate->wait();
    if (*answer != QDialog::Accepted || dialog.isNull()) {
        delete dialog.data();
        co_return std::nullopt;
    }
    DialogAnswer chosen{.choices = choicesOf(*printer, *dialog)};
    delete dialog.data();
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        chosen.file = printer->outputFileName();
    } else {
        chosen.printer = printer->printerName();
    }
    co_return chosen;
}

} // namespace tessivane::PrintingUtil
