/*
 * Generates an RTF report table in memory and times three stages: reading it into a QTextDocument,
 * laying it out, and opening it in the report view until its first page is painted.
 * generateRtfReport builds the bytes from nameOf, codeOf and the two escaping helpers.
 * rtfBenchmark first lets the bounds child process end the run, then times the stages and finally
 * hands over to rtfBoundsBenchmark.
 */
#include "rtfbench.h"

#include "benchhost.h"
#include "platform/rtf/rtfreader.h"
#include "report/reportview.h"
#include "rtfbounds.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace ravk::bench
{

namespace
{

const char* const kWords[] = {
    "Производство", "прочих",    "изделий",   "из",          "древесины", "пробки",  "соломки", "и",
    "материалов",   "для",       "плетения",  "Выращивание", "зерновых",  "культур", "услуги",  "в",
    "области",      "сельского", "хозяйства", "торговля",    "оптовая"};

QString nameOf(int row)
{
    QString name;
    // One to three words depending on the row: row 0 gives "Производство", and row 2 gives words
    // 14, 17 and 20, "услуги сельского оптовая".
    const int count = 1 + row % 3;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            name += u' ';
        name += QString::fromUtf8(kWords[(row * 7 + i * 3) % std::size(kWords)]);
    }
    return name;
}

QByteArray codeOf(int row)
{
    // Row 12,345 gives "22.34.45"; the last part is not padded, so row 5 gives "10.00.5".
    return QByteArray::number(10 + row / 1000) + '.' + QByteArray::number(row / 100 % 10) +
           QByteArray::number(row / 10 % 10) + '.' + QByteArray::number(row % 100);
}

// Cyrillic as \'xx in code page 1251.
QByteArray hexText(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    QByteArray out;
    // Each input byte becomes at most four output bytes.
    out.reserve(bytes.size() * 4);
    static const char digits[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // ASCII bytes pass through unchanged; any other byte becomes \' and two lowercase hex
        // digits, e.g. 0xc0 becomes \'c0.
        if (b < 0x80) {
            out.append(c);
        } else {
            out.append("\\'");
            out.append(digits[b >> 4]);
            out.append(digits[b & 15]);
        }
    }
    return out;
}

// Cyrillic as a word processor writes it: \uN, then the letter in code page 1251 as \'xx for
// readers that do not know \uN.
QByteArray unicodeText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(static_cast<char>(c.unicode()));
        } else {
            out.append("\\u");
            out.append(QByteArray::number(c.unicode()));
            out.append(hexText(QString(c)));
        }
    }
    return out;
}

} // namespace

QByteArray generateRtfReport(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
                     "{\\f1\\fswiss\\fcharset204 Arial;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue128;}"
                     "{\\info{\\title report}}\\paperw11906\\paperh16838\\margl1134\\margr567\n"
                     "\\pard\\plain\\qc\\f1\\fs28\\b ";
    rtf += hexText(QString::fromUtf8("Отчет по кодам классификатора")) + "\\par\n";
    rtf += "\\pard\\plain\\f0\\fs20\n";
    // Two cells per row with right edges at 1,800 and 9,000 twips; repeated before every row.
    const QByteArray rowDefinition =
        "\\trowd\\trgaph108\\trbrdrh\\brdrs\\trbrdrv\\brdrs\\cellx1800\\cellx9000\n";
    for (int row = 0; row < rows; ++row) {
        const QString name = nameOf(row);
        rtf += rowDefinition;
        rtf += "\\pard\\intbl{\\b ";
        rtf += codeOf(row);
        rtf += "}\\cell\\pard\\intbl ";
        rtf += unicodeText(name);
        rtf += "\\cell\\row\n";
    }
    rtf += "\\pard\\plain\\f0\\fs24 ";
    rtf += hexText(QString::fromUtf8("Всего строк: ")) + QByteArray::number(rows) + "\\par}";
    return rtf;
}

void rtfBenchmark(int runs, Report& report, QTextStream& log)
{
    // The child process of the bounds below shows its document and does nothing else.
    QTextStream out(stdout);
    // In the child process started for the bounds measurement this returns true, and the run ends
    // here.
    if (runRtfBoundsChild(out))
        return;

    const int rows = 20000;
    const QByteArray data = generateRtfReport(rows);
    log << "# rtf: " << data.size() / 1024 << " KB, " << rows << " table rows" << Qt::endl;

    // The processor time of this process is given beside the wall time: on a shared machine
    // it tells what the work costs when others take turns on the cores.
    const auto cpuMs = [] { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
    std::vector<double> readTimes;
    std::vector<double> totalTimes;
    std::vector<double> readCpu;
    std::vector<double> totalCpu;
    QString shape;
    for (int run = 0; run < runs; ++run) {
        // A fresh document for each run, so no run reads into an already laid-out one.
        QTextDocument document;
        bool ok = false;
        const double cpuStart = cpuMs();
        const double readMs = timeMs([&] { ok = readRtf(data, document).ok; });
        const double cpuRead = cpuMs();
        double height = 0;
        const double layoutMs = timeMs([&] {
            // Setting the width and then asking for the size forces the layout of the whole
            // document at 800 px.
            document.setTextWidth(800);
            height = document.documentLayout()->documentSize().height();
        });
        readTimes.push_back(readMs);
        // The total is the read plus the layout of the same run.
        totalTimes.push_back(readMs + layoutMs);
        readCpu.push_back(cpuRead - cpuStart);
        totalCpu.push_back(cpuMs() - cpuStart);
        // The note describes the last run; "NOT READ" marks a failed read.
        shape = QStringLiteral("%1 KB, %2 blocks, %3 px high%4")
                    .arg(data.size() / 1024)
                    .arg(document.blockCount())
                    .arg(qRound(height))
                    .arg(ok ? QString() : QStringLiteral(", NOT READ"));
    }
    const auto cpuNote = [](const std::vector<double>& times) {
        return QStringLiteral(", cpu %1 ms").arg(qRound(median(times)));
    };
    report.limitLine(QStringLiteral("rtf_read_report"), median(readTimes), -1, 1000,
                     shape + cpuNote(readCpu));
    report.limitLine(QStringLiteral("rtf_read_and_layout"), median(totalTimes), -1, 1000,
                     shape + cpuNote(totalCpu));

    // What the user waits for: the file read into the report view and its first page painted.
    // The view lays the rest of the document out while the program is idle.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.rtf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write the report file");
    file.close();
    BenchWindowHost host;
    ReportView view(host);
    view.resize(1280, 760);
    view.show();
    std::vector<double> shownTimes;
    std::vector<double> shownCpu;
    for (int run = 0; run < runs; ++run) {
        // The view is cleared and pending events are processed before the clock starts, so
        // leftover work from the previous run is not counted.
        view.clearDocument();
        QCoreApplication::processEvents();
        bool ok = false;
        const double cpuStart = cpuMs();
        shownTimes.push_back(timeMs([&] {
            view.open(path);
            // Problems with the file reach the host as prompts, so an empty log means the file
            // opened.
            ok = host.prompts.log.isEmpty();
            // Grabbing the viewport paints the visible first page inside the timed call.
            view.viewport()->grab();
        }));
        shownCpu.push_back(cpuMs() - cpuStart);
        if (!ok)
            shape += QStringLiteral(", NOT READ");
    }
    report.limitLine(QStringLiteral("rtf_read_and_show"), median(shownTimes), -1, 1000,
                     shape + cpuNote(shownCpu));

    // The bounds measurement runs last, after the three lines above have been reported.
    rtfBoundsBenchmark(report, log);
}

} // namespace ravk::bench
