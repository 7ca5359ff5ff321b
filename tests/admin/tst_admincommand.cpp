// The installer's command line as a user runs it: its Russian texts, the help of each command,
// the names of classifiers it accepts, the refused replace, and the progress line on a terminal.

#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ravk;

namespace
{

// exitCode stays -1 when the process did not finish within the wait, so a hang fails the
// comparisons instead of passing.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// Every test function, and every data row, starts from a fresh temporary root made in init, so no
// config or data carries over between cases.
class AdminCommandTest : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void commandHelp_data();
    void commandHelp();
    void replaceNeedsAskingAndSaysWhatIsThere();
    void classifierNames_data();
    void classifierNames();
    void refusalsNameFileAndLine();
    void importsPublishersTable();
    void progressLineOnlyOnATerminal();
    void helpFileAndItsOlderSpelling_data();
    void helpFileAndItsOlderSpelling();
    void manPageSynopsisHasEveryOption();

  private:
    Run admin(const QStringList& arguments,
              const QProcessEnvironment& extra = QProcessEnvironment()) const;
    QString writeOkvedFolder(const QString& name, const QByteArray& rows) const;

    // Made anew in init before each case; the config and data folders of every run live inside it.
    std::unique_ptr<QTemporaryDir> m_root;
};

// Runs the binary named by RAVK_ADMIN with the config and data folders pointed into the temporary
// root, so the runs never touch the user's own settings. Variables in `extra` are laid over the
// system environment and override it. Both streams are decoded as UTF-8 and kept apart.
Run AdminCommandTest::admin(const QStringList& arguments, const QProcessEnvironment& extra) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVK_CONFIG_DIR"), m_root->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root->filePath(QStringLiteral("data")));
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RAVK_ADMIN), arguments);
    Run run;
    // Two minutes. On timeout the default Run is returned: exit code -1 and empty output.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString AdminCommandTest::writeOkvedFolder(const QString& name, const QByteArray& rows) const
{
    QString folder = m_root->filePath(name);
    QDir().mkpath(folder);
    QFile csv(folder + QStringLiteral("/OKVED.csv"));
    if (csv.open(QIODevice::WriteOnly))
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\nA,1,,x,,\r\n" + rows);
    return folder;
}

void AdminCommandTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

// Each row gives the arguments, the expected exit code, and a text that must appear somewhere in
// the output. The rows expect 0 for help, 1 for errors and for no command, and 3 for status with
// nothing installed.
void AdminCommandTest::commandHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no command") << QStringList() << 1 << u("Команды:\n  init");
    QTest::newRow("--help") << QStringList{u("--help")} << 0 << u("Справка по команде");
    // Each command is asked for help two ways, `cmd --help` and `help cmd`, and both must print
    // the same usage line.
    for (const char* command : {"init", "import", "install", "demo", "status"}) {
        const QString name = QString::fromLatin1(command);
        QTest::addRow("%s --help", command)
            << QStringList{name, u("--help")} << 0 << u("Использование: ravk-admin ") + name;
        QTest::addRow("help %s", command)
            << QStringList{u("help"), name} << 0 << u("Использование: ravk-admin ") + name;
    }
    // install's --help followed by a file is the older spelling of --help-file, not a request.
    QTest::newRow("install --help FILE")
        << QStringList{u("install"),    u("--table"), u("OKVED"),   u("--db"),
                       u("nowhere.db"), u("--help"),  u("doc.html")}
        << 1 << u("nowhere.db: файл базы данных не найден");
    // Both spellings get past option parsing and fail only on the missing database, with exit 1.
    // This shows that --help followed by a file is read as an option with a value.
    QTest::newRow("install --help-file FILE")
        << QStringList{u("install"),    u("--table"),     u("OKVED"),   u("--db"),
                       u("nowhere.db"), u("--help-file"), u("doc.html")}
        << 1 << u("nowhere.db: файл базы данных не найден");
    QTest::newRow("unknown command")
        << QStringList{u("instal")} << 1 << u("неизвестная команда «instal»");
    QTest::newRow("unknown option")
        << QStringList{u("demo"), u("--code"), u("5")} << 1 << u("неожиданный параметр «--code»");
    QTest::newRow("status of nothing") << QStringList{u("status")} << 3 << u("Не установлено");
}

void AdminCommandTest::commandHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const Run run = admin(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Both streams are searched together, since the check does not fix which one a message goes
    // to. The joined text is printed on failure.
    QVERIFY2((run.out + run.err).contains(expected), qPrintable(run.out + run.err));
}

// Order matters. Init, then import two databases, the first with an explicit edition and the
// second without, then install the first. Installing the second without --replace is refused and
// status still shows the first. With --replace, status shows the second, whose edition falls back
// to its folder name, okved-second. Demo is then refused the same way and leaves the second
// installed.
void AdminCommandTest::replaceNeedsAskingAndSaysWhatIsThere()
{
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString first = writeOkvedFolder(u("okved-first"), QByteArray());
    // The second folder holds one more row, B, besides the fixed A.
    const QString second = writeOkvedFolder(u("okved-second"), "B,1,,y,,\r\n");
    const QString firstDb = m_root->filePath(u("first.db"));
    const QString secondDb = m_root->filePath(u("second.db"));
    Run run = admin({u("import"), u("--table"), u("OKVED"), u("--from"), first, u("--output"),
                     firstDb, u("--edition"), u("ОК 029-2014")});
    QCOMPARE(run.exitCode, 0);
    // One code: only the fixed row A, since the first folder gets no extra rows.
    QVERIFY2(run.out.contains(u("ОКВЭД (OKVED): записано кодов: 1")), qPrintable(run.out));
    QVERIFY2(run.out.contains(u("редакция «ОК 029-2014»")), qPrintable(run.out));
    QCOMPARE(
        admin({u("import"), u("--table"), u("OKVED"), u("--from"), second, u("--output"), secondDb})
            .exitCode,
        0);
    run = admin({u("install"), u("--table"), u("OKVED"), u("--db"), firstDb});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u("ОКВЭД (OKVED) зарегистрирован")), qPrintable(run.out));

    run = admin({u("install"), u("--table"), u("OKVED"), u("--db"), secondDb});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u("классификатор ОКВЭД уже установлен: редакция «ОК 029-2014»")) &&
                 run.err.contains(first) && run.err.contains(u("--replace")),
             qPrintable(run.err));
    run = admin({u("status")});
    QVERIFY2(run.out.contains(firstDb) && run.out.contains(u("редакция «ОК 029-2014»")),
             qPrintable(run.out));

    run = admin({u("install"), u("--table"), u("OKVED"), u("--db"), secondDb, u("--replace")});
    QCOMPARE(run.exitCode, 0);
    run = admin({u("status")});
    QVERIFY2(run.out.contains(secondDb) && run.out.contains(u("редакция «okved-second»")) &&
                 run.out.contains(second),
             qPrintable(run.out));

    // The demonstration data follows the same rule.
    run = admin({u("demo"), u("--codes"), u("20")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u("уже установлен")) && run.err.contains(u("--replace")),
             qPrintable(run.err));
    QVERIFY(admin({u("status")}).out.contains(secondDb));
}

void AdminCommandTest::classifierNames_data()
{
    QTest::addColumn<QString>("name");
    // An empty table column marks a name that must be refused.
    QTest::addColumn<QString>("table"); // empty: refused
    QTest::newRow("table name") << u("OKVED") << u("OKVED");
    QTest::newRow("lower case") << u("okved") << u("OKVED");
    QTest::newRow("Russian title") << u("ОКВЭД") << u("OKVED");
    QTest::newRow("Russian title, lower case") << u("оквэд") << u("OKVED");
    QTest::newRow("unknown") << u("OKVED2") << QString();
}

void AdminCommandTest::classifierNames()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString folder = writeOkvedFolder(u("csv"), QByteArray());
    const QString db = m_root->filePath(u("out.db"));
    const Run run =
        admin({u("import"), u("--table"), name, u("--from"), folder, u("--output"), db});
    // A refused name lists the known classifiers and leaves no database file. An accepted one
    // reports its table name in parentheses.
    if (table.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u("неизвестный классификатор «%1»").arg(name)) &&
                     run.err.contains(u("OKVED (ОКВЭД)")),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(db));
    } else {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(u("(%1)").arg(table)), qPrintable(run.out));
    }
}

void AdminCommandTest::refusalsNameFileAndLine()
{
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString folder = writeOkvedFolder(u("broken"), "A,1,,again,,\r\nB 01,2,B,z,,\r\n");
    const QString db = m_root->filePath(u("out.db"));
    const Run run =
        admin({u("import"), u("--table"), u("OKVED"), u("--from"), folder, u("--output"), db});
    QCOMPARE(run.exitCode, 1);
    const QString file = folder + u("/OKVED.csv");
    QCOMPARE(run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{file + u(":3: код «A» повторяется (впервые в строке 2)"),
                          file + u(":4: родителя «B» кода «B 01» нет среди кодов")}));
    // No database is written when any row is refused.
    QVERIFY(!QFile::exists(db));
}

// --from with a file reads the table as its publisher gives it out: the dialect and columns are
// guessed and said, or taken as given; a row no rule places is refused with its line.
void AdminCommandTest::importsPublishersTable()
{
    QCOMPARE(admin({u("init")}).exitCode, 0);
    // "Код;Наименование", "01;Растениеводство", "01.1;Однолетние" in Windows-1251.
    const QString guessed = m_root->filePath(u("okved.csv"));
    QFile file(guessed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xCA\xEE\xE4;\xCD\xE0\xE8\xEC\xE5\xED\xEE\xE2\xE0\xED\xE8\xE5\r\n"
               "01;\xD0\xE0\xF1\xF2\xE5\xED\xE8\xE5\xE2\xEE\xE4\xF1\xF2\xE2\xEE\r\n"
               "01.1;\xCE\xE4\xED\xEE\xEB\xE5\xF2\xED\xE8\xE5\r\n");
    file.close();
    Run run = admin({u("import"), u("--table"), u("ОКВЭД"), u("--from"), guessed, u("--output"),
                     m_root->filePath(u("a.db"))});
    // The run names the dialect and columns it detected, and the edition falls back to the file's
    // base name, okved.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u("ОКВЭД (OKVED): записано кодов: 3")) &&
                 run.out.contains(u("редакция «okved»")) &&
                 run.out.contains(u("Таблица: CSV, разделитель: точка с запятой (определено по "
                                    "файлу), кодировка Windows-1251 (определено по файлу); "
                                    "заголовок в строке 1; столбцы: code=1,name=2")) &&
                 run.out.contains(u("строк разделов A в таблице нет")),
             qPrintable(run.out));

    // The same in CP866 with tabs, the columns swapped and all of it said.
    const QString given = m_root->filePath(u("okved866.txt"));
    QFile cp866(given);
    QVERIFY(cp866.open(QIODevice::WriteOnly));
    // One row, no header line, with the code in the second column, so the columns are given
    // explicitly.
    cp866.write("\x90\xA0\xE1\xE2\xA5\xAD\xA8\xEF\t01\r\n");
    cp866.close();
    run = admin({u("import"), u("--table"), u("OKVED"), u("--from"), given, u("--output"),
                 m_root->filePath(u("b.db")), u("--encoding"), u("cp866"), u("--separator"),
                 u("tab"), u("--columns"), u("code=2,name=1")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u("записано кодов: 2")) &&
                 run.out.contains(u("разделитель: табуляция, кодировка CP866; без строки "
                                    "заголовка; столбцы: code=2,name=1")),
             qPrintable(run.out + run.err));

    // A code no rule of ОКВЭД knows, refused where it is.
    QVERIFY(cp866.open(QIODevice::Append));
    // Appends a second row with a deeper code. The next run passes no --separator.
    cp866.write("\x90\xA0\xE1\xE2\xA5\xAD\xA8\xEF\t01.1.1\r\n");
    cp866.close();
    run = admin({u("import"), u("--table"), u("OKVED"), u("--from"), given, u("--output"),
                 m_root->filePath(u("c.db")), u("--encoding"), u("cp866"), u("--columns"),
                 u("code=2,name=1")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(given + u(":2: «01.1.1» — не код ОКВЭД")), qPrintable(run.err));
    QVERIFY(!QFile::exists(m_root->filePath(u("c.db"))));

    // What only a file can take is refused for a folder; an unknown separator is said.
    const QString folder = writeOkvedFolder(u("csv"), QByteArray());
    // --columns is accepted only for a file, so with a folder the run ends with exit 1.
    run = admin({u("import"), u("--table"), u("OKVED"), u("--from"), folder, u("--output"),
                 m_root->filePath(u("d.db")), u("--columns"), u("code=1,name=2")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u("параметр --columns — только для импорта из файла таблицы")),
             qPrintable(run.err));
    // An unknown separator value is refused with exit 1 and named back in the message.
    run = admin({u("import"), u("--table"), u("OKVED"), u("--from"), guessed, u("--output"),
                 m_root->filePath(u("d.db")), u("--separator"), u(":")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u("неизвестный разделитель «:»")), qPrintable(run.err));
}

// A long import shows how far it is on a terminal, and only there: a pipe or a file gets the
// result alone. The delay before the line appears is set to nothing here.
void AdminCommandTest::progressLineOnlyOnATerminal()
{
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString folder = writeOkvedFolder(u("csv"), QByteArray());
    // RAVK_ADMIN_PROGRESS_AFTER set to 0 removes the delay, so even this one-row import would show
    // the line.
    QProcessEnvironment now;
    now.insert(u("RAVK_ADMIN_PROGRESS_AFTER"), u("0"));
    const QStringList import{u("import"),
                             u("--table"),
                             u("OKVED"),
                             u("--from"),
                             folder,
                             u("--output"),
                             m_root->filePath(u("a.db"))};
    const Run piped = admin(import, now);
    QCOMPARE(piped.exitCode, 0);
    // Through a pipe stderr must stay empty: no progress line at all.
    QCOMPARE(piped.err, QString());

    const QString script = QStandardPaths::findExecutable(u("script"));
    // Without script(1) no terminal can be given, so the terminal half is skipped instead of
    // failed.
    if (script.isEmpty())
        QSKIP("no script(1) to give the installer a terminal");
    // Each argument is single-quoted because script -c takes one shell command line.
    QStringList quoted{QStringLiteral(RAVK_ADMIN)};
    for (const QString& a : import)
        quoted << u("'") + a + u("'");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u("RAVK_CONFIG_DIR"), m_root->filePath(u("config")));
    env.insert(u("XDG_DATA_HOME"), m_root->filePath(u("data")));
    env.insert(u("RAVK_ADMIN_PROGRESS_AFTER"), u("0"));
    process.setProcessEnvironment(env);
    // -q hides script's own messages, -e passes the installer's exit code through, and the
    // typescript goes to /dev/null. What the installer writes to its terminal comes out on
    // script's stdout.
    process.start(script, {u("-qec"), quoted.join(QLatin1Char(' ')), u("/dev/null")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(shown.contains(u("\rИмпорт OKVED: 100 % - ")), qPrintable(shown));
    // The line is wiped before the result is printed.
    QVERIFY2(shown.contains(QRegularExpression(u("\r +\r"))), qPrintable(shown));
    QVERIFY2(shown.contains(u("ОКВЭД (OKVED): записано кодов: 1")), qPrintable(shown));
}

void AdminCommandTest::helpFileAndItsOlderSpelling_data()
{
    // Both spellings must register the same documentation file.
    QTest::addColumn<QString>("option");
    QTest::newRow("--help-file") << u("--help-file");
    QTest::newRow("--help, the older spelling") << u("--help");
}

// The classifier's documentation is registered under either spelling of the option.
void AdminCommandTest::helpFileAndItsOlderSpelling()
{
    QFETCH(QString, option);
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString folder = writeOkvedFolder(u("okved"), QByteArray());
    const QString db = m_root->filePath(u("okved.db"));
    QCOMPARE(admin({u("import"), u("--table"), u("OKVED"), u("--from"), folder, u("--output"), db})
                 .exitCode,
             0);
    const QString doc = m_root->filePath(u("документация-оквэд.html"));
    QFile docFile(doc);
    QVERIFY(docFile.open(QIODevice::WriteOnly));
    docFile.write("<html><body>ОКВЭД</body></html>");
    docFile.close();
    const Run run = admin({u("install"), u("--table"), u("OKVED"), u("--db"), db, option, doc});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(u("ОКВЭД (OKVED) зарегистрирован")), qPrintable(run.out + run.err));
    // The registry is read under the config folder that RAVK_CONFIG_DIR points to. The Cyrillic
    // file name must appear there as UTF-8.
    QFile registry(m_root->filePath(u("config/registry.ini")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(registry.readAll());
    QVERIFY2(text.contains(u("документация-оквэд.html")), qPrintable(text));
}

// The synopsis of the manual page lists, for each command, every option the command's own help
// lists.
void AdminCommandTest::manPageSynopsisHasEveryOption()
{
    // The page is found relative to the tests folder. Escaped hyphens are undone so option names
    // compare with the help output as printed.
    QFile man(QStringLiteral(RAVK_TESTS_DIR "/../resources/man/ravk-admin.1"));
    QVERIFY(man.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(man.readAll()).replace(u("\\-"), u("-"));
    // The synopsis is the text between the ОБЗОР section heading and the next .SH heading.
    const QString synopsis = page.section(u(".SH ОБЗОР"), 1).section(u(".SH "), 0, 0);
    QVERIFY(!synopsis.isEmpty());
    // An option line in the help starts with two spaces and a long option; only the option name is
    // captured.
    const QRegularExpression optionLine(u("^  (--[a-z][a-z-]*)"),
                                        QRegularExpression::MultilineOption);
    for (const char* command : {"init", "import", "install", "demo", "status"}) {
        const QString name = QString::fromLatin1(command);
        const Run help = admin({name, u("--help")});
        QCOMPARE(help.exitCode, 0);
        // The command's lines of the synopsis: from its name to the next line break, for each
        // of its forms (import reads a folder or a file).
        const QString start = u(".B ravk-admin ") + name;
        QVERIFY2(synopsis.contains(start), command);
        QString lines;
        // Each piece after the first begins right after one form of the command and is cut at .br.
        // For example, import appears twice, so both of its forms are checked together.
        const QStringList forms = synopsis.split(start);
        for (qsizetype i = 1; i < forms.size(); ++i)
            lines += forms[i].section(u(".br"), 0, 0);
        auto options = optionLine.globalMatch(help.out);
        while (options.hasNext()) {
            const QString option = options.next().captured(1);
            QVERIFY2(lines.contains(option),
                     qPrintable(QStringLiteral("%1: %2 is not in the synopsis").arg(name, option)));
        }
    }
}

// A Qt test main without a GUI application, since the tests only start processes and read files.
QTEST_GUILESS_MAIN(AdminCommandTest)
#include "tst_admincommand.moc"
