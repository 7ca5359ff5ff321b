#pragma once

#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/csvreader.h"
#include "install/importer.h"
#include "install/progress.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ravk
{
class Registry;
}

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

// An installation without classifiers: no registry file, no product key in it, or no classifier
// registered with a "Path". Such an installation is not damaged, only not yet set up.
bool installationEmpty(const Registry& registry);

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

// A registered classifier: its database and what is known of its data (the import record the
// installation copied beside "Path"; empty fields when the database carried none).
struct InstalledClassifier {
    QString table;
    QString path;
    ImportRecord record;
};
std::optional<InstalledClassifier> installedClassifier(const QString& table);

// What is installed now, for people: "редакция «…», импорт 13.12.2025, из /folder", the parts
// that are known; the database file when nothing is.
QString describeInstalled(const InstalledClassifier& installed);

// Thrown when classifiers are installed already and the caller did not ask to replace them: one
// problem per classifier, saying what is there now.
class AlreadyInstalled : public AdminError
{
  public:
    explicit AlreadyInstalled(std::vector<InstalledClassifier> installed);
    const std::vector<InstalledClassifier>& installed() const { return m_installed; }

  private:
    std::vector<InstalledClassifier> m_installed;
};

// Registers a classifier database under the classifier's subkey: "Path", "PageSize" (the page
// size the file was written with, which the program must open it with), "Help" when given, with
// absolute paths, and the database's import record as "Edition", "Source" and "Imported".
// `pageSize` 0: found out by opening the file with the installation's key at each page size in
// turn. The file must open with the key and hold the classifier's table. A classifier that is
// installed already is replaced only when `replace` is set (else AlreadyInstalled), and never
// while another copy of the program has it open. Throws AdminError for a table that is not one
// of the fourteen, a missing file, a file that is not that classifier's database under this
// installation's key, or a missing installation.
void installClassifier(const QString& table, const QString& dbPath,
                       const QString& helpPath = QString(), int pageSize = 0, bool replace = false);

// What the installer window asks for: a classifier imported from a folder of CSV files, or from
// the table its publisher gives out, into the installation's data folder and registered.
struct ImportRequest {
    QString table;
    QString fromDir;
    CsvEncoding encoding = CsvEncoding::Utf8;
    QString edition; // empty: the folder's name (the file's name for a publisher's table)
    bool replace = false;
    // A publisher's table instead of the folder: the file, and how to read it (what is not given
    // there is guessed from the file; `encoding` is not used).
    QString fromFile;
    PublisherTableOptions tableOptions;
};

// Imports and installs in one go. The database is written beside the classifiers of the data
// folder under a name of its own and moved into place only when it is complete and opens; a
// refused import, or any failure, leaves the installation as it was (an AdminError then carries
// every problem with its file and line). Initialises the installation when needed.
ImportSummary importAndInstall(const ImportRequest& request, const Progress& progress = {});

// Initialises when needed, then builds and registers all fourteen demonstration classifiers in
// the data folder's "classifiers" folder, and adds a sample report on the first classifier to
// the work folder and the catalogue. When classifiers are installed already, nothing is done
// unless `replace` is set (AlreadyInstalled names them all).
void installDemo(int codes, bool replace = false, const Progress& progress = {});

// The sample report's file name (without folder) in the work folder.
QString sampleReportFileName();

// A description of what is installed and where, for people; never contains the key.
QString statusText();

} // namespace ravk::admin
