// Lists from and to other programs through the running main window: the codes window of
// "Вставить коды" and "Коды из файла...", "Копировать коды" and "Сохранить коды как таблицу...".

#include "app/mainwindow.h"
#include "catalog/codesfromtextdialog.h"
#include "catalog/codesout.h"
#include "classifier/classifiers.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "testinstallation.h"
#include "xlsxfile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// What the codes window showed.
struct WindowSeen {
    // Set as soon as the watched dialog opens, so a test can tell the callback ran at all before
    // it trusts the other fields.
    bool shown = false;
    QStringList codes; // "code|name" per row
    // The plain text of NotFoundText: the words of the input that matched no code of the
    // classifier.
    QString notFound;
    QString source;
    QString summary;
    // Read when the window appears, before any button is touched, so it reflects the window's own
    // judgement of the input.
    bool okEnabled = false;
};

// Answers the next codes window: notes what it shows, chooses `mode` (its radio button's object
// name) and the mark box, then OK (or Cancel when `mode` is empty).
ModalWatch answerCodesWindow(WindowSeen& seen, const char* mode, bool marked)
{
    // The callback holds `seen` by reference and `mode` as a raw pointer, so both must stay alive
    // until the dialog opens inside the following run() call; each test keeps them as locals
    // beside the ModalWatch.
    return whenModal<CodesFromTextDialog>([&seen, mode, marked](CodesFromTextDialog* w) {
        seen.shown = true;
        auto* grid = child<QTableView>(w, "FoundGrid");
        // Column 0 and column 1 of every FoundGrid row are joined with '|', so one comparison
        // catches a wrong code, a wrong name or a wrong order.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            seen.codes << grid->model()->index(r, 0).data().toString() + QLatin1Char('|') +
                              grid->model()->index(r, 1).data().toString();
        seen.notFound = child<QPlainTextEdit>(w, "NotFoundText")->toPlainText();
        seen.source = child<QLabel>(w, "SourceLabel")->text();
        seen.summary = child<QLabel>(w, "SummaryLabel")->text();
        auto* buttons = child<QDialogButtonBox>(w, "Buttons");
        seen.okEnabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
        // An empty `mode` (its first byte is the terminator) means Cancel: the window's contents
        // are still recorded, but no choice is made.
        if (!*mode) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        child<QRadioButton>(w, mode)->click();
        auto* box = child<QCheckBox>(w, "MarkFound");
        // The box is clicked only when it is enabled and differs from `marked`, so a click never
        // toggles it away from the wanted state and a disabled box is left alone.
        if (box->isEnabled() && box->isChecked() != marked)
            box->click();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

// A tab-separated table with a header line and CRLF line ends: four rows name codes of the small
// ОКВЭД, and "77.7" names none, which is what the window must put in NotFoundText.
const char* kPasted = "Код\tНаименование\r\n01.1\tзерно\r\nB 05\tуголь\r\n02\tлес\r\nB\tраздел\r\n"
                      "77.7\tнет такого\r\n";

} // namespace

class TestCodesExchange : public QObject
{
    Q_OBJECT

  private slots:
    void operationsThroughWindow_data();
    void operationsThroughWindow();
    void cancelAndNotFoundCopy();
    void nothingToTake();
    void codesFromFile();
    void copyCodes_data();
    void copyCodes();
    void saveCodesTable();
};

// Each row gives the radio button to choose, whether MarkFound should be on, then the list, the
// marked codes and the prompter log expected after OK.
void TestCodesExchange::operationsThroughWindow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("markedCodes");
    QTest::addColumn<QStringList>("log");

    // The list: A, B (marked), C. The text names A 01.1, B 05, A 02 and B.
    QTest::newRow("replace") << u("OpReplace") << false << codes({"A 01.1", "A 02", "B", "B 05"})
                             << QStringList() << QStringList();
    QTest::newRow("replace marked")
        << u("OpReplace") << true << codes({"A 01.1", "A 02", "B", "B 05"})
        << codes({"A 01.1", "A 02", "B", "B 05"}) << QStringList();
    QTest::newRow("union") << u("OpUnion") << false
                           << codes({"A", "A 01.1", "A 02", "B", "B 05", "C"}) << codes({"B"})
                           << QStringList();
    QTest::newRow("union marked") << u("OpUnion") << true
                                  << codes({"A", "A 01.1", "A 02", "B", "B 05", "C"})
                                  << codes({"A 01.1", "A 02", "B", "B 05"}) << QStringList();
    // Intersection keeps only B, the one code that both the list A, B, C and the text hold; with
    // the box on, B stays marked.
    QTest::newRow("intersect") << u("OpIntersect") << true << codes({"B"}) << codes({"B"})
                               << QStringList();
    // Exclusion drops B, the only listed code the text names, and with it the list's only mark,
    // leaving A and C with none marked.
    QTest::newRow("exclude") << u("OpExclude") << false << codes({"A", "C"}) << QStringList()
                             << QStringList();
}

void TestCodesExchange::operationsThroughWindow()
{
    QFETCH(QString, mode);
    QFETCH(bool, marked);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, markedCodes);
    QFETCH(QStringList, log);

    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    s.showActive();
    s.mark(u("B"));
    // Undo starts disabled, so finding it enabled after the paste shows the paste itself recorded
    // an undo step.
    QVERIFY(!s.form.action(Cmd::Undo)->isEnabled());

    QGuiApplication::clipboard()->setText(u(kPasted));
    WindowSeen seen;
    // The mode is held in `m` because the watch keeps only a pointer to its bytes; a temporary
    // from toLatin1() would be gone before the dialog opens.
    const QByteArray m = mode.toLatin1();
    const ModalWatch codesWindow = answerCodesWindow(seen, m.constData(), marked);
    s.run(Cmd::PasteCodes);
    QVERIFY(seen.shown);
    QCOMPARE(seen.codes, QStringList({u("A 01.1|Выращивание зерновых"), u("B 05|Добыча угля"),
                                      u("A 02|Лесоводство"), u("B|ДОБЫЧА ПОЛЕЗНЫХ ИСКОПАЕМЫХ")}));
    QCOMPARE(seen.notFound, u("77.7"));
    QCOMPARE(seen.source, u("Текст из буфера обмена"));
    // Four codes are counted: the header line and the unknown 77.7 are not among them.
    QCOMPARE(seen.summary, u("Найдено кодов: 4 (прочитан список кодов с заголовком)"));
    QVERIFY(seen.okEnabled);

    QCOMPARE(s.listed(), codes);
    QCOMPARE(s.marked(), markedCodes);
    QCOMPARE(s.prompts->log, log);
    // Status field 1 counts the marked codes, e.g. 4 after "union marked", 1 after "union" (B
    // alone), 0 after "replace".
    QCOMPARE(s.form.statusText(1), u("Выделено: %1").arg(markedCodes.size()));

    // Undo as after a loaded list: the list and its mark come back.
    QVERIFY(s.form.action(Cmd::Undo)->isEnabled());
    s.run(Cmd::Undo);
    // The helper is named in full because the QStringList `codes` fetched above hides the function
    // `codes` in this scope.
    QCOMPARE(s.listed(), ravk::test::codes({"A", "B", "C"}));
    QCOMPARE(s.marked(), ravk::test::codes({"B"}));
}

void TestCodesExchange::cancelAndNotFoundCopy()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    s.showActive();
    s.mark(u("C"));

    // Only words that name nothing: the window shows them, they can be copied, OK does nothing.
    QGuiApplication::clipboard()->setText(u("77.7\n88.8 нет\n"));
    bool shown = false;
    bool okEnabled = true;
    // A bare watch instead of answerCodesWindow, because this window must have NotFoundCopy
    // pressed and then be rejected rather than answered with OK or Cancel.
    const ModalWatch onlyUnknown = whenModal<CodesFromTextDialog>([&](CodesFromTextDialog* w) {
        shown = true;
        okEnabled =
            child<QDialogButtonBox>(w, "Buttons")->button(QDialogButtonBox::Ok)->isEnabled();
        QTest::mouseClick(child<QPushButton>(w, "NotFoundCopy"), Qt::LeftButton);
        w->reject();
    });
    s.run(Cmd::PasteCodes);
    QVERIFY(shown);
    QVERIFY(!okEnabled);
    // The copy holds one entry per unknown line, joined by a bare newline, with only "88.8" of the
    // second line and no trailing line end.
    QCOMPARE(QGuiApplication::clipboard()->text(), u("77.7\n88.8"));

    // Cancel changes nothing, and undo stays as unavailable as it was.
    QGuiApplication::clipboard()->setText(u(kPasted));
    WindowSeen seen;
    const ModalWatch cancelled = answerCodesWindow(seen, "", false);
    s.run(Cmd::PasteCodes);
    QVERIFY(seen.shown);
    QCOMPARE(s.listed(), codes({"A", "B", "C"}));
    QCOMPARE(s.marked(), codes({"C"}));
    // A cancelled window leaves undo disabled: it records no undo step.
    QVERIFY(!s.form.action(Cmd::Undo)->isEnabled());

    // Intersection with no common code: the list stays, and the user is told.
    QGuiApplication::clipboard()->setText(u("01.1\n02\n"));
    // The text names only A 01.1 and A 02, neither of which is in A, B, C, so the intersection is
    // empty; the list and its mark on C are kept, and the message is logged.
    const ModalWatch intersected = answerCodesWindow(seen, "OpIntersect", false);
    s.run(Cmd::PasteCodes);
    QCOMPARE(s.listed(), codes({"A", "B", "C"}));
    QCOMPARE(s.marked(), codes({"C"}));
    QCOMPARE(s.prompts->log,
             QStringList{u("message: Результирующий список пуст.\r\nБудет восстановлен текущий")});
}

void TestCodesExchange::nothingToTake()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    // First with nothing on the clipboard, then with text holding no code; the log must show the
    // two messages in this order.
    QGuiApplication::clipboard()->clear();
    s.run(Cmd::PasteCodes);
    QGuiApplication::clipboard()->setText(u("Добрый день, счет во вложении."));
    s.run(Cmd::PasteCodes);
    QCOMPARE(s.prompts->log,
             QStringList({u("message: В буфере обмена нет текста."),
                          u("message: В тексте нет кодов классификатора «ОКВЭД».")}));
}

void TestCodesExchange::codesFromFile()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    s.showActive();
    // A file of the old code page: "Код;Имя", then two codes.
    const QString path = inst.path() + u("/коды.csv");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xCA\xEE\xE4;\xC8\xEC\xFF\r\n01.2;\xEE\xE2\xEE\xF9\xE8\r\nB "
                "05.1;\xF3\xE3\xEE\xEB\xFC\r\n");
    }
    // `files` queues the answer the next file dialog returns, and `fileChoices` records how that
    // dialog was asked, checked below.
    s.prompts->files.push_back(path);
    WindowSeen seen;
    const ModalWatch codesWindow = answerCodesWindow(seen, "OpReplace", false);
    s.run(Cmd::CodesFromFile);
    QCOMPARE(s.prompts->fileChoices.size(), size_t(1));
    const FileChoice& dialog = s.prompts->fileChoices.front();
    QCOMPARE(dialog.kind, FileChoice::Kind::Open);
    QCOMPARE(dialog.name, u("CodesOpen"));
    QCOMPARE(dialog.title, u("Коды из файла"));
    QCOMPARE(dialog.folder, QDir::homePath());
    QCOMPARE(dialog.filters,
             QStringList({u("Тексты и таблицы (*.txt *.csv *.tsv)"), u("Все файлы (*)")}));
    QVERIFY(seen.shown);
    // The source label names the file and the encoding the reader settled on for these bytes.
    QCOMPARE(seen.source, u("Файл %1, кодировка Windows-1251").arg(path));
    QCOMPARE(seen.codes,
             QStringList({u("A 01.2|Выращивание овощей"), u("B 05.1|Добыча каменного угля")}));
    QCOMPARE(s.listed(), codes({"A 01.2", "B 05.1"}));
}

// Each row gives whether B is marked first, the answer queued for the question, the text expected
// on the clipboard and whether the question was asked.
void TestCodesExchange::copyCodes_data()
{
    QTest::addColumn<bool>("marks");
    QTest::addColumn<int>("answer"); // to the question which codes to copy
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asked");
    const QString all = u("A\tСЕЛЬСКОЕ ХОЗЯЙСТВО\r\nB\tДОБЫЧА ПОЛЕЗНЫХ ИСКОПАЕМЫХ\r\n"
                          "C\tОБРАБАТЫВАЮЩИЕ ПРОИЗВОДСТВА\r\n");
    // With no marks no question is asked, so the queued answer 0 is never read and all three codes
    // are copied.
    QTest::newRow("no marks") << false << 0 << all << false;
    QTest::newRow("marked only") << true << int(Prompter::Answer::Yes)
                                 << u("B\tДОБЫЧА ПОЛЕЗНЫХ ИСКОПАЕМЫХ\r\n") << true;
    QTest::newRow("all of them") << true << int(Prompter::Answer::No) << all << true;
    // Cancel copies nothing, so the clipboard keeps the text put there before the command.
    QTest::newRow("cancelled") << true << int(Prompter::Answer::Cancel) << u("прежнее") << true;
}

void TestCodesExchange::copyCodes()
{
    QFETCH(bool, marks);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(bool, asked);

    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    if (marks)
        s.mark(u("B"));
    // A known text goes on the clipboard first, so the cancelled row can show that nothing was
    // written.
    QGuiApplication::clipboard()->setText(u("прежнее"));
    s.prompts->answers.push_back(static_cast<Prompter::Answer>(answer));
    s.run(Cmd::CopyCodes);
    QCOMPARE(s.prompts->log.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(s.prompts->log.first(),
                 u("question: В списке отмечено кодов: 1 из 3.\r\nКопировать только отмеченные "
                   "коды?"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), text);
    // A real copy also puts HTML on the clipboard, where each code cell carries sdnum with "@", a
    // text format, so a spreadsheet keeps B as text.
    if (text != u("прежнее")) {
        QVERIFY(data->hasHtml());
        QVERIFY(data->html().contains(u("<td class=\"t\" sdnum=\"1049;0;@\">B</td>")));
    }
}

void TestCodesExchange::saveCodesTable()
{
    // Codes a spreadsheet would turn into a date and a number.
    std::vector<Row> rows = {{u("01"), 1, QString(), u("Раздел"), {}},
                             {u("01.11"), 2, u("01"), u("Пшеница"), {}},
                             {u("0302110000"), 2, u("01"), u("Форель"), {}}};
    TestInstallation inst(u("OKZ"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    s.showActive();
    // Row 0 is 01; going down replaces the list with its two children.
    s.list().setCurrentRow(0);
    s.form.levelMoves().GoDown();
    QCOMPARE(s.listed(), codes({"01.11", "0302110000"}));

    const QString path = inst.path() + u("/коды.xlsx");
    s.prompts->files.push_back(path);
    s.run(Cmd::SaveCodesTable);
    QCOMPARE(s.prompts->fileChoices.size(), size_t(1));
    const FileChoice& dialog = s.prompts->fileChoices.front();
    QCOMPARE(dialog.kind, FileChoice::Kind::Save);
    QCOMPARE(dialog.name, u("CodesSave"));
    QCOMPARE(dialog.title, u("Сохранение кодов в таблицу"));
    QCOMPARE(dialog.folder, inst.userFolder());
    // The proposed file name is the classifier's Russian short title with the .xlsx suffix.
    QCOMPARE(dialog.proposed, u("ОКЗ.xlsx"));
    QCOMPARE(dialog.suffix, u("xlsx"));
    QCOMPARE(dialog.filters, QStringList{u("*.xlsx")});
    QVERIFY(s.prompts->log.isEmpty());

    const XlsxSheet sheet = readXlsx(path);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // Both codes are on level 2, so the Level column holds the entry at index 1 of
    // levelTitles(OKZ) for each.
    QCOMPARE(sheet.text(), u("Код\tНаименование\tУровень\r\n01.11\tПшеница\t%1\r\n"
                             "0302110000\tФорель\t%1\r\n")
                               .arg(levelTitles(OKZ)[1]));
    // 49 is the built-in text format of the xlsx standard, so a spreadsheet shows 01.11 as written
    // and not as a date.
    QCOMPARE(sheet.numberFormatOf(sheet.rows[1][0]), 49);
    QCOMPARE(child<QLabel>(&s.form, "StatusNotice")->toolTip(), codesTableWrittenNote(path));
}

QTEST_MAIN(TestCodesExchange)
#include "tst_codesexchange.moc"
