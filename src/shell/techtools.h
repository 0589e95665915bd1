#pragma once
// What the technical toolbox does below its screen: the tables it offers, the
// viewer's query, the error and usage logs, the service addresses, the file
// patterns of its file list and the deletion of every template.
#include <QList>
#include <QString>
#include <QStringList>

namespace lm {
class Database;
}

namespace maint {

// The tables of a file the viewer offers: all but the engine's own ("MSys...")
// and "KPX_Server", in the file's order.
QStringList ViewerTables(lm::Database& db);
// The viewer's query of a table; the name is quoted, so any table opens.
QString ViewerQuery(const QString& table);

// The error log of the error-trapping kit in the program folder.
QString ErrorLogPath();
// The log's lines, each followed by CR LF. `exists` is false when there is no log.
QString ErrorLogText(const QString& path, bool* exists);

// The service addresses of the "Services" page: setting key, control and the
// default page on the maker's web server.
struct ServiceAddress {
    const char* key;
    const char* control;
    const char* page;
};
const QList<ServiceAddress>& ServiceAddresses();
QString ServiceAddressDefault(const ServiceAddress& a);

// Applies an "Error Tracking" value to the kit, as at start.
void ApplyErrorTracking(int mode);

// The file pattern of a file-type option: 0 "MDB", 1 "BAK", 2 "ZIP", 3 "ALL".
QString FilePattern(int option);
// The files of a folder that match a pattern ("*.mdb", "*.*", several split by ";").
QStringList ListFiles(const QString& folder, const QString& pattern);
// The size text of the file list's "File Size" label.
QString FileSizeText(qint64 bytes);

// Deletes every report and print-form template of the folder; the number deleted.
int DeleteAllTemplates(const QString& folder);

} // namespace maint
