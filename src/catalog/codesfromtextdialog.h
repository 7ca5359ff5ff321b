#pragma once

#include "catalog/codesfromtext.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace ravk
{

class NameIndex;
class WindowHost;

// The window of "Вставить коды" and "Коды из файла...": before anything changes it shows the codes
// found in the text with their names, in text order, the words that name no code here, the
// operation with the working list and whether the codes come in marked. OK applies it through the
// catalogue's own loading of a list (applyFoundCodes), with undo as after a loaded list.
class CodesFromTextDialog : public QDialog
{
    Q_OBJECT

  public:
    // `source` is the line above the codes: where the text came from.
    CodesFromTextDialog(WindowHost& host, std::shared_ptr<const NameIndex> index,
                        CodesFromText found, const QString& source, QWidget* parent);

    ListOperation mode() const;
    void setMode(ListOperation mode);
    bool comeMarked() const;
    const CodesFromText& found() const { return m_found; }
    TextCodesModel* model() const { return m_model; }

    void accept() override;

  private:
    void modeChanged();

    WindowHost& m_host;
    std::shared_ptr<const NameIndex> m_index;
    CodesFromText m_found;
    TextCodesModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPlainTextEdit* m_notFound = nullptr;
    QRadioButton* m_modes[4] = {};
    QCheckBox* m_marked = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace ravk
