/*
 * Tests appendErrorLog, which appends to a file named errorLogName() in the current directory,
 * each call adding a stamp line and then the message on one line. Each test enters a temporary
 * directory through inDirectory, makes its calls, and reads the file back with logLines to check
 * line counts and content. In the failure cases a folder takes the log's name or the directory is
 * read-only, and the calls must return without writing anything.
 */
#include "platform/config/errorlog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace ravk;

namespace
{
// Decodes the file as UTF-8 and splits it at '\n'. A file that cannot be opened gives an empty
// list, and the empty piece after a trailing newline is dropped, so "a\nb\n" gives two lines, not
// three.
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Runs `body` with the current directory at `dir`, and always goes back.
template <typename Body> void inDirectory(const QString& dir, Body body)
{
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    // A failing QVERIFY returns here and skips body, and the guard made just before still restores
    // the previous directory.
    QVERIFY(QDir::setCurrent(dir));
    body();
}
} // namespace

class TestErrorLog : public QObject
{
    Q_OBJECT

  private slots:
    void twoCallsAppendFourLines();
    void messageWithLineBreaksStaysOneLine();
    void logThatCannotBeOpenedIsIgnored();
    void readOnlyDirectoryIsIgnored();
};

void TestErrorLog::twoCallsAppendFourLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(errorLogName());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Seeding two lines shows the log is appended to, not truncated: two calls of two lines
        // each give 2 + 2×2 = 6 lines.
        f.write("earlier stamp\nearlier message\n");
    }
    inDirectory(dir.path(), [] {
        appendErrorLog(QStringLiteral("first failure"));
        // Cyrillic text checks that the message goes out and comes back as UTF-8.
        appendErrorLog(QString::fromUtf8("второй сбой"));
    });

    const QStringList lines = logLines(path);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("earlier stamp"));
    QCOMPARE(lines[1], QStringLiteral("earlier message"));
    QCOMPARE(lines[3], QStringLiteral("first failure"));
    QCOMPARE(lines[5], QString::fromUtf8("второй сбой"));
    // The stamp is the short date, one space, the time.
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Indices 2 and 4 are the stamps of the two calls, and the size check requires something, the
    // time, after the date and space.
    for (const int i : {2, 4}) {
        QVERIFY2(lines[i].startsWith(today + QLatin1Char(' ')), qPrintable(lines[i]));
        QVERIFY(lines[i].size() > today.size() + 1);
    }
}

void TestErrorLog::messageWithLineBreaksStaysOneLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    inDirectory(dir.path(), [] {
        // The message mixes \r\n, \n and a trailing \r. The count of 4 shows each call still gives
        // exactly one stamp and one message line, and the empty message gets its own empty line.
        appendErrorLog(QStringLiteral("no such table: OKZ\r\nSELECT * FROM OKZ\nORDER BY K_O_D\r"));
        appendErrorLog(QString());
    });
    const QStringList lines = logLines(dir.filePath(errorLogName()));
    QCOMPARE(lines.size(), 4);
    QVERIFY(!lines[1].contains(QLatin1Char('\r')));
    QVERIFY(lines[1].startsWith(QStringLiteral("no such table: OKZ")));
    QVERIFY(lines[1].contains(QStringLiteral("ORDER BY K_O_D")));
    QCOMPARE(lines[3], QString());
}

// The log's name is taken by a folder, so the open fails whoever runs the test: nothing is
// thrown, nothing is written, and the next log in a usable directory works as before.
void TestErrorLog::logThatCannotBeOpenedIsIgnored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(errorLogName()));
    inDirectory(dir.path(), [] {
        appendErrorLog(QStringLiteral("lost"));
        appendErrorLog(QStringLiteral("lost again"));
    });
    QVERIFY(QFileInfo(dir.filePath(errorLogName())).isDir());
    // The folder stays empty, so nothing was written inside it either.
    QVERIFY(QDir(dir.filePath(errorLogName())).isEmpty());

    QTemporaryDir other;
    QVERIFY(other.isValid());
    inDirectory(other.path(), [] { appendErrorLog(QStringLiteral("kept")); });
    // value(1) is the message after the stamp, and it gives an empty string rather than failing if
    // the file is shorter.
    QCOMPARE(logLines(other.filePath(errorLogName())).value(1), QStringLiteral("kept"));
}

void TestErrorLog::readOnlyDirectoryIsIgnored()
{
    if (geteuid() == 0)
        QSKIP("permissions do not bind the superuser; the folder-in-the-way case covers the failed "
              "open");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QFile::Permissions perms = QFile(dir.path()).permissions();
    // The owner may list and enter the directory but not create files in it, so the log cannot be
    // created.
    QVERIFY(QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    // Declared after dir, the guard runs first and gives write permission back so QTemporaryDir
    // can remove the directory.
    const auto restore = qScopeGuard([&] { QFile(dir.path()).setPermissions(perms); });
    inDirectory(dir.path(), [] { appendErrorLog(QStringLiteral("lost")); });
    QVERIFY(!QFile::exists(dir.filePath(errorLogName())));
}

QTEST_APPLESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
