#pragma once

#include "fake_gatt_transport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// An in-process label printer behind FakeGattTransport, speaking the printer's side of the link:
/// it announces its credits and chunk size when FF03 notifications are switched on, takes one
/// credit per write and gives one back after it, records every write that is larger than its
/// chunk size or has no credit to spend, answers the handshake, undoes the scrambling of what
/// follows, answers the model-name query, and can drop the link part-way through a job.
///
/// Job decoders plug in through receivedPayload() and setPayloadHook(): the payload is every byte
/// received after the handshake (descrambled when the handshake was accepted), minus the
/// model-name queries, which the emulator answers itself.
class PrinterEmulator : public QObject
{
    Q_OBJECT
public:
    enum class HandshakeReply {
        Accept,  // the acknowledgement: scrambling on
        Refuse,  // two other bytes: scrambling stays off
        OneByte, // only the acknowledgement's first byte
        Silent,  // nothing
    };

    struct Config
    {
        int chunkSize = 180;
        int initialCredits = 8;
        bool announceCredits = true;
        bool announceChunkSize = true;
        /// Give a credit back after every accepted write.
        bool creditPerChunk = true;
        HandshakeReply handshake = HandshakeReply::Accept;
        QByteArray modelName = "ZP-EMU 300";
        bool answerModel = true;
        /// Drop the link once this many payload bytes have arrived (negative: never).
        qsizetype dropAfterPayloadBytes = -1;
    };

    using PayloadHook = std::function<void(const QByteArray &block)>;

    PrinterEmulator();
    explicit PrinterEmulator(Config config);
    ~PrinterEmulator() override;

    /// A device wired to this printer, for BleCommunicator. One at a time.
    std::unique_ptr<FakeGattTransport> createTransport();
    FakeGattTransport *transport() const { return m_transport; }
    Config &config() { return m_config; }

    /// Every payload byte received so far, descrambled, in order.
    QByteArray receivedPayload() const { return m_payload; }
    /// Called with each block as it joins the payload.
    void setPayloadHook(PayloadHook hook) { m_payloadHook = std::move(hook); }
    void clearPayload() { m_payload.clear(); }

    /// Flow-control faults of the sender, e.g. "write of 200 bytes exceeds chunk size 180".
    QStringList violations() const { return m_violations; }
    int acceptedChunks() const { return m_acceptedChunks; }
    qsizetype largestChunk() const { return m_largestChunk; }
    bool handshakeSeen() const { return m_handshakeSeen; }
    /// The key in use after an accepted handshake.
    std::optional<quint8> linkKey() const { return m_key; }
    int modelQueries() const { return m_modelQueries; }

    /// Sends n more credits (01 n messages).
    void grantCredits(int n);
    /// A raw FF03 message, as a printer with odd firmware might send it.
    void sendFlowMessage(const QByteArray &message);
    void dropLink();

private:
    enum class Phase {
        AwaitHandshake,
        Running,
    };

    void onConnect();
    void onEnableNotifications(const QString &characteristic);
    void onWrite(const QByteArray &bytes);
    void takeHandshake(const QByteArray &bytes);
    void feed(const QByteArray &scrambled);

    Config m_config;
    QPointer<FakeGattTransport> m_transport;
    QList<QPointer<FakeGattTransport>> m_transportsMade;
    Phase m_phase = Phase::AwaitHandshake;
    QByteArray m_pending; // bytes that may still be the start of a handshake or a model query
    std::optional<quint8> m_key;
    QByteArray m_payload;
    PayloadHook m_payloadHook;
    QStringList m_violations;
    int m_credits = 0;
    int m_acceptedChunks = 0;
    qsizetype m_largestChunk = 0;
    bool m_handshakeSeen = false;
    int m_modelQueries = 0;
    bool m_dropped = false;
};
