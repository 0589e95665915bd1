#pragma once
// The toolkit's warnings of a painting left open (a painter still active on a
// window as its painting ends, or as the window goes), as the program writes
// them, kept for the scope's life; every message still reaches the handler
// that was there before.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>

namespace lmtest {

class PainterWarnings {
public:
    PainterWarnings()
    {
        s_seen = &seen_;
        s_previous = qInstallMessageHandler(keep);
    }
    ~PainterWarnings()
    {
        qInstallMessageHandler(s_previous);
        s_seen = nullptr;
    }
    PainterWarnings(const PainterWarnings&) = delete;
    PainterWarnings& operator=(const PainterWarnings&) = delete;

    // Those written since the last look.
    QStringList take() { return std::exchange(seen_, {}); }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_seen && (text.contains(QLatin1String("active painter")) || text.contains(QLatin1String("being painted"))
                       || text.startsWith(QLatin1String("QPainter::"))))
            *s_seen << text;
        if (s_previous)
            s_previous(type, context, text);
    }

    QStringList seen_;
    static inline QStringList* s_seen = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace lmtest
