#include "app/About.h"
#include "platform/utf8.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ravk;

class TestAbout : public QObject
{
    Q_OBJECT

  private slots:
    void showsTheInstallation();
    void linksOpenWithTheDesktop();
};

void TestAbout::showsTheInstallation()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    AboutInfo info;
    info.classifiers = {u("ОКВЭД"), u("ОКПД"), u("ТН ВЭД РФ")};
    info.dataFolder = QStringLiteral("/home/user/.local/share/ravk");
    TAboutBox box(info);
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
    TAboutBox empty(AboutInfo{QStringLiteral("2.3"), {}, {}});
    QCOMPARE(empty.findChild<QLabel*>(QStringLiteral("VersionLine"))->text(), u("Версия 2.3"));
    QVERIFY(empty.findChild<QLabel*>(QStringLiteral("Classifiers"))->text().endsWith(u("нет")));

    // Without a version from the caller or the application, the built version shows.
    QCoreApplication::setApplicationVersion(QString());
    TAboutBox built(AboutInfo{});
    const QString line = built.findChild<QLabel*>(QStringLiteral("VersionLine"))->text();
    QVERIFY2(line.startsWith(u("Версия ")) && line.at(7).isDigit(), qPrintable(line));

    // OK closes the box.
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(ok && ok->isDefault());
    QTimer::singleShot(0, ok, &QPushButton::click);
    QCOMPARE(box.exec(), int(QDialog::Accepted));
}

void TestAbout::linksOpenWithTheDesktop()
{
    TAboutBox box(AboutInfo{});
    QList<QUrl> opened;
    box.setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const char* name : {"WebLink", "MailLink"}) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label);
        // Drawn as an underlined blue link.
        QVERIFY(label->text().contains(QStringLiteral("color:#0000FF")));
        QVERIFY(label->text().contains(QStringLiteral("underline")));
        const QString href = label->text().section(QLatin1Char('"'), 1, 1);
        emit label->linkActivated(href);
    }
    QCOMPARE(opened, (QList<QUrl>{TAboutBox::webAddress(), TAboutBox::mailAddress()}));
    QCOMPARE(opened[0].scheme(), QStringLiteral("https"));
    QCOMPARE(opened[1].scheme(), QStringLiteral("mailto"));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
