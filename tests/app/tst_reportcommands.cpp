// The report commands of the main window on a real installation: "Формировать отчет" opens the
// settings window modally after capturing the list, and the names panel's print and clipboard
// buttons.

#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/namesmodel.h"
#include "card/namespanel.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "report/namesprint.h"
#include "report/reportsettingswindow.h"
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
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace ravk;
using namespace ravk::test;

namespace
{

using Started = StartedForm;

// `n` codes of one level, more than the names panel shows at once.
std::vector<Row> manyCodes(int n)
{
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                        1,
                        QString(),
                        u("Группа занятий номер %1").arg(i),
                        {}});
    return rows;
}

// The page objects of a PDF file ("/Type /Page", not the page tree "/Type /Pages").
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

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
    void quickModeStillGivesEveryCode_data();
    void quickModeStillGivesEveryCode();
};

void TestReportCommands::commandsAreEnabled()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    for (Cmd id : {Cmd::MakeReport, Cmd::PrintNames, Cmd::CopyNames})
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
        auto* w = qobject_cast<ReportSettingsWindow*>(QApplication::activeModalWidget());
        seen = w == s.form.reportWindow() && w->isVisible();
        if (w) {
            const auto* levels = w->findChild<QListWidget*>(QStringLiteral("Levels"));
            seen = seen && levels->count() == 8 && levels->isEnabled() == !allCodes;
            w->reject();
        }
    });
    s.run(Cmd::MakeReport);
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

    s.run(Cmd::CopyNames);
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
    s.run(Cmd::CopyNames);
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
    s.run(Cmd::PrintNames);
    QCOMPARE(s.prompts->log, QStringList{QStringLiteral("print dialog")});
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The job is named after the classifier: "ОКВЭД" in the document's information.
    QVERIFY(bytes.contains(QByteArray("\xFE\xFF\x04\x1E\x04\x1A\x04\x12\x04\x2D\x04\x14", 12)));
}

void TestReportCommands::quickModeStillGivesEveryCode_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("clipboard") << false;
    QTest::newRow("print") << true;
}

// In the quick mode the panel shows only the codes that fit; printing and copying still take
// every code of the working list, laid out as the full mode lays them out.
void TestReportCommands::quickModeStillGivesEveryCode()
{
    QFETCH(bool, print);
    TestInstallation inst(QStringLiteral("OKZ"), manyCodes(300));
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    s.showActive();
    s.form.session().QuickNames = true;
    s.form.card()->namesPanel()->setQuickMode(true);
    WorkingList& list = s.form.session().list;
    list.setCurrentRow(list.findCode(QStringLiteral("100")));
    s.form.RefreshNamesPanel();
    const int shown = s.form.card()->namesPanel()->namesModel()->lineCount() / 2;
    QVERIFY2(shown > 0 && shown < 300, qPrintable(QString::number(shown)));

    // The whole list as the full mode shows it.
    NamesModel whole;
    whole.fill(list.records(), 0, list.count());
    QCOMPARE(whole.lineCount(), 600);
    if (!print) {
        s.run(Cmd::CopyNames);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, namesPlainText(whole));
        QVERIFY(copied.startsWith(u("  •  001\r\n   Группа занятий номер 1\r\n")));
        QVERIFY(copied.endsWith(u("  •  300\r\n   Группа занятий номер 300")));
        QCOMPARE(s.prompts->log, QStringList());
        return;
    }
    const QString pdf = inst.path() + QStringLiteral("/names.pdf");
    s.prompts->printerChoice = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    s.run(Cmd::PrintNames);
    QCOMPARE(s.prompts->log, QStringList{QStringLiteral("print dialog")});
    // As many pages as the whole list takes in the panel's font.
    const QString expected = inst.path() + QStringLiteral("/whole.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(expected);
        QVERIFY(printNames(whole, s.form.card()->namesPanel()->font(), printer));
    }
    QVERIFY(pdfPages(expected) > 1);
    QCOMPARE(pdfPages(pdf), pdfPages(expected));
}

QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
