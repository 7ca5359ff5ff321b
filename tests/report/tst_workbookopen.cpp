// Asking the desktop which program opens report workbooks: `xdg-mime query default` answered by
// a stand-in script put first on PATH.

#include "report/workbookopen.h"
#include "testfiles.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;

class TestWorkbookOpen : public QObject
{
    Q_OBJECT

  private slots:
    void answerOfXdgMime_data();
    void answerOfXdgMime();
    void noXdgMime();
};

// Each row gives the shell lines the script runs after it records its arguments, and the program
// expected back. An empty QString means no default program is reported. The rows pin these rules:
// only the first output line counts, and blanks around it are trimmed. A line such as "xdg-mime:
// unknown type" is rejected. A nonzero exit or a kill throws away a name that was already printed.
void TestWorkbookOpen::answerOfXdgMime_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("program");
    QTest::newRow("a program") << QByteArray("echo calc.desktop") << QStringLiteral("calc.desktop");
    QTest::newRow("first line only")
        << QByteArray("printf 'calc.desktop\\nother.desktop\\n'") << QStringLiteral("calc.desktop");
    QTest::newRow("blanks around")
        << QByteArray("echo '  calc.desktop  '") << QStringLiteral("calc.desktop");
    QTest::newRow("no program") << QByteArray("true") << QString();
    QTest::newRow("empty line") << QByteArray("echo") << QString();
    QTest::newRow("not a desktop entry")
        << QByteArray("echo 'xdg-mime: unknown type'") << QString();
    QTest::newRow("fails") << QByteArray("echo calc.desktop; exit 3") << QString();
    QTest::newRow("killed") << QByteArray("echo calc.desktop; kill -9 $$") << QString();
    // Given up on after the time allowed, though it would name a program later.
    QTest::newRow("too slow") << QByteArray("sleep 3; echo calc.desktop") << QString();
}

// The script writes its arguments to the file "asked" and then runs the row's body. The temporary
// directory is put before the old PATH so this xdg-mime is found first. The scope guard puts PATH
// back even when a QCOMPARE returns early, so later tests see the real PATH.
void TestWorkbookOpen::answerOfXdgMime()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, program);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString asked = bin.filePath(QStringLiteral("asked"));
    const QString script = bin.filePath(QStringLiteral("xdg-mime"));
    QVERIFY(test::writeBytes(script, "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(asked) +
                                         "'\n" + body + "\n"));
    QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);

    // The second argument bounds the wait on the script. The "too slow" row sleeps 3 seconds
    // before printing, so its name comes after the limit and the answer is empty.
    QCOMPARE(defaultApplicationFor(workbookMimeType(), 1000), program);
    // The recorded arguments must be exactly "query default" and the workbook MIME type. They are
    // trimmed because echo ends the file with a newline.
    QCOMPARE(test::readBytes(asked).trimmed(),
             QByteArray("query default application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    // desktopOpensWorkbooks takes no limit here, so the slow row is left out: its answer would
    // depend on how long that call waits.
    if (QByteArray(QTest::currentDataTag()) != "too slow")
        QCOMPARE(desktopOpensWorkbooks(), !program.isEmpty());
}

// PATH holds only an empty temporary directory, so no xdg-mime can be found. Both calls must then
// report that no program opens workbooks rather than fail. This also covers the one-argument
// overload of defaultApplicationFor.
void TestWorkbookOpen::noXdgMime()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    qputenv("PATH", QFile::encodeName(empty.path()));
    QCOMPARE(defaultApplicationFor(workbookMimeType()), QString());
    QVERIFY(!desktopOpensWorkbooks());
}

QTEST_GUILESS_MAIN(TestWorkbookOpen)
#include "tst_workbookopen.moc"
