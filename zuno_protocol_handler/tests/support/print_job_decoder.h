#pragma once

#include <zuno_protocol_handler/model/print_input.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

#include <stdexcept>

namespace zuno::protocol::testing {

/// The command sets a printer of the tests understands.
enum class JobLanguage { Tspl, Zpl, Cpcl, Esc, Poli };

/// What a printer makes of a job: the raster it would burn, where, and how often.
struct DecodedJob
{
    /// Rows of bytesPerRow bytes; a set bit is a dot (TSPL's dot bit 0 is turned around here).
    QByteArray dots;
    int bytesPerRow = 0;
    int height = 0;
    /// Dots from the left of the head (TSPL, ZPL, CPCL); -1 where the job gives an alignment.
    int xOffset = -1;
    /// ESC a n of ESC/POS and POLI (0 left, 1 centre, 2 right); -1 for the others.
    int align = -1;
    int copies = 0;
    /// TSPL SIZE in millimetres; ZPL ^PW; 0 where the job says nothing.
    int labelWidthMm = 0;
    int labelHeightMm = 0;
    int printWidth = 0;
    /// CPCL FORM, ESC/POS form feed, POLI GS f (rather than ESC ESC 1).
    bool labelPaper = false;
    /// Slices per copy (GS v 0 0 blocks) for ESC/POS and POLI.
    int blocks = 0;
    bool compressed = false;

    bool isDot(int x, int y) const
    {
        return uchar(dots[y * bytesPerRow + x / 8]) & (0x80 >> (x % 8));
    }
    /// The dots as an image of the raster's width (padding included): black dots on white.
    QImage toImage() const;
};

/// A job that a printer would not accept; the message says what and at which byte.
class JobDecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Reads a complete job back, strictly: every command, number and line end must be where the
/// printer expects it, compressed blocks must decompress (liblzo2's bounds-checked decoder) to
/// exactly the announced size, and repeated copies must be identical.
DecodedJob decodeJob(JobLanguage language, const QByteArray &job);
/// The same for jobs sent one after the other (the pages of a print), in order. ESC/POS and POLI
/// repeat a page for each copy, so their jobs are read as `copies` repetitions each.
QList<DecodedJob> decodeJobs(JobLanguage language, const QByteArray &jobs, int copies = 1);

QString toString(JobLanguage language);

/// Qt Test data: one row per command set x compression x centred or turned page, in the columns
/// "language", "mode" and "turned".
void addJobMatrixData();

} // namespace zuno::protocol::testing

Q_DECLARE_METATYPE(zuno::protocol::testing::JobLanguage)
Q_DECLARE_METATYPE(zuno::protocol::CompressMode)
