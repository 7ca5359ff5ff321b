/*
 * Shows the program's modal message boxes, questions, printer dialog and font dialog, each
 * parented to `m_parent`. Every box is built on the stack and run with `exec`, so each call blocks
 * until the user closes it. `toAnswer` turns the standard button a question box returns into a
 * `Prompter::Answer`.
 */
#include "MessagePrompter.h"

#include "platform/utf8.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace ravk
{

namespace
{

QString title()
{
    // One caption for every box this class shows.
    return QStringLiteral("RAVK");
}

Prompter::Answer toAnswer(int button)
{
    // Only Yes, No and Cancel have their own answer; any other return code, such as the Ok of a
    // one-button box, becomes Ok.
    switch (button) {
    case QMessageBox::Yes:
        return Prompter::Answer::Yes;
    case QMessageBox::No:
        return Prompter::Answer::No;
    case QMessageBox::Cancel:
        return Prompter::Answer::Cancel;
    default:
        return Prompter::Answer::Ok;
    }
}

} // namespace

void MessagePrompter::message(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void MessagePrompter::error(const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, m_parent);
    // An empty `details` leaves the box with its main text alone, with no second paragraph.
    if (!details.isEmpty())
        box.setInformativeText(details);
    box.exec();
}

Prompter::Answer MessagePrompter::askYesNoCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    // Yes is the default button, so pressing Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return toAnswer(box.exec());
}

Prompter::Answer MessagePrompter::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return toAnswer(box.exec());
}

Prompter::Answer MessagePrompter::askYesNoError(const QString& text)
{
    // The same Yes/No question as `askYesNo`, shown with the critical icon.
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return toAnswer(box.exec());
}

bool MessagePrompter::offer(const QString& text, const QString& details, const QString& action)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, m_parent);
    if (!details.isEmpty()) {
        box.setInformativeText(details);
        // The details are made selectable so the user can copy them out of the box.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // `exec` returns no standard button code for a custom button, so the click is read back with
    // `clickedButton`.
    QPushButton* act = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // True only when the action button was pressed; Ok or closing the box gives false.
    return box.clickedButton() == act;
}

void MessagePrompter::beep()
{
    QApplication::beep();
}

bool MessagePrompter::choosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, m_parent);
    // True only when the dialog is accepted; the dialog works on the caller's `printer` itself.
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QFont> MessagePrompter::chooseFont(const QFont& initial)
{
    // The dialog lists the installed families: it opens on the one that stands in for a family
    // that is not installed (the program's "MS Sans Serif").
    const QFontInfo shown(initial);
    // The start font keeps every property of `initial` except its family and style, which become
    // those the font actually resolves to.
    QFont start = initial;
    start.setFamily(shown.family());
    start.setStyleName(shown.styleName());
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, start, m_parent, u("Шрифт"));
    // A cancelled dialog gives no font, so the caller keeps its current one.
    if (!ok)
        return std::nullopt;
    return font;
}

} // namespace ravk
