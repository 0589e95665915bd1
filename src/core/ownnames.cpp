#include "core/ownnames.h"

#include <QRegularExpression>

namespace lmbas {

namespace {

QRegularExpression ownName(const char* pattern)
{
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
}

// The scratch a write leaves under its file's name while it lasts (and a
// kill leaves for good): the hidden ".<name>.new-…" of a replaced file and
// the "<name>.part" of earlier releases. Its file's own name is what counts.
QString withoutScratch(const QString& name)
{
    static const QRegularExpression replaced = ownName("^\\.(.+)\\.new-[0-9a-z]{1,7}$");
    if (const QRegularExpressionMatch m = replaced.match(name); m.hasMatch())
        return m.captured(1);
    if (name.endsWith(QLatin1String(".part"), Qt::CaseInsensitive))
        return name.chopped(5);
    return name;
}

} // namespace

bool IsProgramOwnName(const QString& given)
{
    const QString name = withoutScratch(given);
    static const QRegularExpression patterns[] = {
        // The databases (the server's too, and the compaction's scratch),
        // their .bak copies, and beside each: SQLite's journals and
        // super-journals, the hidden lock file every connection holds, the
        // copies the repair keeps of damaged bytes, a copy on its way.
        ownName("^\\.?(lotmark|lotmark1|credit|features|amort|temp|bfn)"
                "(\\.(mdb|bak)(-journal|-wal|-shm|-mj.*|\\.lck|\\.moving)?|\\.damaged-.*)$"),
        // The files read and written by their fixed names.
        ownName("^(forms\\.dat|network\\.dat|usage\\.dat|fserror\\.log|fsclient\\.ini|logo\\.bmp|text\\.hml"
                "|split1\\.lof|mywebsite\\.txt|tipofday\\.txt|blip\\.wav|lotmark\\.hlp"
                "|aprrates\\.pdf|warrates\\.pdf|dlragree\\.pdf|lmserver\\.log|lmserver\\.lock|lotmark\\.lock)$"),
        // The settings of each program, with their write's lock and copies.
        ownName("^(lotmark|lmserver|repair)\\.ini(\\..*)?$"),
        // The archives (the backup, the daily ones, the support archive) and
        // what their writes and repairs leave beside them.
        ownName("^([a-f]|lotmark|tech)\\.zip(\\.part\\..*|\\.new|\\.damaged|\\.repair)?$"),
        // A restore's staging folder, its lock, the old files set aside and
        // the swap's markers; a new set's staging folder; the scratch
        // folders of a backup and of the support archive.
        ownName("^\\.restore(\\.lck|-old|-swap|-swap\\.new|-done)?$"),
        ownName("^\\.(newdata|filled)$"),
        ownName("^\\.lm-(backup|tech)-.*$"),
        // The folders kept in the data folder: the forms waiting to be
        // installed, the pictures, the stored credit reports.
        ownName("^(forms|photos|credit)$"),
    };
    for (const QRegularExpression& pattern : patterns)
        if (pattern.match(name).hasMatch())
            return true;
    return false;
}

} // namespace lmbas
