#include "app/aboutbox.h"
#include "platform/ui/helpwindow.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testfiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ravk;

class TestAbout : public QObject
{
    Q_OBJECT

  private slots:
    void showsTheInstallation();
    void linksLeadToTheInstalledHelp();
    void missingHelpIsNoLink_data();
    void missingHelpIsNoLink();
    void helpLinkOpensTheHelpOverTheMainWindow();
};

namespace
{

QString labelText(const AboutBox& box, const char* name)
{
    const auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// The address a link label leads to.
QString hrefOf(const AboutBox& box, const char* name)
{
    return labelText(box, name).section(QLatin1Char('"'), 1, 1);
}

// A help file in a folder of its own, as the installation puts it.
QString writeHelp(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("help"));
    const QString path = dir.filePath(QStringLiteral("help/ravk.html"));
    return test::writeBytes(path, "<html><body><h1 id=\"contents\">RAVK</h1></body></html>")
               ? path
               : QString();
}

} // namespace

void TestAbout::showsTheInstallation()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    AboutInfo info;
    info.classifiers = {u("ОКВЭД"), u("ОКПД"), u("ТН ВЭД РФ")};
    info.dataFolder = QStringLiteral("/home/user/.local/share/ravk");
    AboutBox box(info);
    const auto text = [&box](const char* name) {
        const auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    QCOMPARE(text("ProgramName"), QStringLiteral("RAVK"));
    QCOMPARE(text("VersionLine"), u("Версия 0.1"));
    QVERIFY(text("RightsLine").startsWith(QStringLiteral("©")));
    QVERIFY(text("Classifiers").contains(u("ОКВЭД, ОКПД, ТН ВЭД РФ")));
    // The path may break after its separators, but it reads as the path.
    QString folder = text("DataFolder");
    folder.remove(QStringLiteral("&#8203;"));
    QVERIFY(folder.contains(info.dataFolder));
    QVERIFY(!box.findChild<QLabel*>(QStringLiteral("Picture"))->pixmap().isNull());

    // Fixed size, at least as wide as designed, tall enough for what it shows.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(box.width() >= 228);
    QVERIFY(box.height() >= box.sizeHint().height() - 1);

    // A version given by the caller wins; nothing installed still says so.
    AboutBox empty(AboutInfo{QStringLiteral("2.3"), {}, {}, {}});
    QCOMPARE(empty.findChild<QLabel*>(QStringLiteral("VersionLine"))->text(), u("Версия 2.3"));
    QVERIFY(empty.findChild<QLabel*>(QStringLiteral("Classifiers"))->text().endsWith(u("нет")));

    // Without a version from the caller or the application, the built version shows.
    QCoreApplication::setApplicationVersion(QString());
    AboutBox built(AboutInfo{});
    const QString line = built.findChild<QLabel*>(QStringLiteral("VersionLine"))->text();
    QVERIFY2(line.startsWith(u("Версия ")) && line.at(7).isDigit(), qPrintable(line));

    // OK closes the box.
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(ok && ok->isDefault());
    QTimer::singleShot(0, ok, &QPushButton::click);
    QCOMPARE(box.exec(), int(QDialog::Accepted));
}

// Both links lead somewhere that exists: the help file and the folder it was installed in.
void TestAbout::linksLeadToTheInstalledHelp()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AboutInfo info;
    info.helpPath = writeHelp(dir);
    QVERIFY(!info.helpPath.isEmpty());
    AboutBox box(info);
    QList<QUrl> opened;
    box.setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const char* name : {"HelpLink", "FolderLink"}) {
        // Drawn as an underlined blue link to a local file or folder that exists.
        const QString text = labelText(box, name);
        QVERIFY2(text.contains(QStringLiteral("color:#0000FF")), name);
        QVERIFY2(text.contains(QStringLiteral("underline")), name);
        const QUrl url(hrefOf(box, name));
        QVERIFY2(url.isLocalFile() && QFileInfo::exists(url.toLocalFile()), name);
    }
    QCOMPARE(QUrl(hrefOf(box, "HelpLink")).toLocalFile(), info.helpPath);
    QCOMPARE(QUrl(hrefOf(box, "FolderLink")).toLocalFile(), dir.filePath(QStringLiteral("help")));
    QVERIFY(labelText(box, "HelpLink").contains(u("Содержание справки")));

    // The folder opens in the desktop's file manager; the box stays.
    box.show();
    emit box.findChild<QLabel*>(QStringLiteral("FolderLink"))
        ->linkActivated(hrefOf(box, "FolderLink"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("help")))});
    QVERIFY(box.isVisible());
    QVERIFY(!box.helpRequested());
    // The help link closes the box, which then opens the help in the program's own window.
    emit box.findChild<QLabel*>(QStringLiteral("HelpLink"))->linkActivated(hrefOf(box, "HelpLink"));
    QVERIFY(box.helpRequested());
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(opened.size(), 1);
}

void TestAbout::missingHelpIsNoLink_data()
{
    QTest::addColumn<QString>("helpPath");
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("no help in the registry") << QString() << false;
    QTest::newRow("help file deleted") << QStringLiteral("ravk.html") << true;
    QTest::newRow("help folder deleted") << QStringLiteral("gone/ravk.html") << false;
}

// A link to nothing would lead nowhere: it is shown as a plain text that says what is missing.
void TestAbout::missingHelpIsNoLink()
{
    QFETCH(QString, helpPath);
    QFETCH(bool, folderThere);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AboutInfo info;
    if (!helpPath.isEmpty())
        info.helpPath = dir.filePath(helpPath);
    AboutBox box(info);
    QCOMPARE(labelText(box, "HelpLink"), u("Справка не установлена"));
    QVERIFY(box.helpAddress().isEmpty());
    QCOMPARE(labelText(box, "FolderLink").contains(QStringLiteral("<a ")), folderThere);
    if (!folderThere)
        QCOMPARE(labelText(box, "FolderLink"), u("Папка документации не найдена"));
}

void TestAbout::helpLinkOpensTheHelpOverTheMainWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AboutInfo info;
    info.helpPath = writeHelp(dir);
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool clicked = false;
    QTimer::singleShot(0, &main, [&clicked] {
        auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        clicked = true;
        box->openLink(box->helpAddress().toString());
    });
    test::RecordingPrompter prompts;
    AboutBox::showAbout(&main, info, &prompts);
    QVERIFY(clicked);
    // The box is gone; the help stays, at its contents, as a window of the main window.
    HelpWindow* help = HelpWindow::instance(&main);
    QVERIFY(help->isVisible());
    QCOMPARE(QFileInfo(help->currentFile()).canonicalFilePath(),
             QFileInfo(info.helpPath).canonicalFilePath());
    QCOMPARE(help->parentWidget(), &main);
    QCOMPARE(prompts.log, QStringList());
    help->close();
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
