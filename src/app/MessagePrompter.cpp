#include "MessagePrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace ravk
{

namespace
{

QString title()
{
    return QStringLiteral("RAVK");
}

Prompter::Answer toAnswer(int button)
{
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

void MessagePrompter::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

Prompter::Answer MessagePrompter::askYesNoCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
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
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return toAnswer(box.exec());
}

void MessagePrompter::beep()
{
    QApplication::beep();
}

} // namespace ravk
