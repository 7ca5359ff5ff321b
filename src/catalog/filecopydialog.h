#pragma once

#include "catalog/filecopy.h"

#include <QDialog>
#include <optional>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace ravk
{

class Database;
class Prompter;

// The copy dialog: copies or moves the file of a catalogue row into a folder chosen in a folder
// tree and keeps the catalogue in step. It is created for one use by the catalogue window.
class FileCopyDialog : public QDialog
{
    Q_OBJECT

  public:
    // `row` is the catalogue row of the file, its Keyword the catalogue window's classifier.
    FileCopyDialog(Database& catalogue, Prompter& prompter, const CatalogueRow& row, bool moveMode,
                   QWidget* parent = nullptr);

    const CatalogueRow& entry() const { return m_entry; }
    // The folder chosen in the tree.
    QString chosenFolder() const;
    // Makes `folder` the chosen one, as a click in the tree does.
    void chooseFolder(const QString& folder);
    // What OK did; nothing while the dialog has not been closed by OK.
    const std::optional<FileCopyOutcome>& outcome() const { return m_outcome; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FC_OKClick();
    // False when the user would not have a file replaced: nothing was done.
    bool CopyOrMove();
    void folderChosen();
    // Scrolls the tree to the chosen folder.
    void showChosenFolder();
    // Scrolls to the chosen folder again while the tree is being filled.
    void followChosen();

    Database& m_db;
    Prompter& m_prompter;
    CatalogueRow m_entry;
    bool m_moveMode;
    std::optional<FileCopyOutcome> m_outcome;
    bool m_choosing = false;  // the folder is being chosen by the program, not the user
    bool m_following = false; // the tree keeps the chosen folder in view while it fills

    QLabel* FC_Label1;
    QLabel* FC_Label2;
    QLabel* FC_Label3;
    QLabel* FC_Label4;
    QFileSystemModel* m_folders;
    QTreeView* DirectoryListBox1;
    QPushButton* FC_OK;
    QPushButton* FC_C;
};

} // namespace ravk
