/*
 * A modal, one-use dialog for a comment. ask builds the dialog, copies the entry in, runs exec and
 * returns the outcome. Each show requested by the program clears and focuses the edit box and
 * centres the window. OK calls AppendReestr with the typed text and reports any message through
 * the prompter before accepting. m_outcome stays empty when the dialog is closed any other way,
 * and this is how a caller tells the two cases apart.
 */
#include "commententrydialog.h"

#include "platform/prompter.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ravk
{

CommentEntryDialog::CommentEntryDialog(Database& catalogue, const QString& tableName,
                                       Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_db(catalogue), m_tableName(tableName), m_prompter(prompter),
      Edit1(new QLineEdit(this)), Button1(new QPushButton(u("OK"), this))
{
    setObjectName(QStringLiteral("Comment"));
    setWindowTitle(u("Комментарий"));
    setModal(true);
    // A fixed dialog frame: a close box, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &CommentEntryDialog::Button1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    // The width is fixed at 360 px. The height comes from the size hint, so it has to be taken
    // after the layout is filled.
    setFixedSize(360, sizeHint().height());
}

void CommentEntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore after minimising;
    // skipping them keeps the typed comment.
    if (event->spontaneous())
        return;
    FormActivate();
    centreOnScreen(*this);
}

void CommentEntryDialog::FormActivate()
{
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
}

void CommentEntryDialog::Button1Click()
{
    AppendReestr();
    // The dialog is accepted even when the outcome carries an error message; the caller reads the
    // outcome's fields to see what was done.
    accept();
}

void CommentEntryDialog::AppendReestr()
{
    // After this call m_outcome is always set, whatever the outcome holds.
    m_outcome = ravk::AppendReestr(m_db, m_tableName, entry, Edit1->text());
    if (!m_outcome->message.isEmpty())
        m_prompter.error(m_outcome->message);
}

std::optional<ReestrOutcome> CommentEntryDialog::ask(QWidget* parent, Database& catalogue,
                                                     const QString& tableName, Prompter& prompter,
                                                     const CommentEntry& entry)
{
    CommentEntryDialog dialog(catalogue, tableName, prompter, parent);
    // The entry must be set before exec, because OK reads it in AppendReestr.
    dialog.entry = entry;
    dialog.exec();
    // The outcome is copied out before the dialog is destroyed at the end of this function.
    return dialog.outcome();
}

} // namespace ravk
