// A classifier installed without its side tables (the real commodity nomenclature comes without
// a units file): the moves and the subtree commands that show a code with units complete, the
// carried marks stay on the grid, and nothing ends the program.
#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/hierarchygrid.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/codeset.h"
#include "worklist/levelmoves.h"

#include <QtTest>
#include <memory>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Two branches of TNVDR down to ten-digit codes on level 6, where the units are looked up.
std::vector<Row> commodityRows()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    return {
        {s("01"), 1, QString(), s("Живые животные"), {}},
        {s("0101"), 2, s("01"), s("Лошади, ослы, мулы"), {}},
        {s("010121"), 3, s("0101"), s("- лошади"), {}},
        {s("0101210"), 4, s("010121"), s("- - чистопородные"), {}},
        {s("01012100"), 5, s("0101210"), s("- - - племенные"), {}},
        {s("0101210000"), 6, s("01012100"), s("- - - - прочие"), {}},
        {s("0101210001"), 6, s("01012100"), s("- - - - жеребцы"), {}},
        {s("02"), 1, QString(), s("Мясо"), {}},
        {s("0201"), 2, s("02"), s("Мясо КРС"), {}},
    };
}

} // namespace

class TestSideTables : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void goingDownToUnitsLevelKeepsTheCarriedMarks();
    void markAllBelowEndingOnUnitsLevelCompletes();

  private:
    QStringList marked() const;
    bool go(const QString& code);

    std::unique_ptr<TestInstallation> m_install;
    std::unique_ptr<MainWindow> m_form;
    RecordingPrompter* m_prompts = nullptr;
};

void TestSideTables::init()
{
    m_install = std::make_unique<TestInstallation>(u("TNVDR"), commodityRows());
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    {
        // Whatever the installer writes, this classifier has no units table.
        const Registry registry;
        Database db;
        db.open(m_install->path() + QStringLiteral("/TNVDR.db"), Database::Mode::ReadWrite,
                admin::installedDatabaseKey(), classifierPageSize(registry, u("TNVDR")));
        db.exec(QStringLiteral("DROP TABLE IF EXISTS TNVDR_UNIT"));
    }
    m_form = std::make_unique<MainWindow>();
    auto prompter = std::make_unique<RecordingPrompter>();
    m_prompts = prompter.get();
    m_form->setPrompter(std::move(prompter));
    QVERIFY(m_form->FormCreate());
}

void TestSideTables::cleanup()
{
    m_form.reset();
    m_install.reset();
}

QStringList TestSideTables::marked() const
{
    const WorkingList& list = m_form->session().list;
    QStringList out;
    for (int r = 0; r < list.count(); ++r) {
        if (list.isMarked(r))
            out << list.codeAt(r);
    }
    return out;
}

bool TestSideTables::go(const QString& code)
{
    WorkingList& list = m_form->session().list;
    const int row = list.findCode(code);
    if (row < 0)
        return false;
    list.setCurrentRow(row);
    m_form->ShowCurrentCode();
    return true;
}

void TestSideTables::goingDownToUnitsLevelKeepsTheCarriedMarks()
{
    WorkingList& list = m_form->session().list;
    QVERIFY(go(u("02")));
    list.toggleMark(list.currentRow());
    QVERIFY(go(u("01")));
    for (const char* code : {"01", "0101", "010121", "0101210"}) {
        QVERIFY(go(u(code)));
        QVERIFY(m_form->levelMoves().GoDown());
    }
    QVERIFY(go(u("01012100")));
    QVERIFY(m_form->levelMoves().GoDown());

    QCOMPARE(list.currentCode(), u("0101210000"));
    QCOMPARE(marked(), QStringList{u("02")});
    QCOMPARE(codeSetCodes(list.markedSet()), QStringList{u("02")});
    QCOMPARE(m_form->statusText(1), u("Выделено: 1"));
    // The card and the names panel show the new level.
    QCOMPARE(m_form->card()->hierarchyGrid()->text(5, 1), u("0101210000"));
    QCOMPARE(m_form->statusText(0), u("Кодов: 3"));
    QCOMPARE(m_form->statusText(2), QString());
    QVERIFY(m_prompts->log.isEmpty());
}

void TestSideTables::markAllBelowEndingOnUnitsLevelCompletes()
{
    // The rebuilt list's first row is a ten-digit code: the units panel is updated for it at the
    // end of the command, whatever way the command ends.
    WorkingList& list = m_form->session().list;
    QVERIFY(go(u("01")));
    m_form->action(Cmd::LevelDown)->trigger();
    QVERIFY(go(u("0101")));
    m_form->action(Cmd::LevelDown)->trigger();
    QVERIFY(go(u("010121")));
    m_form->action(Cmd::LevelDown)->trigger();
    QCOMPARE(list.currentCode(), u("0101210"));
    m_form->action(Cmd::ShowAndMarkAllBelow)->trigger();
    QCOMPARE(marked(),
             (QStringList{u("0101210"), u("01012100"), u("0101210000"), u("0101210001")}));
    QCOMPARE(m_form->statusText(1), u("Выделено: 4"));
    QCOMPARE(m_form->statusText(2), QString());

    // From the ten-digit code itself: the unit lookup of the current code fails quietly too.
    QVERIFY(go(u("0101210000")));
    QCOMPARE(m_form->statusText(2), QString());
    QVERIFY(m_prompts->log.isEmpty());
}

QTEST_MAIN(TestSideTables)
#include "tst_sidetables.moc"
