// The session's reference index: built once per connection at its first use, with the wait text
// shown, and a failed build logged once and given up until the connection changes.

#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/config/errorlog.h"
#include "platform/utf8.h"
#include "worklist/codelinks.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

std::vector<Row> rows()
{
    return {{u("01.11.20"), 7, u("01.11.2"), u("Кукуруза"), {QString(), u("см. 01.19.10")}},
            {u("01.19.10"), 7, u("01.19.1"), u("Культуры кормовые"), {}}};
}

int errorLogEntries()
{
    QFile log(errorLogName());
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // Two lines per entry.
    return static_cast<int>(log.readAll().count('\n')) / 2;
}

} // namespace

class TestCodeLinks : public QObject
{
    Q_OBJECT

  private slots:
    void builtOnceAtFirstUse();
    void failedBuildIsLoggedOnceAndGivenUp();
};

void TestCodeLinks::builtOnceAtFirstUse()
{
    SessionFixture f(OKPD, rows(), {u("Include"), u("Exclude")});
    Session& s = f.session;
    const int statements = s.classifierDb.statementCount();
    const ReferenceIndex* index = s.references(&f.host);
    QVERIFY(index);
    QCOMPARE(index->referrers(u("01.19.10")), QStringList{u("01.11.20")});
    QCOMPARE(f.host.waitTexts, QStringList{u("Поиск ссылок между кодами. Ждите...")});
    QVERIFY(s.classifierDb.statementCount() > statements);

    // Later uses read nothing and show no wait.
    const int built = s.classifierDb.statementCount();
    QCOMPARE(s.references(&f.host), index);
    QCOMPARE(s.classifierDb.statementCount(), built);
    QCOMPARE(f.host.waitTexts.size(), 1);

    // A new connection builds it again.
    s.codeLinks.clear();
    QVERIFY(s.references(&f.host));
    QVERIFY(s.classifierDb.statementCount() > built);
}

void TestCodeLinks::failedBuildIsLoggedOnceAndGivenUp()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto restore = qScopeGuard([oldDir] { QDir::setCurrent(oldDir); });

    SessionFixture f(OKPD, rows(), {u("Include"), u("Exclude")});
    Database& db = f.session.classifierDb;
    CodeLinks links;
    QCOMPARE(links.index(db, OKPD, u("OKPD_MISSING"), &f.host), nullptr);
    QVERIFY(links.failed());
    QCOMPARE(errorLogEntries(), 1);

    // Not tried again on the next cursor move: no statement, no second entry.
    const int statements = db.statementCount();
    QCOMPARE(links.index(db, OKPD, u("OKPD_MISSING"), &f.host), nullptr);
    QCOMPARE(db.statementCount(), statements);
    QCOMPARE(errorLogEntries(), 1);

    // A new connection tries again.
    links.clear();
    QVERIFY(!links.failed());
    const ReferenceIndex* index = links.index(db, OKPD, u("OKPD"), &f.host);
    QVERIFY(index);
    QCOMPARE(index->referrers(u("01.19.10")), QStringList{u("01.11.20")});
}

QTEST_GUILESS_MAIN(TestCodeLinks)
#include "tst_codelinks.moc"
