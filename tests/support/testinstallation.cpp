/*
 * Builds a throwaway installation inside a QTemporaryDir. The constructor points the environment
 * and the current directory into that folder, runs the installer's initialisation and then adds
 * the first classifier; addClassifier can be called again for more. setEnv records each variable's
 * old state before overwriting it, and the destructor restores the directory and then the
 * variables. Installer and database errors are caught and kept in m_error, which isValid() reads.
 */
#include "testinstallation.h"

#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "install/installation.h"
#include "platform/db/database.h"

#include <QDir>

namespace ravk::test
{

TestInstallation::TestInstallation(const QString& table, const std::vector<Row>& rows,
                                   const QStringList& textColumns)
{
    // Returning here leaves m_oldCwd empty and m_env unfilled, so the destructor changes nothing.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // Saved before setCurrent so the destructor can go back; an empty value means the directory
    // was never changed.
    m_oldCwd = QDir::currentPath();
    setEnv("RAVK_CONFIG_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    setEnv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    // Lists and reports go into the user's documents folder: here, never the real one.
    setEnv("XDG_DOCUMENTS_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("documents"))));
    setEnv("RAVK_NO_SPLASH", QByteArrayLiteral("1"));
    QDir::setCurrent(m_dir.path());

    try {
        admin::initInstallation();
    } catch (const admin::AdminError& e) {
        m_error = QString::fromUtf8(e.what());
        return;
    }
    // Its result is not checked here: a failure is already recorded in m_error and shows through
    // isValid().
    addClassifier(table, rows, textColumns);
}

bool TestInstallation::addClassifier(const QString& table, const std::vector<Row>& rows,
                                     const QStringList& textColumns)
{
    try {
        admin::ClassifierData data;
        data.table = table;
        const std::optional<Classifier> classifier = findClassifier(table);
        // With no columns given and a known table, the demo generator's text column names for that
        // classifier are used; an unknown table with no columns gets no text columns.
        const QStringList texts = textColumns.isEmpty() && classifier
                                      ? admin::demoTextColumnNames(classifier->index())
                                      : textColumns;
        data.columns = QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                                   QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")} +
                       texts;
        for (const Row& r : rows) {
            // A null parent is written as an empty field, as for a top-level row.
            QStringList fields{r.code, QString::number(r.level),
                               r.parent.isNull() ? QStringLiteral("") : r.parent, r.name};
            // Missing text values are padded with empty fields and extra ones are dropped, so
            // every row has exactly 4 + texts.size() fields, matching data.columns.
            for (int i = 0; i < texts.size(); ++i)
                fields << (i < r.texts.size() ? r.texts[i] : QStringLiteral(""));
            data.rows.push_back(fields);
        }
        // The database file is written into the temporary folder itself, named after the table.
        const QString dbPath = m_dir.filePath(table + QStringLiteral(".db"));
        admin::writeClassifierDatabase(data, dbPath, admin::installedDatabaseKey(),
                                       admin::FileLayout::standard());
        admin::installClassifier(table, dbPath);
        return true;
    } catch (const admin::AdminError& e) {
        m_error = QString::fromUtf8(e.what());
    } catch (const DatabaseError& e) {
        m_error = e.message();
    }
    return false;
}

TestInstallation::~TestInstallation()
{
    if (!m_oldCwd.isEmpty())
        QDir::setCurrent(m_oldCwd);
    // Walked in reverse so that a variable set twice ends with the state recorded by its first
    // setEnv, which is its state from before the installation.
    for (auto it = m_env.rbegin(); it != m_env.rend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void TestInstallation::setEnv(const char* name, const QByteArray& value)
{
    // Keeps whether the variable existed as well as its value, so a variable that was unset is
    // unset again rather than left as an empty string.
    m_env.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
}

QString TestInstallation::workFolder() const
{
    return admin::installationPaths().workFolder + QLatin1Char('/');
}

QString TestInstallation::userFolder() const
{
    return m_dir.filePath(QStringLiteral("documents/RAVK"));
}

QString TestInstallation::errorLogPath() const
{
    return m_dir.filePath(QStringLiteral("Error.log"));
}

} // namespace ravk::test
