// The report commands of the main window on a real installation: "Формировать отчет" opens the
// settings window modally after capturing the list, and the names panel's print and clipboard
// buttons.

#include "app/QelMain.h"
#include "card/CodeCard.h"
#include "card/NamesPanel.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "report/QelReport.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QTest>
#include <QTimer>

using namespace ravk;
using namespace ravk::test;

namespace
{

using Started = StartedForm;

} // namespace

class TestReportCommands : public QObject
{
    Q_OBJECT

  private slots:
    void commandsAreEnabled();
    void reportCommandOpensTheWindowModally_data();
    void reportCommandOpensTheWindowModally();
    void clipboardGetsTheNames();
    void printGoesToTheChosenPrinter();
};

void TestReportCommands::commandsAreEnabled()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    for (Cmd id : {Cmd::MRepGen, Cmd::TBPrint, Cmd::TBClip})
        QVERIFY(s.form.action(id)->isEnabled());
    QVERIFY(s.form.reportWindow());
    QCOMPARE(s.form.reportWindow()->ReportRowCount(), 0);
}

void TestReportCommands::reportCommandOpensTheWindowModally_data()
{
    QTest::addColumn<bool>("allCodes");
    QTest::newRow("codes chosen in the window") << false;
    QTest::newRow("every code of the list") << true;
}

void TestReportCommands::reportCommandOpensTheWindowModally()
{
    QFETCH(bool, allCodes);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    Session& session = s.form.session();
    session.ReportAllCodes = allCodes;
    WorkingList& list = session.list;
    list.toggleMark(list.findCode(u("B")));
    list.setCodeSets(QStringLiteral("('A')"), QStringLiteral("('Z')"));
    const bool undoBefore = list.undoAvailable();

    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<TReportClass*>(QApplication::activeModalWidget());
        seen = w == s.form.reportWindow() && w->isVisible();
        if (w) {
            const auto* levels = w->findChild<QListWidget*>(QStringLiteral("Levels"));
            seen = seen && levels->count() == 8 && levels->isEnabled() == !allCodes;
            w->reject();
        }
    });
    s.run(Cmd::MRepGen);
    QVERIFY(seen);
    QVERIFY(!s.form.reportWindow()->isVisible());
    QCOMPARE(s.prompts->log, QStringList());
    QCOMPARE(list.undoAvailable(), undoBefore);
    if (allCodes) {
        QCOMPARE(list.unmarkedSet(), QStringLiteral("('A')"));
        QCOMPARE(list.markedSet(), QStringLiteral("('Z')"));
    } else {
        QCOMPARE(list.unmarkedSet(), u("('A','C')"));
        QCOMPARE(list.markedSet(), u("('B')"));
    }
}

void TestReportCommands::clipboardGetsTheNames()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    // The full mode: the panel holds the whole list.
    s.form.session().QuickNames = false;
    s.form.card()->namesPanel()->setQuickMode(false);
    s.form.RefreshNamesPanel();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    clipboard->setImage(picture);

    s.run(Cmd::TBClip);
    QCOMPARE(clipboard->text(), u("  •  A\r\n   СЕЛЬСКОЕ ХОЗЯЙСТВО\r\n  •  B\r\n   ДОБЫЧА "
                                  "ПОЛЕЗНЫХ ИСКОПАЕМЫХ\r\n  •  C\r\n   ОБРАБАТЫВАЮЩИЕ "
                                  "ПРОИЗВОДСТВА"));
    // Only the text is left on the clipboard.
    QVERIFY(!clipboard->mimeData()->hasImage());
    QCOMPARE(s.prompts->log, QStringList());

    // The list changes, the panel follows, and so does the next copy.
    WorkingList& list = s.form.session().list;
    list.setCurrentRow(list.findCode(u("B")));
    s.form.levelMoves().GoDown();
    s.run(Cmd::TBClip);
    QCOMPARE(clipboard->text(), u("  •  B 05\r\n   Добыча угля"));
}

void TestReportCommands::printGoesToTheChosenPrinter()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    const QString pdf = inst.path() + QStringLiteral("/names.pdf");
    s.prompts->printerChoice = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    s.run(Cmd::TBPrint);
    QCOMPARE(s.prompts->log, QStringList{QStringLiteral("print dialog")});
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The job is named after the classifier: "ОКВЭД" in the document's information.
    QVERIFY(bytes.contains(QByteArray("\xFE\xFF\x04\x1E\x04\x1A\x04\x12\x04\x2D\x04\x14", 12)));
}

QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
