#include "shell/formsinstall.h"

#include "shell/ziparchive.h"
#include "core/ownnames.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/ownfiles.h"
#include "platform/ownfolder.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace maint {

QStringList ReadCommaFields(const QString& text)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    bool afterComma = false;
    while (i < n) {
        while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
            ++i;
        // A comma at the end of a line leaves an empty last field; otherwise
        // line ends between fields and empty lines count for nothing.
        if (afterComma && (i >= n || isEnd(text.at(i)))) {
            fields.append(QString());
            afterComma = false;
            continue;
        }
        while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t' || isEnd(text.at(i))))
            ++i;
        if (i >= n)
            break;
        QString field;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n && text.at(i) != u'"')
                field += text.at(i++);
            ++i; // the closing quote
            while (i < n && text.at(i) != u',' && !isEnd(text.at(i)))
                ++i;
        } else {
            while (i < n && text.at(i) != u',' && !isEnd(text.at(i)))
                field += text.at(i++);
            field = field.trimmed();
        }
        afterComma = i < n && text.at(i) == u',';
        if (afterComma)
            ++i;
        fields.append(field);
    }
    return fields;
}

TemplateKind KindOfTemplate(const QString& fileName)
{
    const QString end = fileName.right(3).toUpper();
    static const QList<std::pair<QString, TemplateKind>> kinds = {
        {QStringLiteral("ORT"), {0, 0}}, {QStringLiteral("IRT"), {0, 1}}, {QStringLiteral("SRT"), {0, 2}},
        {QStringLiteral("YRT"), {0, 3}}, {QStringLiteral("SMP"), {0, 4}}, {QStringLiteral("RPX"), {3, 5}},
        {QStringLiteral("RPT"), {1, std::nullopt}},
    };
    for (const auto& [ending, kind] : kinds)
        if (end == ending)
            return kind;
    return {2, std::nullopt};
}

const QStringList& FormsPatterns()
{
    static const QStringList patterns = {QStringLiteral("*.rpt"), QStringLiteral("*.srt"), QStringLiteral("*.irt"),
                                         QStringLiteral("*.ort"), QStringLiteral("*.yrt"), QStringLiteral("*.smp"),
                                         QStringLiteral("*.rep"), QStringLiteral("*.rpx")};
    return patterns;
}

namespace {

QStringList templatesIn(const QString& folder)
{
    return QDir(folder).entryList(FormsPatterns(), QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// Writes a file of the forms disk over an older copy in one step at the end,
// under a scratch name of its own that the next start clears when a kill
// left it (and another workstation's install is not writing it).
void installFile(const QByteArray& bytes, const QString& to)
{
    // The one scratch name of earlier releases, left by a write killed there.
    QFile::remove(to + QStringLiteral(".part"));
    if (!lm::ReplaceOwnFile(to, bytes))
        lm::Raise(75, QStringLiteral("Path/File access error"));
}

void registerForm(lm::Database& db, const QString& file, const QString& caption)
{
    const TemplateKind kind = KindOfTemplate(file);
    const QVariant sub = kind.sub ? QVariant(*kind.sub) : QVariant();
    const QVariant id = db.scalar(QStringLiteral("Select [Form_ID] From [Forms] Where [FileName] = ?"), {file});
    if (id.isNull()) {
        const QString shown = caption.trimmed().isEmpty() ? file : caption;
        db.execute(QStringLiteral("Insert Into [Forms] ([FileName], [MenuCaption], [Type], [TypeSub]) "
                                  "Values (?, ?, ?, ?)"),
                   {file, shown, kind.type, sub});
        return;
    }
    db.execute(QStringLiteral("Update [Forms] Set [FileName] = ?, [Type] = ?, [TypeSub] = ?, "
                              "[MenuCaption] = Case When Trim(Coalesce([MenuCaption], '')) = '' Then ? "
                              "Else [MenuCaption] End Where [Form_ID] = ?"),
               {file, kind.type, sub, file, id});
}

} // namespace

InstallOutcome InstallForms(lm::OwnFolder& source, const QString& dataFolder, lm::Database& mainDb,
                            InstallView& view)
{
    InstallOutcome out;
    try {
        // Every file is read from the disk by its own bytes: the Forms folder
        // is shared, and a link there would carry whatever it points at into
        // the data folder (and on into the backups).
        const QString index = source.resolve(QStringLiteral("forms.dat"));
        bool read = false;
        const QByteArray indexBytes = source.read(index, &read);
        if (!read) {
            if (!source.holds(index))
                lm::Raise(53, QStringLiteral("File not found"));
            out.leftOut.append(index);
            return out;
        }
        installFile(indexBytes, QDir(dataFolder).filePath(QStringLiteral("forms.dat")));
        out.indexRead = true;
        const QStringList fields = ReadCommaFields(QString::fromLatin1(indexBytes));
        int disk = 1;
        int atLastPrompt = 0;
        int fileCount = 0;
        for (qsizetype at = 0; at < fields.size(); at += 3) {
            if (at == 0) {
                fileCount = lm::CInt(lm::Val(fields.at(0)));
                for (const QString& name : source.plainFiles())
                    if (name.endsWith(QLatin1String(".smp"), Qt::CaseInsensitive))
                        ++out.samples;
                continue;
            }
            const QString file = fields.at(at);
            const QString caption = at + 1 < fields.size() ? fields.at(at + 1) : QString();
            // The name becomes a path in two folders: a bare name only.
            if (!IsPlainEntryName(file))
                lm::Raise(52, QStringLiteral("Bad file name or number: ") + file);
            if (fileCount == 0)
                lm::Raise(11, QStringLiteral("Division by zero"));
            const int number = int(at / 3);
            view.setProgress(std::min(100, number * 100 / fileCount));
            view.showOperation(file + QStringLiteral("  (") + caption + QLatin1Char(')'));
            // Anyone may install forms: a disk that lists a database, a
            // journal, a lock or a log of the data folder would otherwise
            // replace the live one. Such a record gets no row either.
            if (lmbas::IsProgramOwnName(file)) {
                out.ownNames.append(file);
                continue;
            }
            for (;;) {
                const QString from = source.resolve(file);
                const QByteArray bytes = source.read(from, &read);
                if (read) {
                    registerForm(mainDb, file, caption);
                    installFile(bytes, QDir(dataFolder).filePath(file));
                    out.copied.append(file);
                    out.installed = int(out.copied.size());
                    break;
                }
                // Something that is no plain file is no missing file either:
                // another disk would not bring it.
                if (source.holds(from)) {
                    out.leftOut.append(file);
                    break;
                }
                // A new disk only when this one gave at least one file.
                if (number != atLastPrompt)
                    ++disk;
                if (!view.askForDisk(disk)) {
                    out.cancelled = true;
                    return out;
                }
                source.reopen();
                atLastPrompt = number;
            }
        }
    } catch (const lm::RuntimeError& e) {
        out.errorNumber = e.number();
        out.errorSource = e.source().isEmpty() ? QStringLiteral("Lotmark") : e.source();
        out.errorDescription = e.description();
    }
    return out;
}

void ClearFormsFolder(const lm::OwnFolder& forms)
{
    const QString index = forms.resolve(QStringLiteral("forms.dat"));
    if (!forms.removePlainFile(index))
        return;
    for (const QString& name : forms.plainFiles())
        forms.removePlainFile(name);
}

QString FormsFolderRefusedText(const QString& formsFolder)
{
    return QStringLiteral("The Forms folder ") + QDir::toNativeSeparators(formsFolder)
           + QStringLiteral(" is a link, a pipe or a file, not a folder of its own: no form or report was installed "
                            "from it.");
}

QString InstalledNote(int installed, int samples, const QStringList& leftOut, const QStringList& ownNames)
{
    QString text = QString::number(installed)
                   + (installed == 1 ? QStringLiteral(" form or report was installed.")
                                     : QStringLiteral(" forms or reports were installed."));
    if (samples != 0) {
        text += QStringLiteral("\r\rOf which ") + QString::number(samples)
                + (samples == 1 ? QStringLiteral(" is a sample report that you will find on your SAMPLE REPORTS tab on "
                                                 "the Reports screen.")
                                : QStringLiteral(" are sample reports that you will find on your SAMPLE REPORTS tab on "
                                                 "the Reports screen."));
    }
    if (!leftOut.isEmpty())
        text += (leftOut.size() == 1 ? QStringLiteral("\r\rLeft out (not a plain file): ")
                                     : QStringLiteral("\r\rLeft out (not plain files): "))
                + leftOut.join(QStringLiteral(", "));
    if (!ownNames.isEmpty())
        text += (ownNames.size() == 1 ? QStringLiteral("\r\rLeft out (a file the program keeps for itself): ")
                                      : QStringLiteral("\r\rLeft out (files the program keeps for itself): "))
                + ownNames.join(QStringLiteral(", "));
    return text;
}

int PurgeForms(lm::Database& mainDb, const QString& dataFolder)
{
    QSet<QString> present;
    for (const QString& name : templatesIn(dataFolder))
        present.insert(name.toUpper());
    const lm::QueryResult rows = mainDb.query(QStringLiteral("Select [Form_ID], [FileName] From [Forms]"));
    QVariantList gone;
    for (const auto& row : rows.rows)
        if (!present.contains(row.value(1).toString().toUpper()))
            gone.append(row.value(0));
    if (gone.isEmpty())
        return 0;
    lm::Transaction t(mainDb);
    for (const QVariant& id : gone)
        mainDb.execute(QStringLiteral("Delete From [Forms] Where [Form_ID] = ?"), {id});
    t.commit();
    return int(gone.size());
}

} // namespace maint
