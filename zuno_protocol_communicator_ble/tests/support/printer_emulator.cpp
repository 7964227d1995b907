/*
 * Drives the printer's side of the link from three transport hooks. A connect resets the
 * per-connection state, and enabling notifications on flowId sends the credit and chunk-size
 * announcements. Each write is checked against flow control, then goes to the handshake parser
 * until the handshake is settled and to the payload feed after that. The sum of the handshake's
 * last two bytes becomes a one-byte key that XOR-descrambles later bytes; model-name queries are
 * cut out and answered, and everything else joins the payload. Only the newest transport gets
 * notifications.
 */
#include "printer_emulator.h"

#include <zuno_protocol_handler/protocol/general/handshake/handshake_acknowledgement.h>
#include <zuno_protocol_handler/protocol/general/name/general_model_request.h>

namespace {

const QString dataId = QStringLiteral("ff01");
const QString flowId = QStringLiteral("ff03");
const QByteArray handshakeHeader("\x1b\x1cset mm", 8);
constexpr qsizetype handshakeLength = 10;

} // namespace

PrinterEmulator::PrinterEmulator()
    : PrinterEmulator(Config{})
{}

PrinterEmulator::PrinterEmulator(Config config)
    : m_config(std::move(config))
{}

PrinterEmulator::~PrinterEmulator()
{
    // Every transport made here may outlive this printer (its link is owned elsewhere).
    for (const QPointer<FakeGattTransport> &transport : std::as_const(m_transportsMade)) {
        // The hooks capture this, so clearing them stops a surviving transport from calling into a
        // destroyed emulator.
        if (transport) {
            transport->onConnect = nullptr;
            transport->onEnableNotifications = nullptr;
            transport->onWrite = nullptr;
        }
    }
}

std::unique_ptr<FakeGattTransport> PrinterEmulator::createTransport()
{
    auto transport = std::make_unique<FakeGattTransport>();
    // Replacing m_transport sends all later notifications to the newest transport; earlier
    // transports keep hooks that still feed this emulator.
    m_transport = transport.get();
    m_transportsMade.append(m_transport);
    transport->onConnect = [this] { onConnect(); };
    transport->onEnableNotifications = [this](const QString &c) { onEnableNotifications(c); };
    transport->onWrite = [this](const QByteArray &bytes) { onWrite(bytes); };
    return transport;
}

void PrinterEmulator::grantCredits(int n)
{
    // Each credit message carries its count in one byte, so grants are split: n = 300 sends a
    // message for 255, then one for 45.
    while (n > 0) {
        const int part = std::min(n, 255);
        m_credits += part;
        sendFlowMessage(QByteArray(1, '\x01') + char(part));
        n -= part;
    }
}

void PrinterEmulator::sendFlowMessage(const QByteArray &message)
{
    if (m_transport) {
        m_transport->notify(flowId, message);
    }
}

void PrinterEmulator::dropLink()
{
    m_dropped = true;
    if (m_transport) {
        m_transport->dropLink();
    }
}

void PrinterEmulator::onConnect()
{
    // Every connection starts unscrambled and with fresh flow control.
    m_phase = Phase::AwaitHandshake;
    m_pending.clear();
    m_key.reset();
    m_credits = 0;
    m_dropped = false;
}

void PrinterEmulator::onEnableNotifications(const QString &characteristic)
{
    if (characteristic != flowId) {
        return;
    }
    // Announcements wait until the client enables notifications on flowId, so it is listening when
    // they arrive.
    if (m_config.announceCredits) {
        grantCredits(m_config.initialCredits);
    }
    if (m_config.announceChunkSize) {
        const int size = m_config.chunkSize;
        // Size follows type byte 02, low byte first: 180 is sent as 02 B4 00.
        sendFlowMessage(QByteArray(1, '\x02') + char(size & 0xff) + char((size >> 8) & 0xff));
    }
}

void PrinterEmulator::onWrite(const QByteArray &bytes)
{
    if (bytes.size() > m_config.chunkSize) {
        m_violations << QStringLiteral("write of %1 bytes exceeds chunk size %2")
                            .arg(bytes.size())
                            .arg(m_config.chunkSize);
    }
    // Faults are recorded, not refused: the write is still processed, and credits can go negative.
    if (m_credits <= 0) {
        m_violations << QStringLiteral("write of %1 bytes without a credit").arg(bytes.size());
    }
    --m_credits;
    ++m_acceptedChunks;
    m_largestChunk = std::max(m_largestChunk, bytes.size());

    if (m_phase == Phase::AwaitHandshake) {
        takeHandshake(bytes);
    } else {
        feed(bytes);
    }

    // A drop during this write, for example by the payload hook calling dropLink, ends its
    // handling and returns no credit.
    if (m_dropped) {
        return;
    }
    // Checked after the payload grew, so the drop comes on the write that reaches the limit: with
    // limit 500 and 180-byte payload writes, the third write (540) drops the link.
    if (m_config.dropAfterPayloadBytes >= 0 && m_payload.size() >= m_config.dropAfterPayloadBytes) {
        dropLink();
        return;
    }
    if (m_config.creditPerChunk) {
        grantCredits(1);
    }
}

void PrinterEmulator::takeHandshake(const QByteArray &bytes)
{
    m_pending += bytes;
    // Only as many bytes as have arrived are compared, so a handshake split across writes still
    // matches by its prefix.
    const qsizetype header = std::min(m_pending.size(), handshakeHeader.size());
    const bool looksLikeHandshake = m_pending.left(header) == handshakeHeader.left(header);
    if (looksLikeHandshake && m_pending.size() < handshakeLength) {
        return; // the rest of the handshake is in the next write
    }
    QByteArray rest = std::exchange(m_pending, {});
    m_phase = Phase::Running;
    if (!looksLikeHandshake) {
        feed(rest); // no handshake on this connection: everything is plain
        return;
    }
    m_handshakeSeen = true;
    // Bytes 8 and 9 follow the header. Their sum is truncated to one byte when stored: 200 + 100 =
    // 300 gives key 44.
    const int key = quint8(rest[8]) + quint8(rest[9]);
    rest = rest.mid(handshakeLength);
    const QByteArray ack = zuno::protocol::handshakeAcknowledgement();
    switch (m_config.handshake) {
    case HandshakeReply::Accept:
        // Only Accept sets a key; under every other reply the later bytes stay unscrambled.
        m_key = quint8(key);
        m_transport->notify(dataId, ack);
        break;
    case HandshakeReply::Refuse: {
        QByteArray refusal = ack;
        refusal[0] = char(refusal[0] ^ 0x20);
        m_transport->notify(dataId, refusal);
        break;
    }
    case HandshakeReply::OneByte:
        m_transport->notify(dataId, ack.left(1));
        break;
    case HandshakeReply::Silent:
        break;
    }
    // Bytes that follow the handshake in the same write are payload and already fall under the new
    // key.
    if (!rest.isEmpty()) {
        feed(rest);
    }
}

void PrinterEmulator::feed(const QByteArray &scrambled)
{
    QByteArray plain = scrambled;
    if (m_key) {
        for (char &c : plain) {
            c = char(quint8(c) ^ *m_key);
        }
    }
    // m_pending is empty or holds a plain partial query here, so only descrambled bytes are ever
    // buffered.
    m_pending += plain;
    static const QByteArray query = zuno::protocol::GeneralModelRequest::frame();
    while (!m_pending.isEmpty()) {
        if (m_pending.startsWith(query)) {
            ++m_modelQueries;
            m_pending.remove(0, query.size());
            if (m_config.answerModel) {
                m_transport->notify(dataId, m_config.modelName);
            }
            continue;
        }
        if (m_pending.size() < query.size() && query.startsWith(m_pending)) {
            return; // may be a query cut between two writes
        }
        // Anything that does not start with a query or a query prefix is flushed whole. A query
        // later in the same block therefore becomes payload.
        const QByteArray block = std::exchange(m_pending, {});
        m_payload += block;
        if (m_payloadHook) {
            m_payloadHook(block);
        }
    }
}
