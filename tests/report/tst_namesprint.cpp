// Printing and copying the names panel: the plain text with CR LF, the printed pages (to a PDF
// file, read back by counting its page objects), the job's title, the colours, a cancelled
// dialog and the printer error.

#include "card/namesmodel.h"
#include "platform/db/recordset.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "report/namesprint.h"
#include "report/namesprintdialog.h"

#include <QFile>
#include <QFont>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace ravk;

namespace
{

// `count` codes "01.001", "01.002", ... with names; a long name is wider than a page.
RecordSet rowsOf(int count, bool longNames = false)
{
    std::vector<QVariant> cells;
    for (int i = 1; i <= count; ++i) {
        cells.emplace_back(QStringLiteral("01.%1").arg(i, 3, 10, QLatin1Char('0')));
        QString name = u("Наименование группировки номер %1").arg(i);
        if (longNames)
            name = (name + QLatin1Char(' ')).repeated(12);
        cells.emplace_back(name);
    }
    return RecordSet({QStringLiteral("K_O_D"), QStringLiteral("INTERPRET")}, std::move(cells));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page objects of a PDF file ("/Type /Page", not the page tree "/Type /Pages").
int pdfPages(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Every deflated stream of a PDF file, inflated and joined.
QByteArray pdfStreams(const QByteArray& pdf)
{
    QByteArray out;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        if (at >= 3 && pdf.mid(at - 3, 3) == "end") {
            at += 6;
            continue;
        }
        qsizetype start = at + 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf.at(start) == '\n')
            start += 1;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        // qUncompress wants the expected size in front; it grows its buffer as needed.
        QByteArray zipped(4, '\0');
        qToBigEndian<quint32>(quint32(64 * (end - start) + 1024), zipped.data());
        zipped += pdf.mid(start, end - start);
        out += qUncompress(zipped);
        at = end + 9;
    }
    return out;
}

// The title as the PDF's information dictionary writes a text: UTF-16, big-endian, with a
// byte order mark.
QByteArray pdfText(const QString& text)
{
    QByteArray out("\xFE\xFF", 2);
    for (const QChar c : text) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

} // namespace

class TestNamesPrint : public QObject
{
    Q_OBJECT

  private slots:
    void plainTextWithCrLf();
    void printsEveryLinePageByPage();
    void cancelledDialogPrintsNothing();
    void printerErrors_data();
    void printerErrors();

  private:
    // Prints `codes` codes to a PDF file in `dir`; returns the file's bytes.
    QByteArray printToPdf(int codes, const QTemporaryDir& dir, test::RecordingPrompter& prompter,
                          bool longNames = false);
};

void TestNamesPrint::plainTextWithCrLf()
{
    NamesModel names;
    QCOMPARE(namesPlainText(names), QString());
    std::vector<QVariant> cells{QStringLiteral("A"), u("Сельское\r\nхозяйство"),
                                QStringLiteral("A 01"), QVariant()};
    names.fill(RecordSet({QStringLiteral("K_O_D"), QStringLiteral("INTERPRET")}, cells), 0, 2);
    QCOMPARE(namesPlainText(names), u("  •  A\r\n   Сельское хозяйство\r\n  •  A 01\r\n   "));
}

QByteArray TestNamesPrint::printToPdf(int codes, const QTemporaryDir& dir,
                                      test::RecordingPrompter& prompter, bool longNames)
{
    const QString path = dir.filePath(QStringLiteral("names%1%2.pdf").arg(codes).arg(longNames));
    prompter.printerChoice = [path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The dialog may name the job after the file; the job keeps the classifier's title.
        printer.setDocName(QStringLiteral("other"));
        return true;
    };
    NamesModel names;
    names.fill(rowsOf(codes, longNames), 0, codes);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const NamesPrintDialog::Outcome outcome =
        NamesPrintDialog(prompter).print(names, font, u("ОКВЭД"));
    if (outcome != NamesPrintDialog::Outcome::Printed)
        return QByteArray();
    return readAll(path);
}

void TestNamesPrint::printsEveryLinePageByPage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::RecordingPrompter prompter;
    const QByteArray small = printToPdf(2, dir, prompter);
    QVERIFY(small.startsWith("%PDF"));
    QCOMPARE(prompter.log, QStringList{QStringLiteral("print dialog")});
    QCOMPARE(pdfPages(small), 1);
    QVERIFY(small.contains(pdfText(u("ОКВЭД"))));
    // The code lines are painted red (a fill colour of 1 0 0), the names black.
    const QByteArray content = pdfStreams(small);
    QVERIFY(content.contains("1 0 0 rg") || content.contains("1 0 0 scn"));
    QVERIFY(content.contains("0 0 0 rg") || content.contains("0 0 0 scn"));

    // A longer list fills several pages, and twice the list about twice as many: no line is
    // lost or given a page of its own.
    const int pages = pdfPages(printToPdf(150, dir, prompter));
    QVERIFY2(pages >= 3 && pages <= 12, qPrintable(QString::number(pages)));
    const int twice = pdfPages(printToPdf(300, dir, prompter));
    QVERIFY2(twice >= 2 * pages - 1 && twice <= 2 * pages + 1,
             qPrintable(QStringLiteral("%1 then %2").arg(pages).arg(twice)));
    // A name wider than the page goes on over several lines: nothing is cut at the edge.
    const int wrapped = pdfPages(printToPdf(150, dir, prompter, true));
    QVERIFY2(wrapped >= 2 * pages,
             qPrintable(QStringLiteral("%1 then %2").arg(pages).arg(wrapped)));
    QCOMPARE(prompter.log.filter(QStringLiteral("error")), QStringList());
}

void TestNamesPrint::cancelledDialogPrintsNothing()
{
    QTemporaryDir dir;
    test::RecordingPrompter prompter;
    prompter.printerChoice = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("never.pdf")));
        return false;
    };
    NamesModel names;
    names.fill(rowsOf(5), 0, 5);
    QCOMPARE(NamesPrintDialog(prompter).print(names, QFont(), u("ОКП")),
             NamesPrintDialog::Outcome::Cancelled);
    QCOMPARE(prompter.log, QStringList{QStringLiteral("print dialog")});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.pdf"))));
}

void TestNamesPrint::printerErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a folder that does not exist") << QStringLiteral("missing/names.pdf");
    QTest::newRow("no file chosen") << QString();
}

void TestNamesPrint::printerErrors()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    test::RecordingPrompter prompter;
    prompter.printerChoice = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file.isEmpty() ? QString() : dir.filePath(file));
        return true;
    };
    NamesModel names;
    names.fill(rowsOf(5), 0, 5);
    QCOMPARE(NamesPrintDialog(prompter).print(names, QFont(), u("ОКП")),
             NamesPrintDialog::Outcome::Failed);
    QCOMPARE(prompter.log,
             (QStringList{QStringLiteral("print dialog"), u("error: Ошибка принтера")}));
}

QTEST_MAIN(TestNamesPrint)
#include "tst_namesprint.moc"
