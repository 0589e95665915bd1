#include "platform/serverlink/protocol.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QtEndian>

namespace lm::serverlink {

std::optional<CommandShape> commandShape(const QByteArray& word)
{
    static const QHash<QByteArray, CommandShape> shapes = {
        {cmd::GetUserProfile, {1, false}},
        // name and the typed password: the server checks the login itself
        {cmd::GetUserPassword, {2, false}},
        {cmd::SaveUserProfile, {4, true}},
        {cmd::UserReportAccess, {2, false}},
        {cmd::DeleteUserProfile, {1, false}},
        {cmd::GetOwnerProfile, {0, false}},
        {cmd::SaveOwnerProfile, {2, false}},
        {cmd::SaveDeveloperPassword, {1, false}},
        {cmd::RequestUserList, {0, false}},
        {cmd::Chat_Send, {2, true}},
        {"RequestOwnersInventoryReport", {0, false}},
        {"RequestOwnersVehicleInquire", {0, false}},
        {"RequestOwnersSalesReport", {0, false}},
        {"RequestOwnersInHouseReport", {0, false}},
        {"RequestOwnersSalesRepReport", {0, false}},
        {"RequestServerReport", {0, false}},
    };
    auto it = shapes.constFind(word);
    if (it == shapes.constEnd())
        return std::nullopt;
    return *it;
}

QString LocalChannelName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return QStringLiteral("lmserver-DDEtoClient");
    return QDir(dir).filePath(QStringLiteral("lmserver-DDEtoClient"));
}

QByteArray toWire(const QString& text)
{
    return text.toLatin1();
}

QString fromWire(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray buildRequest(const QString& word, const QStringList& fields)
{
    QByteArray out = toWire(word);
    out.append(FieldSepByte);
    for (const QString& f : fields) {
        out.append(toWire(f));
        out.append(FieldSepByte);
    }
    return out;
}

QList<QByteArray> splitFieldBytes(const QByteArray& message)
{
    QList<QByteArray> fields;
    qsizetype start = 0;
    for (;;) {
        qsizetype sep = message.indexOf(FieldSepByte, start);
        if (sep < 0)
            break;
        fields.append(message.mid(start, sep - start));
        start = sep + 1;
    }
    return fields;
}

QStringList splitFields(const QByteArray& message)
{
    QStringList out;
    for (const QByteArray& f : splitFieldBytes(message))
        out.append(fromWire(f));
    return out;
}

QByteArray buildPush(const QString& sender, const QString& text)
{
    QByteArray out(1, PushByte);
    out.append(FieldSepByte);
    out.append(toWire(sender));
    out.append(FieldSepByte);
    out.append(toWire(text));
    out.append(FieldSepByte);
    return out;
}

// ---------------------------------------------------------------- requests

void RequestFramer::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

std::optional<QByteArray> RequestFramer::next(bool paused)
{
    qsizetype sep = m_buffer.indexOf(FieldSepByte);
    if (sep < 0)
        return std::nullopt;
    const auto shape = commandShape(m_buffer.left(sep));
    qsizetype end = sep + 1;
    auto take = [this](qsizetype n) {
        QByteArray request = m_buffer.left(n);
        m_buffer.remove(0, n);
        return request;
    };
    // Each further field, up to the next command word; nullopt when none is
    // whole yet (a field still arriving may be a word as well).
    auto nextField = [this](qsizetype from) -> std::optional<qsizetype> {
        const qsizetype s = m_buffer.indexOf(FieldSepByte, from);
        if (s < 0 || commandShape(m_buffer.mid(from, s - from)))
            return std::nullopt;
        return s + 1;
    };
    // The fixed fields, then an open tail: either is cut short by the next
    // word, or at the data's end by a pause, since more fields may be on
    // their way; what came then is all.
    const int fixed = shape ? shape->fixed : 0;
    for (int i = 0;; ++i) {
        if (i >= fixed && shape && !shape->open)
            return take(end);
        const auto e = nextField(end);
        if (!e) {
            if (paused || m_buffer.indexOf(FieldSepByte, end) >= 0)
                return take(end);
            return std::nullopt;
        }
        end = *e;
    }
}

// ---------------------------------------------------------------- replies

void ReplyFramer::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

void ReplyFramer::dropOwedMarks()
{
    if (m_owedMarks.isEmpty() || m_buffer.isEmpty() || m_buffer.at(0) == PushByte)
        return;
    qsizetype n = 0;
    while (n < m_buffer.size() && n < m_owedMarks.size() && m_buffer.at(n) == m_owedMarks.at(n))
        ++n;
    if (n < m_buffer.size() && n < m_owedMarks.size() && m_buffer.at(n) != PushByte) {
        // Not the word the server was asked for: nothing is dropped on a guess.
        m_owedMarks.clear();
        return;
    }
    m_buffer.remove(0, n);
    m_owedMarks.remove(0, n);
}

std::optional<ServerMessage> ReplyFramer::next(bool paused)
{
    dropOwedMarks();
    if (m_buffer.isEmpty())
        return std::nullopt;

    auto take = [this](qsizetype n, ServerMessage::Kind kind) {
        ServerMessage m{kind, m_buffer.left(n)};
        m_buffer.remove(0, n);
        if (kind == ServerMessage::Reply && !m_listMark.isEmpty()) {
            m_owedMarks += m_listMark;
            m_listMark.clear();
        }
        return m;
    };
    // The end mark whole right at `pos`, nothing or a push after it.
    auto markAt = [this](qsizetype pos) {
        const qsizetype end = pos + m_listMark.size();
        return !m_listMark.isEmpty() && m_buffer.size() >= end
               && m_buffer.mid(pos, m_listMark.size()) == m_listMark
               && (m_buffer.size() == end || m_buffer.at(end) == PushByte);
    };

    if (m_buffer.at(0) == PushByte) {
        qsizetype pos = 0;
        for (int i = 0; i < 3; ++i) {
            pos = m_buffer.indexOf(FieldSepByte, pos);
            if (pos < 0)
                return std::nullopt;
            ++pos;
        }
        return take(pos, ServerMessage::Push);
    }

    if (m_expect != Expect::Fields) {
        static const QByteArray words[] = {ReplyDone, ReplyYes, ReplyNo};
        bool prefixOfWord = false;
        for (const QByteArray& w : words) {
            // Awaiting a word, the word is whole as soon as it is there.
            if (m_buffer.startsWith(w)
                && (m_expect == Expect::Word || m_buffer.size() == w.size() || m_buffer.at(w.size()) == PushByte))
                return take(w.size(), ServerMessage::Reply);
            if (w.startsWith(m_buffer))
                prefixOfWord = true;
        }
        if (prefixOfWord)
            return std::nullopt;
        if (m_expect == Expect::Word) {
            // Not a word after all: hand over what came, up to a push.
            qsizetype push = m_buffer.indexOf(PushByte);
            return take(push < 0 ? m_buffer.size() : push, ServerMessage::Reply);
        }
    }

    const QByteArray notFound = QByteArray(ReplyNotFound) + FieldSepByte;
    if ((m_minFields > 0 || m_open) && m_buffer.startsWith(notFound))
        return take(notFound.size(), ServerMessage::Reply);

    qsizetype pos = 0;
    int count = 0;
    for (;;) {
        const qsizetype s = m_buffer.indexOf(FieldSepByte, pos);
        if (s < 0)
            break;
        pos = s + 1;
        if (++count < m_minFields)
            continue;
        if (!m_open && m_minFields > 0)
            return take(pos, ServerMessage::Reply);
        const bool atEnd = pos == m_buffer.size();
        if ((atEnd && (paused || !m_open)) || (!atEnd && m_buffer.at(pos) == PushByte) || markAt(pos))
            return take(pos, ServerMessage::Reply);
    }
    // An open list still ending in a field when the stream pauses: that
    // text is no field, and it goes with its reply, not the next one.
    if (paused && m_open && count > 0 && count >= m_minFields) {
        const qsizetype push = m_buffer.indexOf(PushByte, pos);
        const qsizetype end = push < 0 ? m_buffer.size() : push;
        // The start of the end mark is no part of the list.
        if (!m_listMark.isEmpty() && m_listMark.startsWith(m_buffer.mid(pos, end - pos)))
            return take(pos, ServerMessage::Reply);
        return take(end, ServerMessage::Reply);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- local channel

QByteArray encodeLocalFrame(LocalItem item, const QByteArray& text)
{
    QByteArray out;
    out.reserve(5 + text.size());
    out.append(static_cast<char>(item));
    char len[4];
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), len);
    out.append(len, 4);
    out.append(text);
    return out;
}

void LocalFramer::feed(const QByteArray& bytes)
{
    if (!m_broken)
        m_buffer.append(bytes);
}

std::optional<LocalFrame> LocalFramer::next()
{
    if (m_broken || m_buffer.size() < 5)
        return std::nullopt;
    const char item = m_buffer.at(0);
    if (item != static_cast<char>(LocalItem::ServerOut) && item != static_cast<char>(LocalItem::ClientOut)) {
        m_broken = true;
        return std::nullopt;
    }
    const quint32 len = qFromBigEndian<quint32>(m_buffer.constData() + 1);
    if (len > static_cast<quint32>(MaxText)) {
        m_broken = true;
        return std::nullopt;
    }
    if (m_buffer.size() < 5 + static_cast<qsizetype>(len))
        return std::nullopt;
    LocalFrame f{static_cast<LocalItem>(item), m_buffer.mid(5, len)};
    m_buffer.remove(0, 5 + len);
    return f;
}

} // namespace lm::serverlink
