/*
 * Names the print enums for logging and works out where an image sits across the print head.
 */
#include "zuno_protocol_handler/model/print_input.h"

#include "zuno_protocol_handler/model/print_input_exception.h"

namespace zuno::protocol {

QString toString(CompressMode mode)
{
    switch (mode) {
    case CompressMode::Lzo:
        return QStringLiteral("CompressMode.lzo");
    case CompressMode::LzoSlice:
        return QStringLiteral("CompressMode.lzoSlice");
    case CompressMode::No:
        return QStringLiteral("CompressMode.no");
    }
    // A value outside the listed cases gives an empty string.
    return {};
}

QString toString(PrintAlign align)
{
    switch (align) {
    case PrintAlign::Left:
        return QStringLiteral("PrintAlign.left");
    case PrintAlign::Center:
        return QStringLiteral("PrintAlign.center");
    case PrintAlign::Right:
        return QStringLiteral("PrintAlign.right");
    }
    return {};
}

// The argument is unnamed, so every value gives the same text.
QString toString(TSPLCompressMode)
{
    return QStringLiteral("TSPLCompressMode.no");
}

// Gives the offset in dots from the left edge of the head. A 200-dot image on a 384-dot head
// starts at 0, 92 or 184 for left, center and right alignment. An image as wide as the head, or
// wider, always starts at 0.
int horizontalOffset(const PrintInput &input)
{
    if (input.width >= input.printHeadWidth) {
        return 0;
    }
    switch (input.printAlign) {
    case PrintAlign::Left:
        return 0;
    case PrintAlign::Center:
        return (input.printHeadWidth - input.width) / 2;
    case PrintAlign::Right:
        return input.printHeadWidth - input.width;
    }
    return 0;
}

PrintInputException::PrintInputException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

} // namespace zuno::protocol
