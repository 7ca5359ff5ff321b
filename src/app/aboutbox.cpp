/*
 * Builds and runs the about dialog: the constructor assembles a coloured heading, the picture with
 * version and rights lines, the installation facts and two links into one layout, then fixes the
 * dialog's size from what the wrapped texts need. Link activation goes through openLink rather
 * than straight to the desktop. That way a click on the help link can close the box and leave
 * showAbout to open the help window over the parent once the box is gone, while any other link
 * goes to the replaceable opener.
 */
#include "aboutbox.h"

#include "platform/ui/helpwindow.h"
#include "platform/ui/icons.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace ravk
{

namespace
{

// Wider than the classic 228 pixels: the box also lists the classifiers and the data folder.
constexpr int kWidth = 320;

// Word wrap is on for every label made here, which is what lets the layout report a height for the
// fixed width at the end of the constructor.
QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    return label;
}

// The address is fully encoded and the visible text HTML-escaped, so neither can break the anchor
// markup; openLink later parses this same address back into a QUrl to compare it with m_help.
QString linkHtml(const QUrl& url, const QString& text)
{
    return QStringLiteral(
               "<a href=\"%1\" style=\"color:#0000FF; text-decoration:underline\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded), text.toHtmlEscaped());
}

// A path breaks after its separators when it does not fit on one line.
QString breakablePath(const QString& path)
{
    // Escaping comes before the insertion so that the zero-width-space entity added after each
    // forward slash stays markup instead of being escaped into visible text.
    QString shown = QDir::toNativeSeparators(path).toHtmlEscaped();
    shown.replace(QLatin1Char('/'), QStringLiteral("/&#8203;"));
    return shown;
}

} // namespace

AboutBox::AboutBox(const AboutInfo& info, QWidget* parent)
    : QDialog(parent), m_open([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(u("О программе"));
    // Only the context-help button is removed from the title bar; the other flags stay as the
    // platform gives them.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Heading panel.
    auto* heading = new QFrame(this);
    heading->setObjectName(QStringLiteral("Heading"));
    heading->setAutoFillBackground(true);
    QPalette pal = heading->palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x68));
    pal.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(pal);
    auto* name = new QLabel(QStringLiteral("RAVK"), heading);
    name->setObjectName(QStringLiteral("ProgramName"));
    QFont big = name->font();
    // The program name is drawn bold at 1.8 times the label's default point size; for example, a 9
    // pt font becomes 16.2 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    auto* subtitle = makeLabel(heading, "Subtitle",
                               u("Справочник общероссийских классификаторов "
                                 "технико-экономической информации"));
    auto* headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(12, 8, 12, 8);
    headingLayout->setSpacing(2);
    headingLayout->addWidget(name);
    headingLayout->addWidget(subtitle);

    // Picture, version and rights.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(programIcon().pixmap(64, 64));
    picture->setFixedSize(64, 64);
    QString version = info.version;
    if (version.isEmpty())
        version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(RAVK_VERSION);
    auto* versionLine = makeLabel(this, "VersionLine", u("Версия ") + version);
    auto* rightsLine = makeLabel(this, "RightsLine", u("© Разработчики RAVK. Все права защищены."));
    auto* facts = new QVBoxLayout;
    facts->setSpacing(4);
    facts->addWidget(versionLine);
    facts->addWidget(rightsLine);
    facts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(facts, 1);

    // The installation.
    const QString classifiers =
        info.classifiers.isEmpty() ? u("нет") : info.classifiers.join(QStringLiteral(", "));
    auto* installed =
        makeLabel(this, "Classifiers",
                  u("<b>Установлены классификаторы:</b> ") + classifiers.toHtmlEscaped());
    installed->setTextFormat(Qt::RichText);
    auto* folder = makeLabel(this, "DataFolder",
                             u("<b>Папка данных:</b> ") + (info.dataFolder.isEmpty()
                                                               ? u("не задана")
                                                               : breakablePath(info.dataFolder)));
    folder->setTextFormat(Qt::RichText);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The two links, to what is installed: the help and the folder of the documentation.
    const QFileInfo help(info.helpPath);
    // The two checks are separate: the help link needs the help file itself, while the folder link
    // needs only its folder, so a folder without the help file still gets a working folder link;
    // an empty help path gives neither.
    if (!info.helpPath.isEmpty() && help.isFile())
        m_help = QUrl::fromLocalFile(help.absoluteFilePath());
    if (!info.helpPath.isEmpty() && help.absoluteDir().exists())
        m_folder = QUrl::fromLocalFile(help.absolutePath());
    auto* helpLink = new QLabel(m_help.isEmpty() ? u("Справка не установлена")
                                                 : linkHtml(m_help, u("Содержание справки")),
                                this);
    helpLink->setObjectName(QStringLiteral("HelpLink"));
    auto* folderLink =
        new QLabel(m_folder.isEmpty() ? u("Папка документации не найдена")
                                      : linkHtml(m_folder, u("Папка справки и документации")),
                   this);
    folderLink->setObjectName(QStringLiteral("FolderLink"));
    folderLink->setToolTip(m_folder.isEmpty() ? QString()
                                              : QDir::toNativeSeparators(m_folder.toLocalFile()));
    // Only a label with an address becomes rich text and clickable; one whose address is empty
    // keeps the plain message set above. External opening is off so that every activation reaches
    // openLink.
    for (const auto& [link, url] : {std::pair{helpLink, m_help}, std::pair{folderLink, m_folder}}) {
        if (url.isEmpty())
            continue;
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setOpenExternalLinks(false);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QLabel::linkActivated, this, &AboutBox::openLink);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 12);
    body->setSpacing(8);
    body->addLayout(top);
    body->addWidget(installed);
    body->addWidget(folder);
    body->addWidget(helpLink);
    body->addWidget(folderLink);
    body->addSpacing(4);
    body->addWidget(ok, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addLayout(body);

    // Fixed size: the width is set, the height is what the wrapped texts need at that width.
    layout->activate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(kWidth)
                                                   : layout->totalSizeHint().height();
    setFixedSize(kWidth, height);
    centreOnScreen(*this);
    ok->setFocus();
}

void AboutBox::showAbout(QWidget* parent, const AboutInfo& info, Prompter* prompter)
{
    bool help = false;
    {
        // helpRequested is read while the box still exists; leaving the block destroys the box
        // before the help is opened below.
        AboutBox box(info, parent);
        box.exec();
        help = box.helpRequested();
    }
    // The help window opens over the main window, not over the closed box, so that it stays.
    if (help)
        HelpWindow::openHelp(parent, info.helpPath, HelpContents, prompter);
}

void AboutBox::openLink(const QString& link)
{
    const QUrl url(link);
    // The help link is recognised by its address, and only when a help file was found; accept()
    // closes the box with the flag set, and opening the help is left to showAbout.
    if (!m_help.isEmpty() && url == m_help) {
        m_helpRequested = true;
        accept();
        return;
    }
    // Any other address, such as the documentation folder, goes to the opener; its result is
    // ignored, and when the opener has been set empty nothing happens.
    if (m_open)
        m_open(url);
}

} // namespace ravk
