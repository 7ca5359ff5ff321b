#pragma once

#include "catalog/commententry.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace ravk
{

class Database;
class Prompter;

// The comment dialog: asks for the comment of a saved list or report, then writes the list file
// (for a list) and adds or updates the file's catalogue row. It is created for one use; closing
// it by its close box saves nothing.
class CommentEntryDialog : public QDialog
{
    Q_OBJECT

  public:
    CommentEntryDialog(Database& catalogue, const QString& tableName, Prompter& prompter,
                       QWidget* parent = nullptr);

    // The file to register, filled by the caller before the dialog is shown.
    CommentEntry entry;

    // What OK did; nothing while the dialog has not been closed by OK.
    const std::optional<ReestrOutcome>& outcome() const { return m_outcome; }

    // Creates the dialog for `entry`, shows it modally and frees it; what OK did, or nothing when
    // the dialog was closed without it.
    static std::optional<ReestrOutcome> ask(QWidget* parent, Database& catalogue,
                                            const QString& tableName, Prompter& prompter,
                                            const CommentEntry& entry);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormActivate();
    void Button1Click();
    void AppendReestr();

    Database& m_db;
    QString m_tableName;
    Prompter& m_prompter;
    std::optional<ReestrOutcome> m_outcome;

    QLineEdit* Edit1;
    QPushButton* Button1;
};

} // namespace ravk
