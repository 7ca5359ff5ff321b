#pragma once

#include <QByteArray>
#include <QString>

namespace ravk::admin
{

// Where an installation lives. The data folder holds the catalogue, the classifier databases,
// the help and the work folder; the registry file in the configuration folder points at them.
struct InstallationPaths {
    QString configDir;
    QString registryFile;
    QString dataDir;
    QString catalogue;  // Catalog.db, a plain SQLite file
    QString workFolder; // no trailing slash
    QString helpFile;
    QString classifiersDir;
};
InstallationPaths installationPaths();

// True when the registry holds the product key with its database key.
bool isInstalled();

// Creates what the program expects to find: the configuration folder, the product key with
// "Help", "Path", "Upgrade" and "Key", the empty catalogue, the work folder and the help file.
// An existing installation is kept: values already in the registry stay, and an existing
// catalogue keeps its rows. Throws AdminError.
void initInstallation();

// Creates the catalogue file with its empty table Catalogue; an existing one keeps its rows.
// Throws AdminError or DatabaseError.
void createCatalogue(const QString& path);

// The database key of this installation, as the registry holds it. Throws AdminError when there
// is no installation.
QByteArray installedDatabaseKey();

// Registers a classifier database under the classifier's subkey: "Path", "PageSize" (the page
// size the file was written with, which the program must open it with) and "Help" when given,
// with absolute paths. `pageSize` 0: found out by opening the file with the installation's key
// at each page size in turn. The file must open with the key and hold the classifier's table.
// Throws AdminError for a table that is not one of the fourteen, a missing file, a file that is
// not that classifier's database under this installation's key, or a missing installation.
void installClassifier(const QString& table, const QString& dbPath,
                       const QString& helpPath = QString(), int pageSize = 0);

// Initialises when needed, then builds and registers all fourteen demonstration classifiers in
// the data folder's "classifiers" folder, and adds a sample report on the first classifier to
// the work folder and the catalogue.
void installDemo(int codes);

// The sample report's file name (without folder) in the work folder.
QString sampleReportFileName();

// A description of what is installed and where, for people; never contains the key.
QString statusText();

} // namespace ravk::admin
