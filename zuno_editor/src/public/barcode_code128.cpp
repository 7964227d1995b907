/*
 * Encodes bytes as Code 128 symbol values and expands them into bar modules. codewords uses either
 * one fixed code set or an automatic mix, then appends the check value and Stop. It returns
 * nothing for empty data or for bytes the chosen set cannot hold. modules turns any such value
 * list into a run of dark and light modules, looking each value up in Widths.
 */
#include "zuno_editor/public/barcode_code128.h"

#include <array>

namespace zuno::editor::Code128 {

namespace {

// Bar and space widths of each symbol character value, bar first. The stop character has a
// seventh element (its closing bar).
constexpr std::array<const char *, 107> Widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

constexpr int CodeC = 99;
constexpr int CodeB = 100;
constexpr int CodeA = 101;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Set A holds bytes 0x00 to 0x5F; set B holds 0x20 to 0x7F.
bool inSetA(unsigned char c)
{
    return c <= 0x5F;
}

bool inSetB(unsigned char c)
{
    return c >= 0x20 && c <= 0x7F;
}

int valueInA(unsigned char c)
{
    // Control bytes move up by 64 and the rest down by 32: NUL gives 64, and 'A' gives 33.
    return c < 0x20 ? c + 64 : c - 32;
}

int valueInB(unsigned char c)
{
    return c - 32;
}

// Counts consecutive digits starting at from; the count is 0 at the end of data.
int digitRun(const QByteArray &data, qsizetype from)
{
    qsizetype i = from;
    while (i < data.size() && isDigit(data.at(i))) {
        ++i;
    }
    return static_cast<int>(i - from);
}

// A or B for the text from `from` on: A when a control character comes before any lower-case
// letter, else B.
CodeSet letterSetFor(const QByteArray &data, qsizetype from)
{
    // "AB\x01c" chooses A, "Abc\x01" chooses B, and text of only upper case and digits chooses B.
    for (qsizetype i = from; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data.at(i));
        if (c < 0x20) {
            return CodeSet::A;
        }
        if (c >= 0x60) {
            return CodeSet::B;
        }
    }
    return CodeSet::B;
}

std::optional<std::vector<int>> encodeSingleSet(const QByteArray &data, CodeSet set)
{
    std::vector<int> out;
    switch (set) {
    case CodeSet::A:
        out.push_back(StartA);
        for (char ch : data) {
            const auto c = static_cast<unsigned char>(ch);
            if (!inSetA(c)) {
                return std::nullopt;
            }
            out.push_back(valueInA(c));
        }
        break;
    case CodeSet::B:
        out.push_back(StartB);
        for (char ch : data) {
            const auto c = static_cast<unsigned char>(ch);
            if (!inSetB(c)) {
                return std::nullopt;
            }
            out.push_back(valueInB(c));
        }
        break;
    case CodeSet::C:
        // Set C needs an even number of bytes, all digits; "1234" gives 12 and 34.
        if (data.size() % 2 != 0 || digitRun(data, 0) != data.size()) {
            return std::nullopt;
        }
        out.push_back(StartC);
        for (qsizetype i = 0; i < data.size(); i += 2) {
            out.push_back((data.at(i) - '0') * 10 + (data.at(i + 1) - '0'));
        }
        break;
    case CodeSet::Automatic:
        // Automatic is handled by encodeAutomatic, so it never succeeds here.
        return std::nullopt;
    }
    return out;
}

// Sets are switched with CODE A/B/C characters (no SHIFT): set C for a run of at least four
// digits (two when the run is the whole text), A or B for the rest.
std::optional<std::vector<int>> encodeAutomatic(const QByteArray &data)
{
    // No set holds bytes above 0x7F, so such text cannot be encoded.
    for (char ch : data) {
        if (static_cast<unsigned char>(ch) > 0x7F) {
            return std::nullopt;
        }
    }
    std::vector<int> out;
    const int leading = digitRun(data, 0);
    CodeSet current;
    // "1234AB" and "12" start in C; "12AB" and "123" start in A or B.
    if ((leading == data.size() && leading % 2 == 0) || leading >= 4) {
        current = CodeSet::C;
        out.push_back(StartC);
    } else {
        current = letterSetFor(data, 0);
        out.push_back(current == CodeSet::A ? StartA : StartB);
    }
    qsizetype i = 0;
    while (i < data.size()) {
        if (current == CodeSet::C) {
            // In C, digits go in pairs. A lone digit or any other byte switches to A or B without
            // being consumed.
            if (digitRun(data, i) >= 2) {
                out.push_back((data.at(i) - '0') * 10 + (data.at(i + 1) - '0'));
                i += 2;
                continue;
            }
            current = letterSetFor(data, i);
            out.push_back(current == CodeSet::A ? CodeA : CodeB);
            continue;
        }
        const int run = digitRun(data, i);
        // For "AB12345": start B, then 'A' as 33 and 'B' as 34. The run of five is odd, so '1'
        // goes in B as 17, then CodeC switches sets and 23 and 45 follow.
        if (run >= 4) {
            // An odd run gives its first digit to the current set, so the rest pairs up.
            if (run % 2 != 0) {
                const auto c = static_cast<unsigned char>(data.at(i));
                out.push_back(current == CodeSet::A ? valueInA(c) : valueInB(c));
                ++i;
            }
            current = CodeSet::C;
            out.push_back(CodeC);
            continue;
        }
        const auto c = static_cast<unsigned char>(data.at(i));
        // Every byte up to 0x7F is in A or B, so one switch always makes it fit.
        if (current == CodeSet::A && !inSetA(c)) {
            current = CodeSet::B;
            out.push_back(CodeB);
        } else if (current == CodeSet::B && !inSetB(c)) {
            current = CodeSet::A;
            out.push_back(CodeA);
        }
        out.push_back(current == CodeSet::A ? valueInA(c) : valueInB(c));
        ++i;
    }
    return out;
}

} // namespace

int checkCharacter(const std::vector<int> &startAndData)
{
    if (startAndData.empty()) {
        return 0;
    }
    // The start value and the first data value both weigh 1, and later values weigh their
    // position. So values v0, v1, v2 sum to v0 + v1 + 2·v2 before the remainder by 103 is taken.
    // long long keeps long inputs from overflowing.
    long long sum = startAndData.front();
    for (std::size_t i = 1; i < startAndData.size(); ++i) {
        sum += static_cast<long long>(i) * startAndData[i];
    }
    return static_cast<int>(sum % 103);
}

std::optional<std::vector<int>> codewords(const QByteArray &data, CodeSet set)
{
    if (data.isEmpty()) {
        return std::nullopt;
    }
    auto out = set == CodeSet::Automatic ? encodeAutomatic(data) : encodeSingleSet(data, set);
    if (!out) {
        return std::nullopt;
    }
    // The check is computed over start and data only, before Stop is added.
    out->push_back(checkCharacter(*out));
    out->push_back(Stop);
    return out;
}

std::vector<bool> modules(const std::vector<int> &codewords)
{
    std::vector<bool> out;
    for (int value : codewords) {
        // Values outside the table are skipped without any signal.
        if (value < 0 || value >= static_cast<int>(Widths.size())) {
            continue;
        }
        bool dark = true;
        // Each digit is a run width, so "213" would give two dark, one light and three dark
        // modules. Colours alternate starting from dark, and no margin is added around the symbol.
        for (const char *w = Widths[value]; *w; ++w) {
            out.insert(out.end(), *w - '0', dark);
            dark = !dark;
        }
    }
    return out;
}

} // namespace zuno::editor::Code128
