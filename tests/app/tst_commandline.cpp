// The command line of the program: the options, the list of classifiers, a classifier that is
// not installed; the program itself answering them; and a run started by them saving at exit.
#include "app/commandline.h"
#include "app/configstore.h"
#include "app/forwardedrequests.h"
#include "app/mainwindow.h"
#include "classifier/classifiers.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testfiles.h"
#include "testinstallation.h"
#include "worklist/codeset.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"
#include "worklist/settingsdocument.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

// Lets the enum be a QTest data column (addColumn<A>) and be read back with QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

  private slots:
    void parse_data();
    void parse();
    void parseCode_data();
    void parseCode();
    void parseCodes_data();
    void parseCodes();
    void readsCodesFile();
    void classifierList();
    void theProgramAnswers_data();
    void theProgramAnswers();
    void listWithNothingInstalled_data();
    void listWithNothingInstalled();
    void requestedRunSavesTheListOnScreen();
};

// Each row gives the arguments, the action expected and the classifier name parsing settles on.
void TestCommandLine::parse_data()
{
    using A = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("classifier");
    QTest::newRow("nothing") << QStringList() << A::Run << QString();
    QTest::newRow("long") << QStringList{u("--classifier"), u("OKPD")} << A::Run << u("OKPD");
    QTest::newRow("short") << QStringList{u("-c"), u("TNVDR")} << A::Run << u("TNVDR");
    QTest::newRow("with =") << QStringList{u("--classifier=OKVED")} << A::Run << u("OKVED");
    // Table names in any letter case and the short Russian titles name the same classifiers.
    QTest::newRow("lower case") << QStringList{u("-c"), u("okpd")} << A::Run << u("OKPD");
    QTest::newRow("Russian title") << QStringList{u("-c"), u("ОКПД")} << A::Run << u("OKPD");
    // Case, blanks at both ends and doubled blanks inside are all ignored when the text is matched
    // against the Russian short titles.
    QTest::newRow("Russian title, lower case, blanks")
        << QStringList{u("--classifier= тн  вэд рф ")} << A::Run << u("TNVDR");
    QTest::newRow("two-word title")
        << QStringList{u("-c"), u("ОКПДТР служащие")} << A::Run << u("OK_D");
    // Parsing does not reject an unknown name; it keeps it as given, and refusing it is left to
    // requestedClassifierProblem, tested below.
    QTest::newRow("no such classifier stays as given")
        << QStringList{u("-c"), u("ОКПД2")} << A::Run << u("ОКПД2");
    // --help after -c still yields Help, and the classifier parsed before it is kept.
    QTest::newRow("help wins") << QStringList{u("-c"), u("OKPD"), u("--help")} << A::Help
                               << u("OKPD");
    QTest::newRow("list") << QStringList{u("--list-classifiers")} << A::ListClassifiers
                          << QString();
    QTest::newRow("no table name") << QStringList{u("--classifier")} << A::Error << QString();
    QTest::newRow("empty after =") << QStringList{u("--classifier=")} << A::Error << QString();
    QTest::newRow("unknown option")
        << QStringList{u("--clasifier"), u("OKPD")} << A::Error << QString();
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, classifier);
    const CommandLine c = parseCommandLine(arguments);
    QCOMPARE(c.action, action);
    QCOMPARE(c.classifier, classifier);
    // The error text is empty exactly when the action is not Error.
    QCOMPARE(c.error.isEmpty(), action != CommandLine::Action::Error);
}

void TestCommandLine::parseCode_data()
{
    using A = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("code");
    QTest::newRow("none") << QStringList{u("-c"), u("OKPD")} << A::Run << QString();
    QTest::newRow("apart") << QStringList{u("--code"), u("01.11.1")} << A::Run << u("01.11.1");
    QTest::newRow("with =, blanks around")
        << QStringList{u("--code= A 01 ")} << A::Run << u("A 01");
    QTest::newRow("beside the classifier")
        << QStringList{u("--code"), u("А 01"), u("-c"), u("OKVED")} << A::Run << u("А 01");
    QTest::newRow("no code") << QStringList{u("--code")} << A::Error << QString();
    QTest::newRow("empty after =") << QStringList{u("--code=")} << A::Error << QString();
    // A code of blanks alone counts as no code and is an error, like an empty value after '='.
    QTest::newRow("blank code") << QStringList{u("--code"), u("  ")} << A::Error << QString();
    // --codex is not taken as an abbreviation of --code; an option that merely begins like a known
    // one is refused.
    QTest::newRow("another option") << QStringList{u("--codex")} << A::Error << QString();
}

void TestCommandLine::parseCode()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, code);
    const CommandLine c = parseCommandLine(arguments);
    QCOMPARE(c.action, action);
    QCOMPARE(c.code, code);
    // In these rows a request exists exactly when a code was given.
    QCOMPARE(c.hasRequests(), !code.isEmpty());
}

void TestCommandLine::parseCodes_data()
{
    using A = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("apart") << QStringList{u("-c"), u("OKPD"), u("--codes"), u("/tmp/a b.txt")}
                           << A::Run << u("/tmp/a b.txt");
    QTest::newRow("with =") << QStringList{u("--codes=list.txt")} << A::Run << u("list.txt");
    QTest::newRow("beside --code")
        << QStringList{u("--codes"), u("x"), u("--code"), u("01")} << A::Run << u("x");
    QTest::newRow("no file") << QStringList{u("--codes")} << A::Error << QString();
    QTest::newRow("empty after =") << QStringList{u("--codes=")} << A::Error << QString();
}

void TestCommandLine::parseCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);
    const CommandLine c = parseCommandLine(arguments);
    QCOMPARE(c.action, action);
    QCOMPARE(c.codesFile, file);
    if (action == CommandLine::Action::Run)
        QVERIFY(c.hasRequests());
    QVERIFY(usageText().contains(u("--codes ФАЙЛ")));
}

void TestCommandLine::readsCodesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("codes.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // CRLF and LF both end a line; blanks around a code are trimmed, the empty line is skipped,
    // the second "01.11" is dropped, and "bad'code" is not taken. "A 01.11" stays apart from
    // "01.11": spellings are not reconciled here.
    f.write(u("01.11\r\n  01.11.1 \n\n01.11\nA 01.11\nbad'code\n").toUtf8());
    f.close();
    QStringList codes;
    QString error;
    QVERIFY(readCodesFile(path, codes, &error));
    QCOMPARE(codes, (QStringList{u("01.11"), u("01.11.1"), u("A 01.11")}));
    codes.clear();
    // A missing file gives false and an error that names the file.
    QVERIFY(!readCodesFile(dir.filePath(u("missing.txt")), codes, &error));
    QVERIFY(error.contains(u("missing.txt")));
}

void TestCommandLine::classifierList()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(inst.addClassifier(u("OKPD"), {{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}}}));
    QVERIFY(inst.addClassifier(u("OKDP_VD"), {{u("A"), 1, QString(), u("СЕЛЬСКОЕ"), {}}}));
    const Registry registry;
    // In the fixed order of the classifiers; without a settings file ОКВЭД is current, the one a
    // first start opens, not the first of the table.
    const QStringList okdp{u("  OKDP_VD\tОКДП виды деятельности\t") +
                           classifierAt(OKDP_VD).fullTitle};
    const QString okved =
        u("OKVED\tОКВЭД\tОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ");
    const QString okpd = u("OKPD\tОКПД\tОбщероссийский классификатор продукции по видам "
                           "экономической деятельности");
    // SkipEmptyParts keeps a trailing newline from turning into an empty entry in the comparison.
    QCOMPARE(classifierListText(registry).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             okdp + (QStringList{u("* ") + okved, u("  ") + okpd}));
    // The one the settings file names when it was used last.
    QVERIFY(writeBytes(configDir() + u("/Ravk.ini"), "[Work]\r\nBase=OKPD\r\n"));
    QCOMPARE(classifierListText(registry).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             okdp + (QStringList{u("  ") + okved, u("* ") + okpd}));
    // An empty problem text means the name is accepted; the table name and the Russian title in
    // either case all are.
    for (const QString& name : {u("OKPD"), u("okpd"), u("ОКПД"), u("окпд")})
        QVERIFY2(requestedClassifierProblem(registry, name).isEmpty(), qPrintable(name));
    // Not installed, or no classifier at all: refused with the installed ones named.
    const QString installed =
        u(" Установлены: OKDP_VD (ОКДП виды деятельности), OKVED (ОКВЭД), OKPD (ОКПД).");
    // ОКЗ is a known classifier that is not installed: it is named by its Russian title, and the
    // installed ones are listed in the order used above.
    QCOMPARE(requestedClassifierProblem(registry, u("okz")),
             u("Классификатор «ОКЗ» не установлен.") + installed);
    const QString unknown = requestedClassifierProblem(registry, u("NOPE"));
    // NOPE names no classifier at all, so the message first lists what the classifiers are called
    // and still ends with the installed ones.
    QVERIFY2(unknown.startsWith(u("Классификатора «NOPE» нет; классификаторы называются так: "
                                  "OKDP_VD (ОКДП виды деятельности), ")) &&
                 unknown.endsWith(installed),
             qPrintable(unknown));
}

// The built program is run as a separate process; help and the list exit with 0, while a refused
// classifier or option exits with 2.
void TestCommandLine::theProgramAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("help") << QStringList{u("--help")} << 0 << u("--classifier ИМЯ");
    QTest::newRow("list") << QStringList{u("-l")} << 0 << u("* OKVED\tОКВЭД");
    QTest::newRow("not installed")
        << QStringList{u("-c"), u("окпд")} << 2
        << u("Классификатор «ОКПД» не установлен. Установлены: OKVED (ОКВЭД).");
    QTest::newRow("bad option") << QStringList{u("--bogus")} << 2 << u("неизвестный параметр");
}

void TestCommandLine::theProgramAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QProcess program;
    program.start(QStringLiteral(RAVK_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // Standard output and standard error are searched together, since these rows do not say which
    // stream carries the text.
    const QString printed = QString::fromUtf8(program.readAllStandardOutput()) +
                            QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

// With nothing installed, the list is no silent success: it says so on standard error and ends
// with 1.
void TestCommandLine::listWithNothingInstalled_data()
{
    // Without configuration the registry file is removed; initialised keeps the file but deletes
    // the OKVED key, so both leave no classifier installed.
    QTest::addColumn<bool>("initialised");
    QTest::newRow("no configuration") << false;
    QTest::newRow("initialised, no classifier") << true;
}

void TestCommandLine::listWithNothingInstalled()
{
    QFETCH(bool, initialised);
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Registry registry;
    if (initialised) {
        registry.deleteKey(classifierKey(u("OKVED")));
        QVERIFY(registry.save());
    } else {
        QVERIFY(QFile::remove(registry.filePath()));
    }
    QProcess program;
    program.start(QStringLiteral(RAVK_PROGRAM), {u("--list-classifiers")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // Standard output stays empty: the message goes to standard error alone.
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString said = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(said.startsWith(u("ravk: Ни один классификатор не установлен. ")) &&
                 said.contains(u("ravk-admin")),
             qPrintable(said));
}

// `ravk -c OKVED --code A 01.1`, then a level down and undo, and the exit with Yes: the settings
// file holds the list on screen (the code found among the sections), as the exit snapshot does,
// and names the classifier of the command line.
void TestCommandLine::requestedRunSavesTheListOnScreen()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(inst.addClassifier(u("OKPD"), {{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}}}));
    QVERIFY(writeBytes(configDir() + u("/Ravk.ini"), "[Work]\r\nBase=OKPD\r\n"));
    // The settings name OKPD as last used, while the command line names OKVED; the saved settings
    // must end up naming OKVED.
    const CommandLine command = parseCommandLine({u("-c"), u("OKVED"), u("--code"), u("A 01.1")});
    QCOMPARE(command.action, CommandLine::Action::Run);
    QVERIFY(requestedClassifierProblem(Registry(), command.classifier).isEmpty());

    QStringList onScreen;
    {
        MainWindow form;
        auto prompter = std::make_unique<RecordingPrompter>();
        RecordingPrompter* prompts = prompter.get();
        form.setPrompter(std::move(prompter));
        // The classifier from the command line is passed on, so the settings file's OKPD does not
        // decide which classifier opens.
        form.setStartClassifier(startClassifier(Registry(), command.classifier));
        QVERIFY(form.FormCreate());
        ForwardedRequests requests(form);
        // The request is queued before the form is marked ready; the wait below lasts until the
        // queue is empty.
        requests.add(command);
        requests.setReady();
        QTRY_COMPARE(requests.pending(), 0);
        WorkingList& list = form.session().list;
        const auto listed = [&list] {
            QStringList out;
            for (int r = 0; r < list.count(); ++r)
                out << list.codeAt(r);
            return out;
        };
        // The code found is added to the top level A, B, C and takes its place in code order.
        QCOMPARE(listed(), (QStringList{u("A"), u("A 01.1"), u("B"), u("C")}));
        list.setCurrentRow(0);
        form.levelMoves().GoDown();
        QCOMPARE(listed(), (QStringList{u("A 01"), u("A 02")}));
        // Undo brings back the list from before the level move, the one that still holds A 01.1.
        form.commands().undo();
        onScreen = listed();
        QCOMPARE(onScreen, (QStringList{u("A"), u("A 01.1"), u("B"), u("C")}));
        prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(form.close());
        // The exit asks whether to save the list; the queued Yes answers it.
        QVERIFY(prompts->log.contains(u("question: Сохранить текущий список?")));
    }
    const SettingsDocument settings;
    QCOMPARE(settings.lastClassifierName(), u("OKVED"));
    // The last list and the list kept for OKVED both hold what was on screen at exit, not the
    // level-down list that undo removed.
    QCOMPARE(codeSetCodes(settings.lastList().unmarked), onScreen);
    QCOMPARE(codeSetCodes(settings.keptList(u("OKVED")).unmarked), onScreen);
    // With no name given, the start classifier now comes from the saved settings, which name
    // OKVED.
    QCOMPARE(startClassifier(Registry()), u("OKVED"));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
