#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QString>

namespace tessivane {

/// The image check shown before a text-message code is sent.
struct TESSIVANE_EXPORT SmsCodeVerifyData
{
    /// A data address: the part after the first "," is the Base64 picture.
    QString image;
    /// Names the check; sent back as `session_id`.
    QString sessionId;

    /// `image` and `session_id`, both required texts.
    static SmsCodeVerifyData fromJson(const QJsonObject &json);

    friend bool operator==(const SmsCodeVerifyData &, const SmsCodeVerifyData &) = default;
};

} // namespace tessivane
