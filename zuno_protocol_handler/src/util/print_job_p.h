#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

namespace zuno::protocol::detail {

inline void addUint16(QByteArray &job, quint32 value)
{
    job.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

inline void addUint32(QByteArray &job, quint32 value)
{
    addUint16(job, value & 0xFFFF);
    addUint16(job, value >> 16);
}

inline QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

/// The input checked and packed with its own polarity.
QByteArray packedRaster(const PrintInput &input);

} // namespace zuno::protocol::detail
