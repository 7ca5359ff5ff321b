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

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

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
    void progressLineOnlyOnATerminal();
    void helpFileAndItsOlderSpelling_data();
    void helpFileAndItsOlderSpelling();
    void manPageSynopsisHasEveryOption();

  private:
    Run admin(const QStringList& arguments,
              const QProcessEnvironment& extra = QProcessEnvironment()) const;
    QString writeOkvedFolder(const QString& name, const QByteArray& rows) const;

    std::unique_ptr<QTemporaryDir> m_root;
};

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
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString AdminCommandTest::writeOkvedFolder(const QString& name, const QByteArray& rows) const
{
    const QString folder = m_root->filePath(name);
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

void AdminCommandTest::commandHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no command") << QStringList() << 1 << u("Команды:\n  init");
    QTest::newRow("--help") << QStringList{u("--help")} << 0 << u("Справка по команде");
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
    QVERIFY2((run.out + run.err).contains(expected), qPrintable(run.out + run.err));
}

void AdminCommandTest::replaceNeedsAskingAndSaysWhatIsThere()
{
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString first = writeOkvedFolder(u("okved-first"), QByteArray());
    const QString second = writeOkvedFolder(u("okved-second"), "B,1,,y,,\r\n");
    const QString firstDb = m_root->filePath(u("first.db"));
    const QString secondDb = m_root->filePath(u("second.db"));
    Run run = admin({u("import"), u("--table"), u("OKVED"), u("--from"), first, u("--output"),
                     firstDb, u("--edition"), u("ОК 029-2014")});
    QCOMPARE(run.exitCode, 0);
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
    QVERIFY(!QFile::exists(db));
}

// A long import shows how far it is on a terminal, and only there: a pipe or a file gets the
// result alone. The delay before the line appears is set to nothing here.
void AdminCommandTest::progressLineOnlyOnATerminal()
{
    QCOMPARE(admin({u("init")}).exitCode, 0);
    const QString folder = writeOkvedFolder(u("csv"), QByteArray());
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
    QCOMPARE(piped.err, QString());

    const QString script = QStandardPaths::findExecutable(u("script"));
    if (script.isEmpty())
        QSKIP("no script(1) to give the installer a terminal");
    QStringList quoted{QStringLiteral(RAVK_ADMIN)};
    for (const QString& a : import)
        quoted << u("'") + a + u("'");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u("RAVK_CONFIG_DIR"), m_root->filePath(u("config")));
    env.insert(u("XDG_DATA_HOME"), m_root->filePath(u("data")));
    env.insert(u("RAVK_ADMIN_PROGRESS_AFTER"), u("0"));
    process.setProcessEnvironment(env);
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
    QFile registry(m_root->filePath(u("config/registry.ini")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(registry.readAll());
    QVERIFY2(text.contains(u("документация-оквэд.html")), qPrintable(text));
}

// The synopsis of the manual page lists, for each command, every option the command's own help
// lists.
void AdminCommandTest::manPageSynopsisHasEveryOption()
{
    QFile man(QStringLiteral(RAVK_TESTS_DIR "/../resources/man/ravk-admin.1"));
    QVERIFY(man.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(man.readAll()).replace(u("\\-"), u("-"));
    const QString synopsis = page.section(u(".SH ОБЗОР"), 1).section(u(".SH "), 0, 0);
    QVERIFY(!synopsis.isEmpty());
    const QRegularExpression optionLine(u("^  (--[a-z][a-z-]*)"),
                                        QRegularExpression::MultilineOption);
    for (const char* command : {"init", "import", "install", "demo", "status"}) {
        const QString name = QString::fromLatin1(command);
        const Run help = admin({name, u("--help")});
        QCOMPARE(help.exitCode, 0);
        // The command's lines of the synopsis: from its name to the next line break.
        const QString start = u(".B ravk-admin ") + name;
        QVERIFY2(synopsis.contains(start), command);
        const QString lines = synopsis.section(start, 1).section(u(".br"), 0, 0);
        auto options = optionLine.globalMatch(help.out);
        while (options.hasNext()) {
            const QString option = options.next().captured(1);
            QVERIFY2(lines.contains(option),
                     qPrintable(QStringLiteral("%1: %2 is not in the synopsis").arg(name, option)));
        }
    }
}

QTEST_GUILESS_MAIN(AdminCommandTest)
#include "tst_admincommand.moc"
