#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QPageRanges>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class QPrintDialog;
class QPrinter;

/// The system print dialog (Qt's, over the print service's queues and "print to file"): opened
/// for a job whose number of pages is known before any page is drawn, it gives where the print
/// goes and what was chosen there, read from the dialog's printer and, where the printer does
/// not keep a choice, from the dialog's own widgets.
namespace tessivane::PrintingUtil {

/// What the user chose in the system print dialog beside the printer or the file.
struct DialogChoices
{
    enum class PageSet { All, Odd, Even };
    enum class Sides { OneSided, LongEdge, ShortEdge };

    int copies = 1;
    bool collate = true;
    /// The page numbers asked for, counted from 1; empty: every page.
    QPageRanges range;
    /// Only the odd or the even page numbers (of the range).
    PageSet pageSet = PageSet::All;
    /// The last page first.
    bool reverse = false;
    bool grey = false;
    /// Whether the dialog offered a choice of colour (it does for a file, not for a queue, whose
    /// own settings keep the colour): only then is `grey` a choice, and the queue told it.
    bool colourChosen = false;
    Sides sides = Sides::OneSided;
};

/// The pages of a job of `pageCount` pages that `choices` print, as indices in the order they
/// go out, each once: those of the range (all without one), only the odd or even page numbers
/// when asked, the last first when asked. Numbers beyond the job are left out.
TESSIVANE_EXPORT QList<qsizetype> chosenPages(const DialogChoices &choices, qsizetype pageCount);
/// The chosen pages with their copies laid out, as the job's PDF carries them (whether a queue
/// makes copies, collated or not, depends on its driver): whole sets one after another when
/// collated, else every page as many times over.
TESSIVANE_EXPORT QList<qsizetype> pagesWithCopies(const DialogChoices &choices, qsizetype pageCount);
/// The arguments that ask a CUPS queue, through `lp`, for the choices it carries out itself: the
/// sides of the sheet and the colour. One copy: the PDF holds the copies.
TESSIVANE_EXPORT QStringList queueOptions(const DialogChoices &choices);

/// What the dialog is opened for: a job of `pageCount` pages of that size, under `title`.
struct DialogJob
{
    qsizetype pageCount = 0;
    double widthMm = 0;
    double heightMm = 0;
    QString title;
};

/// Where the accepted dialog sends the print, and what it prints.
struct DialogAnswer
{
    /// The queue chosen; empty when the print goes to a file.
    QString printer;
    /// The file chosen ("print to file").
    QString file;
    DialogChoices choices;

    bool toFile() const { return printer.isEmpty(); }
};

/// Opens the system print dialog over the window (modal to it) for `job`, with its page range
/// from 1 to the job's pages; none when it is cancelled or goes with its window.
TESSIVANE_EXPORT QCoro::Task<std::optional<DialogAnswer>> askPrintDialog(DialogJob job);

/// What the accepted `dialog` chose for `printer`.
TESSIVANE_EXPORT DialogChoices choicesOf(QPrinter &printer, const QPrintDialog &dialog);

} // namespace tessivane::PrintingUtil
