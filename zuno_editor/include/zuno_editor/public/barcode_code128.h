#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace zuno::editor::Code128 {

/// Which code sets an encoding may use: one set throughout, or any mix chosen for the shortest
/// symbol.
enum class CodeSet { A, B, C, Automatic };

inline constexpr int StartA = 103;
inline constexpr int StartB = 104;
inline constexpr int StartC = 105;
inline constexpr int Stop = 106;

/// The symbol characters of a CODE 128 symbol for `data` (ASCII bytes): start character, data
/// and set switches, check character and stop character. Nothing when `data` is empty or holds a
/// byte the chosen set cannot carry (set A: 0x00-0x5F, set B: 0x20-0x7F, set C: an even number
/// of digits; automatic: 0x00-0x7F).
std::optional<std::vector<int>> codewords(const QByteArray &data, CodeSet set);

/// Check character of a start character and data characters: (start + sum of position × value)
/// modulo 103, positions counted from 1.
int checkCharacter(const std::vector<int> &startAndData);

/// Module pattern (true = dark) of a symbol character sequence as `codewords` returns it.
std::vector<bool> modules(const std::vector<int> &codewords);

} // namespace zuno::editor::Code128
