#include "platform/ui/Icons.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

using namespace ravk;

namespace
{

// The toolbar buttons of the main window, each with the menu item of the same command (empty:
// the button has no menu item of its own).
const QList<QPair<QString, QString>>& toolbarCommands()
{
    static const QList<QPair<QString, QString>> commands = {
        {QStringLiteral("TBNext"), QStringLiteral("MGDown")},
        {QStringLiteral("TBPrior"), QStringLiteral("MGUp")},
        {QStringLiteral("TBTop"), QStringLiteral("MGTop")},
        {QStringLiteral("TBAllDown"), QStringLiteral("MAllDownSel")},
        {QStringLiteral("TBAllDownUn"), QStringLiteral("MAllDownUn")},
        {QStringLiteral("TBSelect"), QStringLiteral("MASel")},
        {QStringLiteral("TBUnselect"), QStringLiteral("MNSel")},
        {QStringLiteral("TBReverse"), QStringLiteral("MISel")},
        {QStringLiteral("TBDelete"), QStringLiteral("MDel")},
        {QStringLiteral("TBSelDel"), QStringLiteral("MSDel")},
        {QStringLiteral("TBUnSelDel"), QStringLiteral("MUDel")},
        {QStringLiteral("TBFind"), QStringLiteral("MFind")},
        {QStringLiteral("TBContext"), QStringLiteral("MContext")},
        {QStringLiteral("TBF3"), QStringLiteral("MFCont")},
        {QStringLiteral("TBCSearch"), QStringLiteral("MSearch")},
        {QStringLiteral("TBOpen"), QStringLiteral("MLLoad")},
        {QStringLiteral("TBSave"), QStringLiteral("MLSave")},
        {QStringLiteral("TBPrint"), QString()},
        {QStringLiteral("TBClip"), QString()},
        {QStringLiteral("TBExit"), QStringLiteral("MExit")},
    };
    return commands;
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
    void toolbarPicturesDiffer();
    void programIconForTheDesktop();
};

void TestIcons::everyPictureIsDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sameAs");
    for (const auto& [button, item] : toolbarCommands())
        QTest::newRow(qPrintable(button)) << button << item;
    for (const char* item :
         {"MUndo", "MOptions", "MFont", "MContent", "MKeyboard", "MDoc", "MAbout", "MTreeView",
          "MRepGen", "HelpBack", "HelpForward", "BUp", "BDown", "frComboEdit1"})
        QTest::newRow(item) << QString::fromLatin1(item) << QString();
}

// Each picture loads from the built-in files and is drawn at the toolbar's size and at twice
// that (an SVG picture is drawn afresh for each size: without the SVG plugin it stays empty).
void TestIcons::everyPictureIsDrawn()
{
    QFETCH(QString, name);
    QFETCH(QString, sameAs);
    QVERIFY(commandIconNames().contains(name));
    const QIcon icon = commandIcon(name);
    QVERIFY(!icon.isNull());
    for (int size : {24, 48}) {
        const QImage image = render(icon, size);
        QCOMPARE(image.size(), QSize(size, size));
        const double c = coverage(image);
        QVERIFY2(c > 0.1 && c < 0.95, qPrintable(QString::number(c)));
    }
    if (!sameAs.isEmpty())
        QCOMPARE(render(commandIcon(sameAs), 24), render(icon, 24));
}

// Commands side by side on the toolbar (mark all below, invert, delete marked) must be told
// apart by their pictures.
void TestIcons::toolbarPicturesDiffer()
{
    QList<QImage> images;
    for (const auto& command : toolbarCommands())
        images << render(commandIcon(command.first), 24);
    for (qsizetype i = 0; i < images.size(); ++i) {
        for (qsizetype j = i + 1; j < images.size(); ++j)
            QVERIFY2(images[i] != images[j],
                     qPrintable(toolbarCommands()[i].first + QStringLiteral(" = ") +
                                toolbarCommands()[j].first));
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
