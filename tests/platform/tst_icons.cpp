#include "app/commandtable.h"
#include "platform/ui/icons.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

using namespace ravk;

namespace
{

// The commands on the main window's toolbar, as the command table puts them there.
QList<const CommandSpec*> toolbarCommands()
{
    QList<const CommandSpec*> out;
    for (const CommandSpec& c : commandTable()) {
        if (c.toolbarGroup >= 0)
            out << &c;
    }
    return out;
}

QImage render(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of pixels that are not transparent.
double coverage(const QImage& image)
{
    qsizetype painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return double(painted) / double(image.width() * image.height());
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

  private slots:
    void everyPictureIsDrawn_data();
    void everyPictureIsDrawn();
    void everyCommandHasItsPicture();
    void toolbarPicturesDiffer();
    void programIconForTheDesktop();
};

void TestIcons::everyPictureIsDrawn_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : commandIconNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Each picture loads from the built-in files and is drawn at the toolbar's size and at twice
// that (an SVG picture is drawn afresh for each size: without the SVG plugin it stays empty).
void TestIcons::everyPictureIsDrawn()
{
    QFETCH(QString, name);
    const QIcon icon = commandIcon(name);
    QVERIFY(!icon.isNull());
    for (int size : {24, 48}) {
        const QImage image = render(icon, size);
        QCOMPARE(image.size(), QSize(size, size));
        const double c = coverage(image);
        QVERIFY2(c > 0.1 && c < 0.95, qPrintable(QString::number(c)));
    }
}

// Every command of the table that names a picture has it, and every tool button shows one; a tool
// button's own name stands for the same picture as its command.
void TestIcons::everyCommandHasItsPicture()
{
    for (const CommandSpec& c : commandTable()) {
        const QString name = QString::fromLatin1(c.name);
        if (c.toolbarGroup >= 0)
            QVERIFY2(*c.icon, qPrintable(name));
        if (!*c.icon)
            continue;
        const QString icon = QString::fromLatin1(c.icon);
        QVERIFY2(commandIconNames().contains(icon), qPrintable(name));
        const QString button = QString::fromLatin1(c.button);
        if (!button.isEmpty() && button != icon)
            QVERIFY2(render(commandIcon(button), 24) == render(commandIcon(icon), 24),
                     qPrintable(button + QStringLiteral(" / ") + icon));
    }
}

// Commands side by side on the toolbar (mark all below, invert, delete marked) must be told
// apart by their pictures.
void TestIcons::toolbarPicturesDiffer()
{
    const QList<const CommandSpec*> commands = toolbarCommands();
    QVERIFY(commands.size() > 10);
    QList<QImage> images;
    for (const CommandSpec* c : commands)
        images << render(commandIcon(QString::fromLatin1(c->icon)), 24);
    for (qsizetype i = 0; i < images.size(); ++i) {
        for (qsizetype j = i + 1; j < images.size(); ++j)
            QVERIFY2(images[i] != images[j],
                     qPrintable(QString::fromLatin1(commands[i]->name) + QStringLiteral(" = ") +
                                QString::fromLatin1(commands[j]->name)));
    }
    QVERIFY(commandIcon(QStringLiteral("TBNoSuchButton")).isNull());
}

void TestIcons::programIconForTheDesktop()
{
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    for (int size : {16, 64, 256}) {
        const QImage image = render(icon, size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(coverage(image) > 0.8);
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
