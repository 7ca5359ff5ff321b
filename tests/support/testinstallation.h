#pragma once

#include "fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace ravk::test
{

// A real installation in a temporary folder for tests that start the main window: the
// configuration folder, the data folder with its catalogue and work folder, and one encrypted
// classifier database built from the given rows and registered in the registry. While it lives,
// RAVK_CONFIG_DIR, XDG_DATA_HOME and XDG_DOCUMENTS_DIR (where lists and reports go) point into
// the folder, RAVK_NO_SPLASH is set and the current directory is the folder (so Error.log lands
// there); all of them are restored on destruction.
class TestInstallation
{
  public:
    // `textColumns` empty: the text columns the program reads for that classifier.
    TestInstallation(const QString& table, const std::vector<Row>& rows,
                     const QStringList& textColumns = QStringList());
    ~TestInstallation();
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    // Builds and registers one more classifier database; false (and error()) on failure.
    bool addClassifier(const QString& table, const std::vector<Row>& rows,
                       const QStringList& textColumns = QStringList());

    // False when the folder or the installation could not be made; error() says why.
    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    // The work folder with a trailing slash, as the program joins file names to it.
    QString workFolder() const;
    QString errorLogPath() const;
    // "RAVK" in the documents folder: where lists and reports go until the user saves elsewhere.
    QString userFolder() const;

  private:
    struct SavedEnv {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    void setEnv(const char* name, const QByteArray& value);

    QTemporaryDir m_dir;
    std::vector<SavedEnv> m_env;
    QString m_oldCwd;
    QString m_error;
};

} // namespace ravk::test
