#pragma once
// The wire protocol between the main program and LMServer, shared by both sides.
//
// Bytes are Latin-1, one byte per character. A request is the command word and
// its fields, each followed by the separator 0xA7. A reply is a list of fields,
// each followed by the separator, or one bare word ("DONE", "YES", "NO"). The
// server also pushes messenger packets unasked: 0xA5, sep, sender, sep, text, sep.
//
// TCP is a stream, so each side frames what it reads itself: RequestFramer on
// the server, ReplyFramer on the workstation. The local channel (the host's
// own main program) carries the same texts in small item frames, LocalFramer.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace lm::serverlink {

inline constexpr char FieldSepByte = '\xA7';
inline constexpr char PushByte = '\xA5';
// The separator as text, Chr(167).
inline const QString FieldSep = QString(QChar(0xA7));
inline constexpr quint16 DefaultPort = 1125;

// The protocol has no end marker: a message whose length its word does not
// fix (a save's report list, a profile reply's report names, a short save)
// is whole when no further bytes follow within this pause. Longer than
// TCP's shortest retransmission time, so a lost segment does not cut one.
inline constexpr int PartialPauseMs = 300;

// Handshake characters of the local channel: the workstation pokes DDE_Hello
// into the server's reply item, the server answers DDE_Ack in it.
inline constexpr char DDE_Hello = '\x05';
inline constexpr char DDE_Ack = '\x06';

// Bare reply words.
inline constexpr const char* ReplyDone = "DONE";
inline constexpr const char* ReplyYes = "YES";
inline constexpr const char* ReplyNo = "NO";
inline constexpr const char* ReplyNotFound = "N/A";

// Command words, compared exactly and with case.
namespace cmd {
inline constexpr const char* GetUserProfile = "GetUserProfile";
inline constexpr const char* GetUserPassword = "GetUserPassword";
inline constexpr const char* SaveUserProfile = "SaveUserProfile";
inline constexpr const char* UserReportAccess = "UserReportAccess";
inline constexpr const char* DeleteUserProfile = "DeleteUserProfile";
inline constexpr const char* GetOwnerProfile = "GetOwnerProfile";
inline constexpr const char* SaveOwnerProfile = "SaveOwnerProfile";
// The DEVELOPER log-on's password, set by the owner; checked by GetUserPassword.
inline constexpr const char* SaveDeveloperPassword = "SaveDeveloperPassword";
inline constexpr const char* RequestUserList = "RequestUserList";
inline constexpr const char* Chat_Send = "Chat_Send";
} // namespace cmd

// Field counts of a known command word (the word itself not counted):
// `fixed` fields always, and any number more when `open` is set.
struct CommandShape {
    int fixed = 0;
    bool open = false;
};
// Shape of a known word, nullopt for a word the server does not know.
std::optional<CommandShape> commandShape(const QByteArray& word);

// Name of the local channel (in place of the DDE topic): a socket in the
// user's own runtime folder, so only that user reaches it.
QString LocalChannelName();

// Latin-1 text on the wire.
QByteArray toWire(const QString& text);
QString fromWire(const QByteArray& bytes);

// word§f1§f2§…; a request without fields is the word and one separator.
QByteArray buildRequest(const QString& word, const QStringList& fields = {});
// Fields of a message, each ended by a separator; text after the last one is
// not a field and is dropped.
QStringList splitFields(const QByteArray& message);
QList<QByteArray> splitFieldBytes(const QByteArray& message);
// 0xA5§sender§text§
QByteArray buildPush(const QString& sender, const QString& text);

// Server side: splits a TCP stream into whole requests. A request ends with
// the separator after its last field. A known command word never becomes a
// field: a request whose fixed fields are cut short by the next word ends
// before it. A known word's fixed fields are awaited (a request split over
// reads is joined); its open tail, or an unknown word's fields, run to the
// next known word. What is still open when the stream pauses is taken as
// sent (`paused`: no byte came for PartialPauseMs); text after its last
// separator stays for the next request.
class RequestFramer {
public:
    void feed(const QByteArray& bytes);
    // The next whole request, separators included; nullopt while incomplete.
    std::optional<QByteArray> next(bool paused = false);
    int pendingSize() const { return static_cast<int>(m_buffer.size()); }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

// Workstation side: splits what the server sends into replies and pushes.
struct ServerMessage {
    enum Kind { Reply, Push } kind = Reply;
    QByteArray bytes;
};

class ReplyFramer {
public:
    // What the waiting request expects: a bare word, a field list, or either.
    enum class Expect { Any, Word, Fields };
    // A field list has at least `minFields` fields ("N/A" alone is whole at
    // once); with `open`, any number more, so it is whole only when a push
    // follows it or the stream pauses.
    //
    // `endMark`: a bare word the server sends right behind an open list
    // because a harmless request that it answers was sent behind the list's
    // own. The list is whole when the word follows its last separator, with
    // no pause to wait for; the word itself is no reply and is dropped
    // wherever it comes, even after the next request's expect().
    void expect(Expect e, int minFields = 0, bool open = false, const QByteArray& endMark = {})
    {
        m_expect = e;
        m_minFields = minFields;
        m_open = open;
        m_listMark = endMark;
    }
    void feed(const QByteArray& bytes);
    // The next whole message; nullopt while incomplete. A push is whole after
    // its three separators; a bare word when nothing or a push follows it (or
    // at once when a word is expected); a field list of a fixed count at its
    // last field; an open one (or one of no known count) at a separator that
    // a push follows, or at the data's end when `paused` (no byte came for
    // PartialPauseMs; without a count, at the data's end at once).
    std::optional<ServerMessage> next(bool paused = false);
    int pendingSize() const { return static_cast<int>(m_buffer.size()); }
    void clear()
    {
        m_buffer.clear();
        m_listMark.clear();
        m_owedMarks.clear();
    }
    // Drops a reply left over from an earlier request; a push being read stays.
    void dropStaleReply()
    {
        dropOwedMarks();
        if (!m_buffer.startsWith(PushByte))
            m_buffer.clear();
    }

private:
    // Removes from the front what is still owed of end marks (the server
    // answers in order, so they come before any later reply).
    void dropOwedMarks();

    QByteArray m_buffer;
    Expect m_expect = Expect::Any;
    int m_minFields = 0;
    bool m_open = false;
    QByteArray m_listMark;  // ends the list awaited now
    QByteArray m_owedMarks; // of lists already taken, still to come
};

// Local channel frames: an item byte, the text's length (4 bytes, big-endian)
// and the text. The workstation writes ServerOut frames to poke the server's
// reply item (the hello, or an empty text before a request) and ClientOut
// frames when its own request item changes; the server writes ServerOut frames
// whenever it sets its reply item (the ack and each reply).
enum class LocalItem : char { ServerOut = 'O', ClientOut = 'I' };

struct LocalFrame {
    LocalItem item = LocalItem::ClientOut;
    QByteArray text;
};

QByteArray encodeLocalFrame(LocalItem item, const QByteArray& text);

class LocalFramer {
public:
    static constexpr int MaxText = 1 << 20;
    void feed(const QByteArray& bytes);
    std::optional<LocalFrame> next();
    // Set when the stream held something that is no frame; the reader should
    // drop the connection.
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

} // namespace lm::serverlink
