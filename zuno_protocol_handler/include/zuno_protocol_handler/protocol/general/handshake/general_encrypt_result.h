#pragma once

#include <QString>

#include <cstdint>

namespace zuno::protocol {

/// The link mode a handshake answer reports.
class GeneralEncryptResult
{
public:
    virtual ~GeneralEncryptResult() = default;
    virtual QString toString() const = 0;
};

/// Scrambling on: every byte sent from now on is XORed with nm. The key is never shown.
class GeneralEncryptEnable final : public GeneralEncryptResult
{
public:
    explicit GeneralEncryptEnable(std::uint8_t nm)
        : m_nm(nm)
    {}
    std::uint8_t nm() const { return m_nm; }
    QString toString() const override { return QStringLiteral("GeneralEncryptEnable{}"); }

private:
    std::uint8_t m_nm;
};

/// The printer did not switch scrambling on.
class GeneralEncryptDisable final : public GeneralEncryptResult
{
public:
    QString toString() const override { return QStringLiteral("GeneralEncryptDisable{}"); }
};

} // namespace zuno::protocol
