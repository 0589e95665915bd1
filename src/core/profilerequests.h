#pragma once
// The employees' profiles written through the server, telling whether it
// took the write: it takes them only from a log-on allowed to change
// profiles, under a user name of their own, and writes nothing otherwise.
#include <QString>

class QListWidget;

namespace lmbas {

// SaveUserProfile ("Profile Saved!" when the server confirms); false when the
// server refused it.
bool SaveUserProfileConfirmed(const QString& employeeID, const QString& userName, const QString& password,
                              const QString& rights, QListWidget* reportList);
// DeleteUserProfile; false when the server refused it.
bool DeleteUserProfileConfirmed(const QString& employeeID);

} // namespace lmbas
