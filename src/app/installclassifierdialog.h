#pragma once

#include "install/csvreader.h"
#include "jobdialog.h"

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ravk
{

class Prompter;

namespace admin
{
struct Violation;
} // namespace admin

// The installer window: a classifier imported from a folder of CSV files and installed, as
// ravk-admin import and install do, with a progress bar. The user chooses the classifier (by its
// Russian name), the folder, the encoding (guessed from the files and shown) and the edition's
// label. Every refusal of the importer is listed with its file, line and reason, and can be
// copied; nothing is installed then. Replacing an installed classifier asks first and says what
// is there now; one that another copy of the program has open is not replaced.
class InstallClassifierDialog : public JobDialog
{
    Q_OBJECT

  public:
    // `openTable`: the classifier this copy has open (empty: none), which may be replaced.
    InstallClassifierDialog(Prompter& prompter, const QString& openTable,
                            QWidget* parent = nullptr);
    ~InstallClassifierDialog() override;

    // The window closes by itself once a classifier is installed (the first start goes on then).
    void setCloseWhenInstalled(bool close) { m_closeWhenInstalled = close; }

    // The classifier installed by the window, when one was.
    std::optional<QString> installedTable() const { return m_installedTable; }
    // The installed classifier is the one this copy has open: the program starts again with it.
    bool replacedOpenClassifier() const
    {
        return m_installedTable && !m_openTable.isEmpty() && *m_installedTable == m_openTable;
    }
    // Picks a classifier by table name and a folder, as the user does in the window.
    void choose(const QString& table, const QString& folder);
    // "Установить".
    void BInstallClick();

  private:
    QString currentTable() const;
    void classifierChanged();
    void folderChanged();
    void browse();
    void showProblems(const std::vector<admin::Violation>& problems);
    QString problemsText(bool selectedOnly) const;
    void copyProblems(bool selectedOnly);
    void jobFinished() override;
    QList<QWidget*> controls() const override;

    Prompter& m_prompter;
    QString m_openTable;
    bool m_closeWhenInstalled = false;
    bool m_editionTyped = false; // the user wrote the label: a new folder no longer changes it
    std::optional<QString> m_installedTable;
    QString m_jobTable;
    std::shared_ptr<qsizetype> m_importedCodes;

    QComboBox* m_classifier;
    QLabel* m_installed;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QLabel* m_files;
    QComboBox* m_encoding;
    QLabel* m_encodingNote;
    QLineEdit* m_edition;
    QTreeWidget* m_problems;
    QPushButton* m_copy;
    QPushButton* m_install;
    QPushButton* m_close;
};

} // namespace ravk
