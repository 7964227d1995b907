/*
 * Checks text character by character against fixed shapes: an e-mail address, and texts made only
 * of the digits of base 10, 16, 26 or 36. Only ASCII letters and digits count as letters and
 * digits. isEmail takes the text apart at its single "@" and checks the local part first, then the
 * ending after the domain's last ".", then each label before that ending. The base checks share
 * one loop, which gives false for an empty text.
 */
#include "util/reg_exp_util.h"

namespace tessivane::RegExpUtil {

namespace {

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAlnum(QChar c)
{
    return isLetter(c) || isDigit(c);
}

bool validLocalPart(QStringView local)
{
    // Two characters at least, so "a" fails; "a.b" passes.
    if (local.size() < 2 || !isAlnum(local.front()) || !isAlnum(local.back())) {
        return false;
    }
    bool previousWasSeparator = false;
    for (const QChar c : local) {
        const bool separator = c == u'-' || c == u'|' || c == u'.';
        if (!separator && !isAlnum(c)) {
            return false;
        }
        // Two separators in a row fail, whatever they are: "a..b" and "a-|b" both give false.
        if (separator && previousWasSeparator) {
            return false;
        }
        previousWasSeparator = separator;
    }
    return true;
}

// letters/digits, optionally one "-" and more letters/digits.
bool validLabel(QStringView label)
{
    if (label.isEmpty() || !isAlnum(label.front()) || !isAlnum(label.back())) {
        return false;
    }
    int hyphens = 0;
    for (const QChar c : label) {
        if (c == u'-') {
            ++hyphens;
        } else if (!isAlnum(c)) {
            return false;
        }
    }
    // One hyphen at most: "a-b" passes, "a-b-c" and "a--b" give false.
    return hyphens <= 1;
}

} // namespace

bool isEmail(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    // A second "@" anywhere after the first makes the whole text false.
    if (at < 0 || text.indexOf(u'@', at + 1) >= 0 || !validLocalPart(QStringView(text).left(at))) {
        return false;
    }
    const QStringView domain = QStringView(text).mid(at + 1);
    const qsizetype lastDot = domain.lastIndexOf(u'.');
    if (lastDot < 0) {
        return false;
    }
    const QStringView ending = domain.mid(lastDot + 1);
    if (ending.size() < 2) {
        return false;
    }
    for (const QChar c : ending) {
        if (!isLetter(c)) {
            return false;
        }
    }
    // Every label before the last "." is followed by a ".".
    const QStringView labels = domain.left(lastDot);
    qsizetype start = 0;
    while (start <= labels.size()) {
        qsizetype dot = labels.indexOf(u'.', start);
        if (dot < 0) {
            dot = labels.size();
        }
        if (!validLabel(labels.mid(start, dot - start))) {
            return false;
        }
        start = dot + 1;
    }
    return true;
}

namespace {

template<typename Digit>
bool allOf(const QString &text, Digit digit)
{
    // An empty text is refused here, so no base accepts "".
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!digit(c)) {
            return false;
        }
    }
    return true;
}

bool isHexLetter(QChar c)
{
    return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool isBase10(const QString &text)
{
    return allOf(text, isDigit);
}

bool isBase16(const QString &text)
{
    // Case does not matter for hexadecimal: "Ff09" and "ff09" both pass, and "g" fails.
    return allOf(text, [](QChar c) { return isDigit(c) || isHexLetter(c); });
}

bool isBase26(const QString &text)
{
    return allOf(text, isLetter);
}

bool isBase36(const QString &text)
{
    return allOf(text, isAlnum);
}

} // namespace tessivane::RegExpUtil
