/*
 * Parsing and signing helpers for the fake service's incoming requests. objectKeysInOrder uses
 * small scanners (skipSpace, skipString, skipValue) to recover member names in the order they
 * appear in the text, an order that a QJsonObject, which iterates keys sorted, does not keep.
 * readMultipart splits a multipart/form-data body at its boundary and files each part as a form
 * field or an uploaded file. The two signature functions recompute request signatures with OpenSSL
 * digests, as lower-case hex.
 */
#include "request_reading_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <string_view>

#include <openssl/evp.h>

namespace tessivane::fake::detail {

namespace {

// Skips one JSON string starting at the quote at `i`; returns the index after the closing quote.
qsizetype skipString(const QByteArray &s, qsizetype i)
{
    // A backslash skips the next character, so an escaped quote does not end the string. An
    // unterminated string runs to the end of the text.
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return s.size();
}

qsizetype skipSpace(const QByteArray &s, qsizetype i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) {
        ++i;
    }
    return i;
}

// Skips one JSON value of any kind.
qsizetype skipValue(const QByteArray &s, qsizetype i)
{
    // Only strings, brackets and commas decide where the value ends; the characters of numbers and
    // literals are passed over.
    int depth = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // The -1 offsets the loop's ++i, so scanning resumes just after the closing quote.
            // Brackets and commas inside the string never count.
            i = skipString(s, i) - 1;
            if (depth == 0) {
                return i + 1;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                // A closing bracket at depth 0 ends a scalar, as for 12 in 12}. Its index is
                // returned, so the caller still sees the delimiter.
                return i;
            }
            if (--depth == 0) {
                // Returns one past the matching close: for [1,"a]"] the result is one past the
                // last ], since the ] inside the string was skipped.
                return i + 1;
            }
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return i;
}

QByteArray hexDigest(const EVP_MD *md, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Fills out with length bytes of the digest of md.
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, md, nullptr);
    // toHex writes two lower-case digits per byte.
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(length)).toHex();
}

QString valueText(const QJsonValue &value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        // Numbers are written in integer form.
        return QString::number(value.toInteger());
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Null, arrays, objects and undefined values all become the text null.
    return QStringLiteral("null");
}

QByteArray dispositionParameter(const QByteArray &header, const QByteArray &name)
{
    const QByteArray marker = name + "=\"";
    qsizetype at = -1;
    // "name=" also ends "filename=": look for the parameter at a boundary.
    for (qsizetype from = 0; (at = header.indexOf(marker, from)) >= 0; from = at + 1) {
        // For form-data; filename="a", a search for name=" first hits inside filename, where it is
        // preceded by e, so the search moves on. When no hit sits at the start or after a blank or
        // a semicolon, the loop ends with at set to -1.
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
            break;
        }
    }
    if (at < 0) {
        return {};
    }
    const qsizetype start = at + marker.size();
    // The value runs to the next quote; escapes are not decoded.
    return header.mid(start, header.indexOf('"', start) - start);
}

} // namespace

QStringList objectKeysInOrder(const QByteArray &json)
{
    QStringList keys;
    qsizetype i = skipSpace(json, 0);
    // Text that does not start with an object yields an empty list.
    if (i >= json.size() || json[i] != '{') {
        return keys;
    }
    i = skipSpace(json, i + 1);
    while (i < json.size() && json[i] == '"') {
        const qsizetype end = skipString(json, i);
        // Decode the key through the JSON parser, which handles its escapes.
        const QJsonDocument key = QJsonDocument::fromJson("[" + json.mid(i, end - i) + "]");
        keys.append(key.array().at(0).toString());
        i = skipSpace(json, end);
        // A key without a colon ends the scan, and that key is kept. A key that occurs twice is
        // listed twice.
        if (i >= json.size() || json[i] != ':') {
            break;
        }
        i = skipValue(json, skipSpace(json, i + 1));
        i = skipSpace(json, i);
        // The loop stops at the first character that is not a key's opening quote, normally the
        // closing brace.
        if (i < json.size() && json[i] == ',') {
            i = skipSpace(json, i + 1);
        }
    }
    return keys;
}

void readMultipart(const QByteArray &contentType, const QByteArray &body, RecordedRequest &into)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) {
        return;
    }
    // Everything after boundary= is taken; a quoted value is cut at its closing quote.
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        // A delimiter followed by -- is the closing one.
        if (body.mid(start, 2) == "--") {
            break;
        }
        start += 2; // CRLF after the delimiter
        // A part ends at the CRLF before the next delimiter, so its content carries no trailing
        // line break.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0) {
            break;
        }
        const QByteArray part = body.mid(start, next - start);
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(split);
        const QByteArray content = part.mid(split + 4);
        QByteArray disposition;
        // The last Content-Disposition line wins; the header name is matched without regard to
        // case.
        for (const QByteArray &line : head.split('\n')) {
            if (line.trimmed().toLower().startsWith("content-disposition:")) {
                disposition = line.trimmed();
            }
        }
        const QString name = QString::fromUtf8(dispositionParameter(disposition, "name"));
        // Any filename parameter makes the part a file, even when the file name is empty.
        if (disposition.contains("filename=")) {
            into.files.append(
                {name, QString::fromUtf8(dispositionParameter(disposition, "filename")), content});
        } else {
            into.formFields.append({name, content});
        }
        // Skips the CRLF so that pos lands on the next delimiter.
        pos = next + 2;
    }
}

QString businessSignature(const QString &appId, const QString &timeStamp, const QString &secret)
{
    // The MD5 is hashed as its hex text, not as raw bytes.
    const QByteArray md5 = hexDigest(EVP_md5(), (appId + timeStamp + secret).toUtf8());
    return QString::fromLatin1(hexDigest(EVP_sha1(), md5));
}

QString accountSignature(const QList<std::pair<QString, QJsonValue>> &members,
                         const QString &accountKey)
{
    QList<std::pair<QString, QJsonValue>> all = members;
    all.append({QStringLiteral("appKey"), accountKey});
    // Keys sort by UTF-16 code unit: upper case comes before lower case, and a key comes before
    // any longer key it begins. Members {b: 2, a: "x"} with key K give a=x&appKey=K&b=2.
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return std::u16string_view(reinterpret_cast<const char16_t *>(a.first.utf16()),
                                   static_cast<size_t>(a.first.size()))
               < std::u16string_view(reinterpret_cast<const char16_t *>(b.first.utf16()),
                                     static_cast<size_t>(b.first.size()));
    });
    QStringList pieces;
    for (const auto &[key, value] : all) {
        pieces.append(key + QLatin1Char('=') + valueText(value));
    }
    return QString::fromLatin1(hexDigest(EVP_sha1(), pieces.join(QLatin1Char('&')).toUtf8()));
}

} // namespace tessivane::fake::detail
