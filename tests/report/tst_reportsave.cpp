// Saving a shown report under another name: the copy and the comment dialog's entry.

#include "catalog/filecopy.h"
#include "platform/utf8.h"
#include "report/reportsave.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ravk;

using namespace ravk::test;

class TestReportSave : public QObject
{
    Q_OBJECT

  private slots:
    void copy_data();
    void copy();
    void entry();
};

void TestReportSave::copy_data()
{
    QTest::addColumn<QString>("source"); // relative to a fresh folder holding "shown.rtf"
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("copied");
    QTest::newRow("new file") << u("shown.rtf") << u("копия.rtf") << true << true;
    QTest::newRow("over an older file") << u("shown.rtf") << u("old.rtf") << true << true;
    // Copying the shown file onto itself succeeds without copying: ok is true, copied false and
    // the message empty.
    QTest::newRow("the shown file itself") << u("shown.rtf") << u("shown.rtf") << true << false;
    // "sub/../shown.rtf" reaches the shown file by another path and is still recognised as that
    // same file.
    QTest::newRow("the shown file by another way")
        << u("shown.rtf") << u("sub/../shown.rtf") << true << false;
    // The folder "нет" is never created, so the copy fails, the message is fileCopyFailedMessage
    // and the target keeps what it held.
    QTest::newRow("into a missing folder")
        << u("shown.rtf") << u("нет/копия.rtf") << false << false;
    QTest::newRow("the shown file is gone") << u("gone.rtf") << u("old.rtf") << false << false;
}

void TestReportSave::copy()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, ok);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // "sub" must exist so that the path through "sub/.." leads back to the shown file.
    QVERIFY(QDir(dir.path()).mkdir(u("sub")));
    QVERIFY(writeBytes(dir.filePath(u("shown.rtf")), "{\\rtf1 shown}"));
    QVERIFY(writeBytes(dir.filePath(u("old.rtf")), "{\\rtf1 old}"));
    const QString from = dir.filePath(source);
    const QString to = dir.filePath(target);
    // Read before the copy so a failed copy can be shown to leave the target as it was.
    const QByteArray before = readBytes(to);

    const ReportCopy result = copyReport(from, to);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.copied, copied);
    // The message is empty exactly when the copy succeeds.
    QCOMPARE(result.message.isEmpty(), ok);
    if (!ok)
        QCOMPARE(result.message, fileCopyFailedMessage(from, to));
    // The chosen file holds the shown report, or what it held before.
    QCOMPARE(readBytes(to), ok ? QByteArray("{\\rtf1 shown}") : before);
}

void TestReportSave::entry()
{
    // Only the last dot splits off the extension, so "квартал.2.rtf" gives name "квартал.2" and
    // extension "rtf" without the dot; 120 becomes EntryCodeNum and the selection fields stay
    // empty.
    const CommentEntry e = reportSaveEntry(u("/data/отчеты/квартал.2.rtf"), 120);
    QCOMPARE(e.EntryName, u("квартал.2"));
    QCOMPARE(e.EntryPath, u("/data/отчеты"));
    QCOMPARE(e.EntryExt, u("rtf"));
    QCOMPARE(e.EntryFile, u("/data/отчеты/квартал.2.rtf"));
    QCOMPARE(e.EntryType, u("Report"));
    QCOMPARE(e.EntryCodeNum, 120);
    QCOMPARE(e.EntrySelCodeNum, 0);
    QVERIFY(e.EntrySelect.isEmpty() && e.EntryUnselect.isEmpty());
}

QTEST_MAIN(TestReportSave)
#include "tst_reportsave.moc"
