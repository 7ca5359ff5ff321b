#pragma once

#include <QFileDialog>
#include <optional>

namespace ravk
{

class Prompter;

// The save dialog of a list or a report copy ("Запись списка на диск"): Qt's own file dialog in
// the program's look, which asks before replacing a file and takes a name only in a folder that
// exists. A name in a missing folder is refused in the dialog with a message, and the dialog stays
// open for another choice.
class ListSaveDialog : public QFileDialog
{
    Q_OBJECT

  public:
    // `filter` is the one name filter ("*.lst"), `suffix` the extension added to a name typed
    // without one; the dialog opens in `folder`.
    ListSaveDialog(QWidget* parent, Prompter& prompter, const QString& folder,
                   const QString& filter, const QString& suffix);

    // Shows the dialog modally: the chosen full file name, or nothing when it was cancelled.
    std::optional<QString> choose();

    void accept() override;

  private:
    Prompter& m_prompter;
};

// The message when the folder of a chosen name does not exist.
QString missingFolderMessage(const QString& folder);

} // namespace ravk
