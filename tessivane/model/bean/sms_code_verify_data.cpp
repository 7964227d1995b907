/*
 * Reads an image check from a reply: the picture's data address and the session id that names the
 * check.
 */
#include "model/bean/sms_code_verify_data.h"

#include "util/json_read.h"

namespace tessivane {

SmsCodeVerifyData SmsCodeVerifyData::fromJson(const QJsonObject &json)
{
    return {JsonRead::requiredText(json, QStringLiteral("image")),
            JsonRead::requiredText(json, QStringLiteral("session_id"))};
}

} // namespace tessivane
