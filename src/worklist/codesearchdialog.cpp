/*
 * Builds the modal search prompt and its static entry point. ask() makes the dialog on the stack,
 * sets the caption and label, and returns the edit's text only when exec() ends accepted. Every
 * show that is not spontaneous clears the edit, focuses it and centres the window.
 */
#include "codesearchdialog.h"

#include "platform/ui/windowplacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ravk
{

CodeSearchDialog::CodeSearchDialog(QWidget* parent)
    : QDialog(parent), Label1(new QLabel(this)), Edit1(new QLineEdit(this)),
      BitBtn1(new QPushButton(QString::fromUtf8("Найти"), this)),
      BitBtn2(new QPushButton(QString::fromUtf8("Отмена"), this))
{
    setObjectName(QStringLiteral("Search"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    setModal(true);

    // The window takes the background colour of tooltips.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1->setBuddy(Edit1);
    // Enter accepts through Find; Cancel does not become the default when it has focus.
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

void CodeSearchDialog::setLabelText(const QString& text)
{
    Label1->setText(text);
}

QString CodeSearchDialog::text() const
{
    return Edit1->text();
}

QString CodeSearchDialog::upperText() const
{
    return Edit1->text().toUpper();
}

void CodeSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, and those keep the typed text and the
    // position.
    if (event->spontaneous())
        return;
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
    centreOnScreen(*this);
}

std::optional<QString> CodeSearchDialog::ask(QWidget* parent, const QString& caption,
                                             const QString& label)
{
    CodeSearchDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    // Esc and the close box also end rejected, so they return nothing, as Cancel does.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed, not upper-cased.
    return dialog.text();
}

} // namespace ravk
