/*
 * Turns element content into module patterns: one validated row for linear codes and a grid of
 * cells for matrix codes. Code 128 goes through the Code128 helper. Every other symbology is
 * encoded by zint via zintEncode, whose packed bit rows are copied out with moduleSet. GTIN types
 * also get tall guard bars and digit groups from addGtinLayout, and zint recomputes their check
 * digit. PDF417 tries each column count against the room it will be drawn in, and encodeMatrix
 * keeps the last four matrix results per thread so that repeated requests skip encoding.
 */
#include "zuno_editor/public/barcode_symbol.h"

#include "zuno_editor/public/barcode_code128.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <zint.h>

namespace zuno::editor::BarcodeSymbols {

namespace {

// Pairs ZBarcode_Create with ZBarcode_Delete, so each early return in the encoders frees the
// symbol.
struct ZintDeleter
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

bool moduleSet(const zint_symbol &s, int row, int column)
{
    // Reads the row as packed bits, eight columns per byte with the lowest bit first. Example:
    // column 10 is bit 2 of byte 1.
    return ((s.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// Encodes with zint; nothing on an error (warnings still give a usable symbol).
ZintPtr zintEncode(int symbology, int inputMode, const QByteArray &data, int option1 = -1,
                   int option2 = 0, int option3 = 0)
{
    ZintPtr s(ZBarcode_Create());
    if (!s) {
        return nullptr;
    }
    s->symbology = symbology;
    s->input_mode = inputMode;
    s->option_1 = option1;
    s->option_2 = option2;
    s->option_3 = option3;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                   static_cast<int>(data.size()));
    // Return codes below ZINT_ERROR are warnings and keep the symbol. A symbol with no rows or no
    // columns counts as a failure too.
    if (rc >= ZINT_ERROR || s->rows < 1 || s->width < 1) {
        return nullptr;
    }
    return s;
}

bool allDigits(const QString &s)
{
    if (s.isEmpty()) {
        return false;
    }
    for (QChar c : s) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// Empty text passes. The Code 93, GS1-128 and Telepen branches reject empty content separately.
bool allAscii(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

// EAN/UPC check digit of the data digits (without the check digit).
int gtinCheckDigit(const QString &digits)
{
    // Weights run 3, 1, 3, and so on, starting from the rightmost data digit. Example: 1234567
    // gives 7·3+6+5·3+4+3·3+2+1·3 = 60, so the check digit is 0. The outer modulo turns a sum that
    // is already a multiple of ten into 0 rather than 10.
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits.at(i).unicode() - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

// Data digits, or the data digits plus a correct check digit.
bool validGtin(const QString &s, int dataLength)
{
    if (!allDigits(s)) {
        return false;
    }
    // Example with dataLength 7: 1234567 is accepted as data only, and 12345670 passes the check.
    // 12345671 fails, and so does any other length.
    if (s.size() == dataLength) {
        return true;
    }
    return s.size() == dataLength + 1
        && gtinCheckDigit(s.left(dataLength)) == s.at(dataLength).unicode() - '0';
}

// UPC-E (number system + six digits) expanded to the eleven data digits of UPC-A.
QString upcEToUpcA(const QString &ns6)
{
    // The sixth digit decides where the zeros go, and each branch yields eleven digits. Example:
    // 0123450 ends in 0, giving 0 + 12 + 0 + 0000 + 345 = 01200000345.
    const QString ns = ns6.left(1);
    const QString d = ns6.mid(1, 6);
    const QChar last = d.at(5);
    if (last == u'0' || last == u'1' || last == u'2') {
        return ns + d.mid(0, 2) + last + QStringLiteral("0000") + d.mid(2, 3);
    }
    if (last == u'3') {
        return ns + d.mid(0, 3) + QStringLiteral("00000") + d.mid(3, 2);
    }
    if (last == u'4') {
        return ns + d.mid(0, 4) + QStringLiteral("00000") + d.at(4);
    }
    return ns + d.mid(0, 5) + QStringLiteral("0000") + last;
}

bool validUpcE(const QString &s)
{
    if (!allDigits(s) || s.size() < 6 || s.size() > 8) {
        return false;
    }
    // Six digits carry no number system and no check digit, and are accepted as they stand.
    if (s.size() == 6) {
        return true;
    }
    if (s.at(0) != u'0' && s.at(0) != u'1') {
        return false;
    }
    if (s.size() == 7) {
        return true;
    }
    // The eighth digit is checked against the UPC-A expansion of the first seven.
    return gtinCheckDigit(upcEToUpcA(s.left(7))) == s.at(7).unicode() - '0';
}

bool validCode39(const QString &s)
{
    static const QString allowed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    if (s.isEmpty()) {
        return false;
    }
    for (QChar c : s) {
        if (!allowed.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isCodabarStartStop(QChar c)
{
    return c == u'A' || c == u'B' || c == u'C' || c == u'D';
}

// Codabar data with its start and stop characters; content without them gets A and B.
std::optional<QString> codabarWithStartStop(const QString &s)
{
    static const QString data = QStringLiteral("0123456789-$:/.+");
    if (s.isEmpty()) {
        return std::nullopt;
    }
    // Framing needs at least three characters with A to D at both ends; otherwise the whole text
    // is data. Example: 1234 becomes A1234B and A1234B is kept. AB fails, because A is not a data
    // character.
    const bool framed = s.size() >= 3 && isCodabarStartStop(s.front()) && isCodabarStartStop(s.back());
    const QString inner = framed ? s.mid(1, s.size() - 2) : s;
    for (QChar c : inner) {
        if (!data.contains(c)) {
            return std::nullopt;
        }
    }
    return framed ? s : QStringLiteral("A") + s + QStringLiteral("B");
}

void markTall(LinearSymbol &sym, int from, int to)
{
    // The bound on tall.size() keeps a range that runs past a shorter pattern from writing beyond
    // the vector.
    for (int i = from; i < to && i < static_cast<int>(sym.tall.size()); ++i) {
        sym.tall[i] = true;
    }
}

// Guard patterns and digit groups of EAN and UPC, from the module counts of each layout.
void addGtinLayout(LinearSymbol &sym, BarcodeSymbology symbology)
{
    // Ranges are half-open module indices, and the end guards stop at module 95, 67, 95 and 51 for
    // the four layouts. A group with a negative left, or a left past the last module, places a
    // digit outside the bars. leftRoom and rightRoom reserve eight modules for such digits.
    sym.tall.assign(sym.modules.size(), false);
    const QString &t = sym.text;
    switch (symbology) {
    case BarcodeSymbology::Ean13:
        markTall(sym, 0, 3);
        markTall(sym, 45, 50);
        markTall(sym, 92, 95);
        // t is sliced by position, so sym.text must hold every digit, check digit included. For
        // EAN-13, t.mid(7, 6) reads digits eight to thirteen.
        sym.groups = {{-8, -1, t.left(1)}, {4, 45, t.mid(1, 6)}, {51, 92, t.mid(7, 6)}};
        sym.leftRoom = 8;
        break;
    case BarcodeSymbology::Ean8:
        markTall(sym, 0, 3);
        markTall(sym, 31, 36);
        markTall(sym, 64, 67);
        sym.groups = {{4, 31, t.left(4)}, {37, 64, t.mid(4, 4)}};
        break;
    case BarcodeSymbology::UpcA:
        // UPC-A also lengthens the bars of its first and last digits, up to module 10 and from
        // module 85, along with the guards.
        markTall(sym, 0, 10);
        markTall(sym, 45, 50);
        markTall(sym, 85, 95);
        sym.groups = {{-8, -1, t.left(1)},
                      {11, 45, t.mid(1, 5)},
                      {51, 85, t.mid(6, 5)},
                      {96, 103, t.mid(11, 1)}};
        sym.leftRoom = 8;
        sym.rightRoom = 8;
        break;
    case BarcodeSymbology::UpcE:
        markTall(sym, 0, 3);
        markTall(sym, 45, 51);
        sym.groups = {{-8, -1, t.left(1)}, {4, 45, t.mid(1, 6)}, {52, 59, t.mid(7, 1)}};
        sym.leftRoom = 8;
        sym.rightRoom = 8;
        break;
    default:
        break;
    }
}

LinearSymbol fromZintRow(const zint_symbol &s)
{
    LinearSymbol sym;
    sym.modules.reserve(s.width);
    for (int c = 0; c < s.width; ++c) {
        sym.modules.push_back(moduleSet(s, 0, c));
    }
    // Only the first zint row is read. The human-readable text zint produced becomes the default
    // shown text.
    sym.text = QString::fromUtf8(reinterpret_cast<const char *>(s.text));
    return sym;
}

std::optional<LinearSymbol> code128(const QString &content, Code128::CodeSet set)
{
    // Limiting content to ASCII makes toLatin1 lossless below.
    if (!allAscii(content)) {
        return std::nullopt;
    }
    const auto cw = Code128::codewords(content.toLatin1(), set);
    if (!cw) {
        return std::nullopt;
    }
    LinearSymbol sym;
    sym.modules = Code128::modules(*cw);
    sym.text = content;
    return sym;
}

std::optional<LinearSymbol> viaZint(int zintSymbology, int inputMode, const QString &data,
                                    const QString &shownText)
{
    const ZintPtr s = zintEncode(zintSymbology, inputMode, data.toUtf8());
    if (!s) {
        return std::nullopt;
    }
    LinearSymbol sym = fromZintRow(*s);
    // A null shownText keeps zint's text; gtin passes one so that the shown digits are the ones
    // zint produced. An empty but non-null string would replace the text with nothing.
    if (!shownText.isNull()) {
        sym.text = shownText;
    }
    return sym;
}

std::optional<LinearSymbol> gtin(BarcodeSymbology symbology, const QString &content)
{
    int zintSymbology = BARCODE_EANX;
    bool valid = false;
    switch (symbology) {
    case BarcodeSymbology::Ean8:
        valid = validGtin(content, 7);
        break;
    case BarcodeSymbology::Ean13:
        valid = validGtin(content, 12);
        break;
    case BarcodeSymbology::UpcA:
        valid = validGtin(content, 11);
        zintSymbology = BARCODE_UPCA;
        break;
    case BarcodeSymbology::UpcE:
        valid = validUpcE(content);
        zintSymbology = BARCODE_UPCE;
        break;
    default:
        break;
    }
    if (!valid) {
        return std::nullopt;
    }
    // The check digit (verified above) is left to zint: it reads eight digits given to EANX as a
    // zero-padded EAN-13, not as an EAN-8 with its check digit.
    const int dataLength = symbology == BarcodeSymbology::Ean8 ? 7
        : symbology == BarcodeSymbology::Ean13                 ? 12
        : symbology == BarcodeSymbology::UpcA                  ? 11
        : content.size() == 6                                  ? 6
                                                               : 7;
    // dataLength drops a typed check digit. UPC-E keeps six digits when six were typed, and
    // otherwise seven, number system included.
    auto sym = viaZint(zintSymbology, DATA_MODE, content.left(dataLength), QString());
    if (sym) {
        addGtinLayout(*sym, symbology);
    }
    return sym;
}

} // namespace

std::optional<LinearSymbol> encodeLinear(BarcodeSymbology symbology, const QString &content)
{
    switch (symbology) {
    case BarcodeSymbology::Code128:
        return code128(content, Code128::CodeSet::Automatic);
    case BarcodeSymbology::Code128A:
        return code128(content, Code128::CodeSet::A);
    case BarcodeSymbology::Code128B:
        return code128(content, Code128::CodeSet::B);
    case BarcodeSymbology::Code128C:
        return code128(content, Code128::CodeSet::C);
    case BarcodeSymbology::Code39:
        if (!validCode39(content)) {
            return std::nullopt;
        }
        return viaZint(BARCODE_CODE39, DATA_MODE, content, content);
    case BarcodeSymbology::Code93:
        if (content.isEmpty() || !allAscii(content)) {
            return std::nullopt;
        }
        return viaZint(BARCODE_CODE93, DATA_MODE, content, content);
    case BarcodeSymbology::Codabar: {
        const auto framed = codabarWithStartStop(content);
        if (!framed) {
            return std::nullopt;
        }
        // zint receives the framed data, but the shown text stays as typed, without any added A
        // and B.
        return viaZint(BARCODE_CODABAR, DATA_MODE, *framed, content);
    }
    case BarcodeSymbology::Itf:
        // zint would pad an odd count with a leading zero, which changes the data.
        if (!allDigits(content) || content.size() % 2 != 0) {
            return std::nullopt;
        }
        return viaZint(BARCODE_C25INTER, DATA_MODE, content, content);
    case BarcodeSymbology::Ean8:
    case BarcodeSymbology::Ean13:
    case BarcodeSymbology::UpcA:
    case BarcodeSymbology::UpcE:
        return gtin(symbology, content);
    case BarcodeSymbology::Gs1128: {
        if (content.isEmpty() || !allAscii(content)) {
            return std::nullopt;
        }
        int mode = GS1_MODE;
        // Content that starts with a parenthesis is read with parenthesised application
        // identifiers. Other content goes to zint in its default GS1 syntax.
        if (content.startsWith(u'(')) {
            mode |= GS1PARENS_MODE;
        }
        return viaZint(BARCODE_GS1_128, mode, content, content);
    }
    case BarcodeSymbology::Telepen:
        if (content.isEmpty() || !allAscii(content)) {
            return std::nullopt;
        }
        return viaZint(BARCODE_TELEPEN, DATA_MODE, content, content);
    }
    // Reached only for a value outside the listed symbologies.
    return std::nullopt;
}

namespace {

MatrixSymbol fromZintMatrix(const zint_symbol &s, double defaultRowHeight)
{
    MatrixSymbol m;
    m.columns = s.width;
    for (int r = 0; r < s.rows; ++r) {
        std::vector<bool> row;
        row.reserve(s.width);
        for (int c = 0; c < s.width; ++c) {
            row.push_back(moduleSet(s, r, c));
        }
        m.cells.push_back(std::move(row));
        // A zero row height from zint falls back to defaultRowHeight. Both callers then set every
        // height themselves.
        m.rowHeights.push_back(s.row_height[r] > 0 ? s.row_height[r] : defaultRowHeight);
    }
    return m;
}

// PDF417 rows are three modules tall.
constexpr double Pdf417RowHeight = 3.0;
constexpr int Pdf417MaxColumns = 30;

// Module size that a symbol of `columns` × `rowModules` modules gets in the room: the narrower
// of the two directions, in whole pixels when the room is measured in device pixels.
double moduleInRoom(const QSizeF &room, bool wholePixels, int columns, double rowModules)
{
    // Example: a room of 310 by 90 pixels, 100 columns and 30 row modules gives 3.1 across and 3
    // along. With wholePixels both floor to 3, so the module is 3.
    const double across = room.width() / columns;
    const double along = room.height() / rowModules;
    return wholePixels ? std::min(std::floor(across), std::floor(along)) : std::min(across, along);
}

// Chooses the column count that gives the largest modules in the room.
std::optional<MatrixSymbol> pdf417(const QByteArray &data, const QSizeF &room, bool wholePixels)
{
    ZintPtr best;
    double bestModule = -1;
    double bestSmooth = -1;
    // Column counts that zint rejects are skipped. The first success is always kept. A later one
    // replaces it on a larger module, or on an equal whole-pixel module with a larger unrounded
    // one.
    for (int columns = 1; columns <= Pdf417MaxColumns; ++columns) {
        ZintPtr s = zintEncode(BARCODE_PDF417, UNICODE_MODE, data, -1, columns);
        if (!s) {
            continue;
        }
        const double rowModules = s->rows * Pdf417RowHeight;
        const double module = moduleInRoom(room, wholePixels, s->width, rowModules);
        const double smooth = moduleInRoom(room, false, s->width, rowModules);
        if (!best || module > bestModule || (module == bestModule && smooth > bestSmooth)) {
            best = std::move(s);
            bestModule = module;
            bestSmooth = smooth;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    MatrixSymbol m = fromZintMatrix(*best, Pdf417RowHeight);
    for (double &h : m.rowHeights) {
        h = Pdf417RowHeight;
    }
    // stretch tells buildQRCode to fit columns and rows separately instead of using square
    // modules.
    m.stretch = true;
    return m;
}

std::optional<MatrixSymbol> encodeMatrixNow(MatrixGenerator generator, const QString &content,
                                            const QSizeF &room, bool wholePixels)
{
    if (content.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray data = content.toUtf8();
    ZintPtr s;
    switch (generator.symbology) {
    case MatrixSymbology::QrCode:
        // option_1 selects the QR error correction level, which zint numbers from 1.
        s = zintEncode(BARCODE_QRCODE, UNICODE_MODE, data, static_cast<int>(generator.level) + 1);
        break;
    case MatrixSymbology::Pdf417:
        if (!(room.width() > 0 && room.height() > 0)) {
            // Without a usable room, a nominal room of 7.5 by 1 is used. Maximising the smaller of
            // 7.5/width and 1/height favours symbols about 7.5 times as wide as they are tall in
            // modules.
            return pdf417(data, QSizeF(7.5, 1), false);
        }
        return pdf417(data, room, wholePixels);
    case MatrixSymbology::DataMatrix:
        // DM_SQUARE limits Data Matrix to square symbols.
        s = zintEncode(BARCODE_DATAMATRIX, UNICODE_MODE, data, -1, 0, DM_SQUARE);
        break;
    case MatrixSymbology::Aztec:
        s = zintEncode(BARCODE_AZTEC, UNICODE_MODE, data);
        break;
    }
    if (!s) {
        return std::nullopt;
    }
    MatrixSymbol m = fromZintMatrix(*s, 1.0);
    // Non-PDF417 symbols use one-module rows, so rows and columns share one module size.
    for (double &h : m.rowHeights) {
        h = 1.0;
    }
    return m;
}

// The symbols encoded last on this thread, newest first, with everything they were made from:
// a batch of labels draws the same code on every label when only other elements change.
struct EncodedMatrix
{
    MatrixGenerator generator;
    QString content;
    QSizeF room;
    bool wholePixels = false;
    std::optional<MatrixSymbol> symbol;
};
constexpr std::size_t keptMatrices = 4;

} // namespace

std::optional<MatrixSymbol> encodeMatrix(MatrixGenerator generator, const QString &content,
                                         const QSizeF &room, bool wholePixels)
{
    // thread_local gives each thread its own list, so no locking is involved.
    thread_local std::vector<EncodedMatrix> kept;
    for (auto e = kept.begin(); e != kept.end(); ++e) {
        if (e->generator == generator && e->content == content && e->room == room
            && e->wholePixels == wholePixels) {
            // A hit moves its entry to the front without reordering the others, which keeps the
            // list newest first.
            std::rotate(kept.begin(), e, e + 1);
            return kept.front().symbol;
        }
    }
    // Failed encodings are stored too, so the same unusable input is not encoded again.
    std::optional<MatrixSymbol> symbol = encodeMatrixNow(generator, content, room, wholePixels);
    // When four entries are kept, the oldest one, at the back, makes room.
    if (kept.size() == keptMatrices) {
        kept.pop_back();
    }
    kept.insert(kept.begin(), EncodedMatrix{generator, content, room, wholePixels, symbol});
    return symbol;
}

} // namespace zuno::editor::BarcodeSymbols
