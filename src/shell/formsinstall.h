#pragma once
// Installing print-form and report templates from a forms disk (a folder with
// forms.dat and the files it lists) into the data folder and the Forms table,
// without widgets. File names from forms.dat are bare names only and reach SQL
// as bound values.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lm {
class Database;
class OwnFolder;
}

namespace maint {

// The fields of a comma-separated text as the program's sequential input reads
// them: commas and line ends separate, a quoted text may hold commas, an
// unquoted field is trimmed.
QStringList ReadCommaFields(const QString& text);

// Type and TypeSub of a template by the last three letters of its name.
struct TemplateKind {
    int type = 2;
    std::optional<int> sub;
};
TemplateKind KindOfTemplate(const QString& fileName);

// The patterns of the template files (the file list's and the clean-up's).
const QStringList& FormsPatterns();

// What the installation tells its screen.
class InstallView {
public:
    virtual ~InstallView() = default;
    virtual void showOperation(const QString& text) = 0;
    virtual void setProgress(int percent) = 0;
    // Asks for disk number `disk`; false when the user gives up (Cancel).
    virtual bool askForDisk(int disk) = 0;
};

struct InstallOutcome {
    int installed = 0;
    int samples = 0;
    bool cancelled = false;
    // The error that stopped the installation (0 none).
    int errorNumber = 0;
    QString errorSource;
    QString errorDescription;
    // The files copied into the data folder.
    QStringList copied;
    // The names on the disk that were no plain files (a link, a pipe, a
    // folder), not installed; the index among them when it was one.
    QStringList leftOut;
    // The names the index lists that the programs keep for themselves in the
    // data folder (a database, a log, a lock…), not installed.
    QStringList ownNames;
    // The index was read and copied into the data folder.
    bool indexRead = false;
    // Every file the index lists is in the data folder.
    bool complete() const { return finished() && leftOut.isEmpty() && ownNames.isEmpty(); }
    // The index was gone through to its end: every file it lists was
    // installed or left out.
    bool finished() const { return indexRead && !cancelled && errorNumber == 0; }
};

// Copies <source>/forms.dat into the data folder and installs every file it
// lists. Each file is registered as it is copied; a missing file asks for
// the next disk (and opens the source's folder again). Only plain files of
// the disk are read; anything else under a name is left out, and so is a
// name the programs keep for themselves in the data folder.
InstallOutcome InstallForms(lm::OwnFolder& source, const QString& dataFolder, lm::Database& mainDb,
                            InstallView& view);

// Empties the data folder's Forms subfolder after an installation from it
// went through: forms.dat first, so a stop midway never leaves an index of
// files that are gone, then every other plain file. Links, pipes and folders
// stay, as they were left out.
void ClearFormsFolder(const lm::OwnFolder& forms);

// The message when the data folder's Forms subfolder is no folder of its own.
QString FormsFolderRefusedText(const QString& formsFolder);

// The note after an installation, naming what was left out.
QString InstalledNote(int installed, int samples, const QStringList& leftOut = {},
                      const QStringList& ownNames = {});

// Deletes every Forms row whose file is not a template of the data folder;
// the number deleted.
int PurgeForms(lm::Database& mainDb, const QString& dataFolder);

} // namespace maint
