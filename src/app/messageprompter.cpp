#include "messageprompter.h"

#include "platform/utf8.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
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
    return QStringLiteral("RAVK");
}

// What a title bar holds beside the title: the window's icon and its buttons, with their gaps.
constexpr int kTitleBarRoom = 180;

// A box is made wide enough for its title and the title bar's icon and buttons: a box with a
// short text is otherwise as narrow as the text, and the window manager cuts the title ("R…").
void makeRoomForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    const int width = titleFont.horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    // A spacer under everything: the box's own sizing reads the layout's minimum width.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Shows the box with room for its title; the button it was closed with.
int execBox(QMessageBox& box)
{
    makeRoomForTitle(box);
    return box.exec();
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

// Qt's own file dialog, so that it looks and behaves alike everywhere. A save dialog refuses a name
// that refusedSaveName() objects to and stays open.
class FileDialog : public QFileDialog
{
  public:
    FileDialog(QWidget* parent, Prompter& prompter, const FileChoice& choice)
        : QFileDialog(parent, choice.title, choice.folder,
                      choice.filters.join(QStringLiteral(";;"))),
          m_prompter(prompter), m_saving(choice.kind == FileChoice::Kind::Save)
    {
        setObjectName(choice.name);
        setOption(QFileDialog::DontUseNativeDialog);
        switch (choice.kind) {
        case FileChoice::Kind::Open:
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(QFileDialog::ExistingFile);
            break;
        case FileChoice::Kind::Save:
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            setDefaultSuffix(choice.suffix);
            break;
        case FileChoice::Kind::Folder:
            setFileMode(QFileDialog::Directory);
            setOption(QFileDialog::ShowDirsOnly);
            break;
        }
        if (!choice.proposed.isEmpty())
            selectFile(choice.proposed);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (m_saving && !files.isEmpty()) {
            const QString refusal = refusedSaveName(files.constFirst());
            if (!refusal.isEmpty()) {
                m_prompter.error(refusal);
                return;
            }
        }
        QFileDialog::accept();
    }

  private:
    Prompter& m_prompter;
    bool m_saving;
};

} // namespace

void MessagePrompter::message(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, m_parent);
    execBox(box);
}

void MessagePrompter::error(const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, m_parent);
    if (!details.isEmpty()) {
        // The details are a path or a reason the user may want to copy.
        box.setInformativeText(details);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    execBox(box);
}

Prompter::Answer MessagePrompter::askYesNoCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    return toAnswer(execBox(box));
}

Prompter::Answer MessagePrompter::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return toAnswer(execBox(box));
}

Prompter::Answer MessagePrompter::askYesNoError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return toAnswer(execBox(box));
}

bool MessagePrompter::offer(const QString& text, const QString& details, const QString& action)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, m_parent);
    if (!details.isEmpty()) {
        box.setInformativeText(details);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QPushButton* act = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    execBox(box);
    return box.clickedButton() == act;
}

void MessagePrompter::beep()
{
    QApplication::beep();
}

bool MessagePrompter::choosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QFont> MessagePrompter::chooseFont(const QFont& initial)
{
    // The dialog lists the installed families: it opens on the one that stands in for a family
    // that is not installed (the program's "MS Sans Serif").
    const QFontInfo shown(initial);
    QFont start = initial;
    start.setFamily(shown.family());
    start.setStyleName(shown.styleName());
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, start, m_parent, u("Шрифт"));
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QString> MessagePrompter::chooseFile(const FileChoice& choice)
{
    FileDialog dialog(m_parent, *this, choice);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace ravk
