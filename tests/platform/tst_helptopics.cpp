/*
 * Tests the help lookup. resolveHelp maps a help file path and a context number to a HelpTarget
 * that carries a URL (with a "topicN" fragment for a found topic), an error message, whether the
 * file is HTML, and for text files the decoded text. helpTopicsInHtml lists the topic numbers a
 * page defines through id or name anchors, and programHelpTopics lists the ones the program opens.
 * The first test installs the program's help under temporary config and data directories and
 * checks that the two lists agree. The data-driven tests cover anchor parsing, missing files and
 * topics, text encodings, and paths that are a FIFO or a folder.
 */
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/ui/helptopics.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace ravk;

class TestHelpTopics : public QObject
{
    Q_OBJECT

  private slots:
    void everyProgramTopicResolvesInInstalledHelp();
    void topicsInHtml_data();
    void topicsInHtml();
    void resolve_data();
    void resolve();
    void otherKindsAreNotRead();
};

// `ravk-admin init` installs the help file the registry names; every context number the
// program opens must lead to its own anchor there, and the file defines no topic the program
// does not know.
void TestHelpTopics::everyProgramTopicResolvesInInstalledHelp()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray oldConfig = qgetenv("RAVK_CONFIG_DIR");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // Whether each variable was set is kept apart from its value because an unset variable and an
    // empty one differ; the guard then restores or unsets each one accordingly.
    const bool hadConfig = qEnvironmentVariableIsSet("RAVK_CONFIG_DIR");
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    // Both locations point inside the temporary root before initInstallation runs, so what it
    // writes there stays inside the test.
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    const auto restore = qScopeGuard([&] {
        hadConfig ? qputenv("RAVK_CONFIG_DIR", oldConfig) : qunsetenv("RAVK_CONFIG_DIR");
        hadData ? qputenv("XDG_DATA_HOME", oldData) : qunsetenv("XDG_DATA_HOME");
    });

    admin::initInstallation();
    // The help path is read back from the registry entry initInstallation made under productKey(),
    // not built by the test.
    const QString help = Registry().readString(productKey(), QStringLiteral("Help"));
    QVERIFY(QFile::exists(help));

    const HelpTarget contents = resolveHelp(help, HelpContents);
    QVERIFY2(contents.error.isEmpty(), qPrintable(contents.error));
    // HelpContents resolves to the file with no fragment, which means the top of the page.
    QVERIFY(!contents.url.hasFragment());

    QList<int> expected = programHelpTopics();
    // These context numbers must stay among the program's topics, so they cannot drop out of
    // programHelpTopics unnoticed.
    for (int topic : {1, 2, 4, 5, 6})
        QVERIFY2(expected.contains(topic), qPrintable(QString::number(topic)));
    for (int topic : expected) {
        const HelpTarget target = resolveHelp(help, topic);
        QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
        QCOMPARE(target.url.fragment(), QStringLiteral("topic%1").arg(topic));
        // Each URL is a local-file URL to the help file's absolute path.
        QCOMPARE(target.url.toLocalFile(), QFileInfo(help).absoluteFilePath());
    }

    QFile file(help);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<int> defined = helpTopicsInHtml(QString::fromUtf8(file.readAll()));
    // helpTopicsInHtml returns topics in page order, so both lists are sorted. Equality then means
    // each program topic has an anchor and the page defines no extra one.
    std::sort(defined.begin(), defined.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(defined, expected);
}

void TestHelpTopics::topicsInHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QList<int>>("topics");
    // Expected lists keep the order of first appearance: topic3, topic1, topic12 gives {3, 1, 12}.
    // Double-quoted, single-quoted and unquoted values all count.
    QTest::newRow("id, name, quotes, order")
        << QStringLiteral("<h2 id=\"topic3\">x</h2><a name='topic1'></a><p id=topic12>y</p>")
        << QList<int>{3, 1, 12};
    // "topic12" must not also count as topic1 through its prefix.
    QTest::newRow("topic1 is not topic12")
        << QStringLiteral("<a name=\"topic12\"></a>") << QList<int>{12};
    QTest::newRow("duplicates once")
        << QStringLiteral("<h2 id=\"topic2\"><a name=\"topic2\"></a>T</h2>") << QList<int>{2};
    QTest::newRow("case of the attribute")
        << QStringLiteral("<H2 ID=\"topic7\">T</H2>") << QList<int>{7};
    // Only id and name attributes define topics. An href fragment, plain text and a class value do
    // not.
    QTest::newRow("links and text are no topics")
        << QStringLiteral("<a href=\"#topic4\">see topic5</a> <p class=\"topic6\">")
        << QList<int>{};
    // Only "topic" followed by digits alone counts, so "topics" and "topic2b" are rejected.
    QTest::newRow("other anchors")
        << QStringLiteral("<p id=\"topics\"></p><p id=\"topic2b\">") << QList<int>{};
}

void TestHelpTopics::topicsInHtml()
{
    QFETCH(QString, html);
    QFETCH(QList<int>, topics);
    QCOMPARE(helpTopicsInHtml(html), topics);
}

void TestHelpTopics::resolve_data()
{
    QTest::addColumn<QString>("fileName");   // empty: no path at all
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("errorStart"); // empty: no error
    QTest::addColumn<QString>("text");       // a plain text file's decoded text

    // The page defines topics 2 and 10 but not 1, so context 1 is a missing topic, and context 10
    // must find its own anchor rather than one that merely starts with "topic1".
    const QByteArray html = "<html><body><p>start</p><h2 id=\"topic2\">Two</h2>"
                            "<h2 id=\"topic10\">Ten</h2></body></html>";
    const QByteArray plainHtml = "<html><body><h1>Документация</h1></body></html>";
    QTest::newRow("contents") << "h.html" << html << 0 << QString() << true << QString()
                              << QString();
    QTest::newRow("topic") << "h.html" << html << 2 << "topic2" << true << QString() << QString();
    QTest::newRow("topic 10 only")
        << "h.html" << html << 10 << "topic10" << true << QString() << QString();
    // A missing topic still returns the file's URL without a fragment, together with the error, as
    // resolve checks below.
    QTest::newRow("missing topic") << "h.html" << html << 1 << QString() << true
                                   << u("В файле справки нет раздела 1") << QString();
    // On a page with no topic anchors, context 1 opens with no error and no fragment, while
    // context 4 in the next row reports the missing topic.
    QTest::newRow("document without topics, topic 1")
        << "doc.htm" << plainHtml << 1 << QString() << true << QString() << QString();
    QTest::newRow("document without topics, topic 4")
        << "doc.htm" << plainHtml << 4 << QString() << true << u("В файле справки нет раздела 4")
        << QString();
    // A text file is not HTML. Its decoded text comes back unchanged, leading spaces and newlines
    // included, and it opens without a fragment.
    QTest::newRow("text file") << "okved.txt" << QByteArray("one\n  two\n") << 1 << QString()
                               << false << QString() << QStringLiteral("one\n  two\n");
    // Documentation made on the original platform is in Windows-1251.
    QTest::newRow("Windows-1251 text") << "okved.txt" << QByteArray("\xCE\xCA\xC2\xDD\xC4") << 0
                                       << QString() << false << QString() << u("ОКВЭД");
    // The missing-file message must also name the path, checked in resolve with native separators.
    QTest::newRow("missing file") << "absent.html" << QByteArray() << 1 << QString() << true
                                  << u("Файл справки не найден") << QString();
    // An empty path has its own message, distinct from a file that does not exist.
    QTest::newRow("no file named") << QString() << QByteArray() << 1 << QString() << true
                                   << u("Файл справки не задан") << QString();
}

void TestHelpTopics::resolve()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, context);
    QFETCH(QString, fragment);
    QFETCH(bool, html);
    QFETCH(QString, errorStart);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    if (!content.isEmpty())
        QVERIFY(test::writeBytes(path, content));

    const HelpTarget target = resolveHelp(path, context);
    // errorStart is only a prefix because the full message may carry more, such as the path. Since
    // every string starts with an empty one, the next comparison is what makes an empty errorStart
    // demand no error at all.
    QVERIFY2(target.error.startsWith(errorStart),
             qPrintable(target.error + QStringLiteral(" / ") + errorStart));
    QCOMPARE(target.error.isEmpty(), errorStart.isEmpty());
    if (content.isEmpty()) {
        // Nothing to show: no file to open.
        QVERIFY(target.url.isEmpty());
        if (!path.isEmpty())
            QVERIFY(target.error.contains(QDir::toNativeSeparators(path)));
        return;
    }
    // An existing file can always be shown (a missing topic at its contents).
    QCOMPARE(target.url.toLocalFile(), path);
    QCOMPARE(target.url.fragment(), fragment);
    QCOMPARE(target.isHtml, html);
    // For HTML files plainText must be empty, as every HTML row expects.
    QCOMPARE(target.plainText, text);
}

// The registry names the help file; whatever stands there, a FIFO no one writes to or a folder,
// the help answers at once that there is no help file.
void TestHelpTopics::otherKindsAreNotRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(u("ravk.html"));
    // mkfifo returns 0 on success. The FIFO carries an HTML help file's name, so its name alone
    // does not rule it out.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir(u("folder.html")));
    for (const QString& path : {fifo, dir.filePath(u("folder.html"))}) {
        const HelpTarget target = resolveHelp(path, 1);
        // Both the FIFO and the folder get the same missing-file error and no URL, like a path
        // that does not exist.
        QVERIFY2(target.error.startsWith(u("Файл справки не найден")), qPrintable(target.error));
        QVERIFY(target.url.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestHelpTopics)
#include "tst_helptopics.moc"
