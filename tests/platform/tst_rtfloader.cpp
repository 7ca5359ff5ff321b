// Reading a report document on a thread of its own and writing it into a document in slices:
// the same document as a reading in one go, written a bounded part at a time, stopped on demand.

#include "platform/rtf/rtfloader.h"
#include "platform/rtf/rtfreader.h"
#include "platform/utf8.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace ravk;

namespace
{

// Joins the text of every block in order with newlines, so two documents can be compared block by
// block; table cells count, since each cell is a block of its own.
QString blocksText(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(u'\n');
}

// Paragraphs with a table every thousand of them, and a picture.
QByteArray longDocument(int paragraphs)
{
    // The colour table gives index 1 to red, which each paragraph's number uses through \cf1;
    // every paragraph is the same hex-escaped run followed by its own index.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}"
                     "{\\colortbl;\\red255\\green0\\blue0;}\n";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard \\'cf\\'e0\\'f0\\'e0\\'e3\\'f0\\'e0\\'f4 {\\cf1 " + QByteArray::number(i) +
               "}\\par\n";
        // True after paragraphs 999, 1999 and so on, so 50,000 paragraphs carry 50 one-row tables
        // of two cells each.
        if (i % 1000 == 999)
            rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\n";
    }
    return rtf + "\\pard end}";
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Fails when the file cannot be opened or when fewer bytes are written than were given.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestRtfLoader : public QObject
{
    Q_OBJECT

  private slots:
    void sameDocumentInSlices();
    void smallDocumentAtOnce();
    void stopped();
    void documentDeletedWhileLoading();
    void unreadableFile();
};

void TestRtfLoader::sameDocumentInSlices()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("long.rtf"));
    // Large enough that the loader cannot write it all before the first polls below; the same
    // bytes read in one go with readRtf give the document to compare against.
    const QByteArray data = longDocument(50000);
    QVERIFY(writeFile(path, data));
    QTextDocument expected;
    QVERIFY(readRtf(data, expected).ok);

    QTextDocument document;
    RtfLoader loader(document);
    QSignalSpy progress(&loader, &RtfLoader::progressed);
    QSignalSpy finished(&loader, &RtfLoader::finished);
    loader.start(path);
    // The first moments write the beginning, not the whole.
    for (int i = 0; i < 1000 && document.blockCount() == 1; ++i)
        QVERIFY(!loader.finishWithin(5));
    // The polling loop ends as soon as a second block appears, so the checks below catch the
    // loader part way through.
    QVERIFY(document.blockCount() > 1);
    QVERIFY(document.blockCount() < expected.blockCount());
    QVERIFY(!loader.isFinished());
    // What is written so far must be the start of the full text; its final character is left out
    // of the comparison, since the document's last block need not match the expected one yet.
    QVERIFY(blocksText(expected).startsWith(blocksText(document).chopped(1)));
    // Waiting on the spy runs the event loop, which the loader needs in order to write its
    // remaining slices; the wait is bounded at 60 seconds.
    QVERIFY(finished.wait(60000));
    QVERIFY(loader.isFinished());
    QVERIFY(loader.result().ok);
    QCOMPARE(loader.result().omitted, QStringList());
    QCOMPARE(blocksText(document), blocksText(expected));
    QCOMPARE(document.blockCount(), expected.blockCount());
    // The progress rises to 100.
    QVERIFY(progress.size() >= 2);
    // Each progressed signal carries the percentage as its first argument; the values may repeat
    // but must never fall.
    int last = -1;
    for (const QList<QVariant>& p : progress) {
        QVERIFY(p.at(0).toInt() >= last);
        last = p.at(0).toInt();
    }
    QCOMPARE(last, 100);
    QCOMPARE(loader.percentDone(), 100);
}

void TestRtfLoader::smallDocumentAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("small.rtf"));
    // Small enough to be read and written within the single 5-second wait below.
    QVERIFY(writeFile(path, "{\\rtf1 first\\par second}"));
    QTextDocument document;
    // Text put in beforehand must be replaced by the loaded text, not added to.
    document.setPlainText(u("old"));
    RtfLoader loader(document);
    QSignalSpy finished(&loader, &RtfLoader::finished);
    loader.start(path);
    QVERIFY(loader.finishWithin(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(blocksText(document), u("first\nsecond"));
    QVERIFY(loader.result().ok);
}

void TestRtfLoader::stopped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("long.rtf"));
    QVERIFY(writeFile(path, longDocument(20000)));
    QTextDocument document;
    auto* loader = new RtfLoader(document);
    QSignalSpy finished(loader, &RtfLoader::finished);
    // Watching destroyed tells when the deferred deletion has actually run.
    QSignalSpy destroyed(loader, &QObject::destroyed);
    loader->start(path);
    // 20 ms is too short for 20,000 paragraphs, so the loader is still busy when it is stopped.
    QVERIFY(!loader->finishWithin(20));
    loader->cancelAndDeleteLater();
    // Sampled right after the cancel; any slice written later would raise this count.
    const int blocks = document.blockCount();
    // Nothing more is written, nothing is said, and the loader goes once its thread has ended.
    QVERIFY(destroyed.wait(10000));
    // Gives queued events a further 50 ms to arrive before the counts are compared.
    QTest::qWait(50);
    QCOMPARE(document.blockCount(), blocks);
    QCOMPARE(finished.size(), 0);
}

void TestRtfLoader::documentDeletedWhileLoading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("long.rtf"));
    QVERIFY(writeFile(path, longDocument(5000)));
    // Made on the heap so it can be deleted while the loader still refers to it.
    auto* document = new QTextDocument;
    RtfLoader loader(*document);
    QSignalSpy finished(&loader, &RtfLoader::finished);
    loader.start(path);
    QVERIFY(!loader.finishWithin(10));
    delete document;
    // With its document gone the loader must neither report finishing nor emit finished, even
    // after 200 ms of event processing and another 100 ms wait.
    QTest::qWait(200);
    QVERIFY(!loader.finishWithin(100));
    QCOMPARE(finished.size(), 0);
}

void TestRtfLoader::unreadableFile()
{
    QTextDocument document;
    RtfLoader loader(document);
    // A path that cannot exist, so opening the file fails.
    loader.start(u("/nonexistent/report.rtf"));
    // A failed open still counts as finished; the result carries an error naming the path, and the
    // document is left empty.
    QVERIFY(loader.finishWithin(5000));
    QVERIFY(!loader.result().ok);
    QVERIFY(loader.result().error.contains(u("/nonexistent/report.rtf")));
    QVERIFY(document.isEmpty());
}

QTEST_MAIN(TestRtfLoader)
#include "tst_rtfloader.moc"
