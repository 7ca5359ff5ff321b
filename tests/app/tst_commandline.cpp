// The command line of the program: the options, the list of classifiers, a classifier that is
// not installed; and the program itself answering them.
#include "app/commandline.h"
#include "platform/registry.h"
#include "platform/utf8.h"
#include "testinstallation.h"

#include <QProcess>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

  private slots:
    void parse_data();
    void parse();
    void classifierList();
    void theProgramAnswers_data();
    void theProgramAnswers();
};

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
    QCOMPARE(c.error.isEmpty(), action != CommandLine::Action::Error);
}

void TestCommandLine::classifierList()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(inst.addClassifier(u("OKPD"), {{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}}}));
    const Registry registry;
    // In the fixed order of the classifiers; without a settings file the first one is current.
    QCOMPARE(classifierListText(registry).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{u("* OKVED\tОКВЭД\tОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ "
                            "ДЕЯТЕЛЬНОСТИ"),
                          u("  OKPD\tОКПД\tОбщероссийский классификатор продукции по видам "
                            "экономической деятельности")}));
    QVERIFY(requestedClassifierProblem(registry, u("OKPD")).isEmpty());
    // Not installed, not a classifier, another spelling: refused with the installed ones named.
    for (const QString& name : {u("OKZ"), u("NOPE"), u("okpd")})
        QCOMPARE(requestedClassifierProblem(registry, name),
                 u("Классификатор «%1» не установлен. Установлены: OKVED, OKPD.").arg(name));
}

void TestCommandLine::theProgramAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("help") << QStringList{u("--help")} << 0 << u("--classifier ТАБЛИЦА");
    QTest::newRow("list") << QStringList{u("-l")} << 0 << u("* OKVED\tОКВЭД");
    QTest::newRow("not installed") << QStringList{u("-c"), u("OKPD")} << 2
                                   << u("Классификатор «OKPD» не установлен. Установлены: OKVED.");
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
    const QString printed = QString::fromUtf8(program.readAllStandardOutput()) +
                            QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
