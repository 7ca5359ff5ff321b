// The first activation of the main window applies the display options and fills the names panel;
// when that fails (here: the code tree cannot be read), the next activation tries again.

#include "app/application.h"
#include "app/displayoptions.h"
#include "card/codecard.h"
#include "card/codetreemodel.h"
#include "card/namesmodel.h"
#include "card/namespanel.h"
#include "classifier/connection.h"
#include "install/installation.h"
#include "mainform.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "testinstallation.h"

#include <QFile>

using namespace ravk;
using namespace ravk::test;

class TestFirstActivation : public QObject
{
    Q_OBJECT

  private slots:
    void failedFirstActivationIsTriedAgain();
};

namespace
{

// What the window system sends when the window becomes the active one. An exception that escapes
// the handler ends in the application object, as in the running program.
void activate(QWidget& window)
{
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &e);
}

} // namespace

void TestFirstActivation::failedFirstActivationIsTriedAgain()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    const qint64 withTree = DisplayOptions::kQuickNames | DisplayOptions::kHierarchy |
                            DisplayOptions::kNames | DisplayOptions::kUndo | DisplayOptions::kTree;
    QVERIFY(writeDisplayOptions(u("OKVED"), withTree));
    StartedForm s;
    QVERIFY(s.ok);
    const NamesModel& names = *s.form.card()->namesPanel()->namesModel();
    QCOMPARE(names.rowCount(), 0);

    // The table is out of reach while the window is first activated: the tree cannot be built.
    // (The program reads the file; a second connection renames the table under it.)
    Database db;
    db.open(inst.path() + u("/OKVED.db"), Database::Mode::ReadWrite, admin::installedDatabaseKey(),
            classifierPageSize(Registry(), u("OKVED")));
    db.exec(u("ALTER TABLE OKVED RENAME TO OKVED_AWAY"));
    activate(s.form);
    QCOMPARE(names.rowCount(), 0);
    QCOMPARE(s.form.statusText(0), QString());
    QVERIFY(QFile(inst.errorLogPath()).size() > 0);

    // Back again: the next activation applies the options and fills the panel.
    db.exec(u("ALTER TABLE OKVED_AWAY RENAME TO OKVED"));
    activate(s.form);
    // The panel was refilled (a window never shown has no room for its lines).
    QCOMPARE(s.form.statusText(0), u("Кодов: 3"));
    QVERIFY(s.form.action(Cmd::ShowCodeTree)->isChecked());
    QVERIFY(s.form.card()->codeTree()->rowCount() > 0);
}

int main(int argc, char** argv)
{
    // The program's own application object: it logs what escapes an event handler.
    ravk::Application app(argc, argv);
    TestFirstActivation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstactivation.moc"
