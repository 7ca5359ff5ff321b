#include "ListSaveDialog.h"

#include "platform/prompter.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFileInfo>

namespace ravk
{

ListSaveDialog::ListSaveDialog(QWidget* parent, Prompter& prompter, const QString& folder,
                               const QString& filter, const QString& suffix)
    : QFileDialog(parent, u("Запись списка на диск"), folder, filter), m_prompter(prompter)
{
    setObjectName(QStringLiteral("LSave"));
    // Qt's own dialog, so that it looks and behaves alike everywhere.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(suffix);
}

std::optional<QString> ListSaveDialog::choose()
{
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return std::nullopt;
    return selectedFiles().constFirst();
}

void ListSaveDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.constFirst());
        // A typed folder name is the dialog's own business: it goes into that folder. A file name
        // needs a folder that is there, or nothing could be saved under it.
        if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
            m_prompter.error(missingFolderMessage(chosen.absolutePath()));
            return;
        }
    }
    QFileDialog::accept();
}

QString missingFolderMessage(const QString& folder)
{
    return u("Папка ") + QDir::toNativeSeparators(folder) +
           u(" не найдена.\r\nВыберите существующую папку.");
}

} // namespace ravk
