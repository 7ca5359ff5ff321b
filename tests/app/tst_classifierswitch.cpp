// Choosing another classifier: the picker, the question of the exit with its three answers, the
// restart, and each classifier's list coming back when the program returns to it.
#include "app/classifierchoicedialog.h"
#include "app/mainwindow.h"
#include "classifier/classifiers.h"
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace ravk;
using namespace ravk::test;

namespace
{

std::vector<Row> okpdRows()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    return {
        {s("A"), 1, QString(), s("ПРОДУКЦИЯ СЕЛЬСКОГО ХОЗЯЙСТВА"), {}},
        {s("01"), 3, s("A"), s("Продукция растениеводства"), {}},
        {s("01.1"), 4, s("01"), s("Культуры однолетние"), {}},
        {s("01.2"), 4, s("01"), s("Культуры многолетние"), {}},
        {s("C"), 1, QString(), s("ПРОДУКЦИЯ ОБРАБАТЫВАЮЩИХ ПРОИЗВОДСТВ"), {}},
    };
}

// One run of the program, started with `classifier` (empty: as the settings file says); the
// switch it asks for is recorded instead of starting a process.
struct Run {
    MainWindow form;
    RecordingPrompter* prompts = nullptr;
    QStringList restartArguments;
    bool ok = false;

    explicit Run(const QString& classifier = QString(), const QString& choose = QString())
    {
        auto p = std::make_unique<RecordingPrompter>();
        prompts = p.get();
        form.setPrompter(std::move(p));
        form.setStartClassifier(classifier);
        form.setClassifierChooser([choose](const QString&) -> std::optional<QString> {
            if (choose.isEmpty())
                return std::nullopt;
            return choose;
        });
        form.setRestarter([this](const QStringList& arguments) {
            restartArguments = arguments;
            return true;
        });
        ok = form.FormCreate();
    }

    WorkingList& list() { return form.session().list; }
    QStringList listed()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r)
            out << list().codeAt(r) + (list().isMarked(r) ? QStringLiteral("*") : QString());
        return out;
    }
    void goDown(const QString& code)
    {
        list().setCurrentRow(list().findCode(code));
        form.levelMoves().GoDown();
    }
    void mark(const QString& code) { list().toggleMark(list().findCode(code)); }
    // "Выбрать классификатор..." answering the question with `answer`.
    void switchTo(Prompter::Answer answer)
    {
        prompts->answers.push_back(answer);
        form.action(Cmd::ChooseClassifier)->trigger();
    }
};

} // namespace

class TestClassifierSwitch : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void pickerListsTheInstalledClassifiers();
    void switchFollowsTheAnswer_data();
    void switchFollowsTheAnswer();
    void eachClassifierGetsItsListBack();
    void olderInstallationKeepsItsList();
    void killedRunIsFollowedByItsClassifier();
    void classifierThatDoesNotOpenIsNotRecorded();
    void brokenClassifierIsRefusedAndTheRunGoesOn();

  private:
    std::unique_ptr<TestInstallation> m_install;
};

void TestClassifierSwitch::init()
{
    m_install = std::make_unique<TestInstallation>(u("OKVED"), smallOkved());
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    QVERIFY2(m_install->addClassifier(u("OKPD"), okpdRows()), qPrintable(m_install->error()));
}

void TestClassifierSwitch::cleanup()
{
    m_install.reset();
}

void TestClassifierSwitch::pickerListsTheInstalledClassifiers()
{
    ClassifierChoiceDialog picker(classifierEntries(Registry(), u("OKPD")), nullptr);
    QAbstractItemModel* model = picker.view()->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), u("ОКВЭД"));
    QCOMPARE(model->index(0, 1).data().toString(), classifierAt(OKVED).fullTitle);
    QCOMPARE(model->index(1, 0).data().toString(), u("ОКПД (текущий)"));
    QVERIFY(model->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    // The current one is chosen until another row is.
    QCOMPARE(picker.chosenTable(), u("OKPD"));
    picker.view()->setCurrentIndex(model->index(0, 1));
    QCOMPARE(picker.chosenTable(), u("OKVED"));
}

void TestClassifierSwitch::switchFollowsTheAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes saves and restarts") << int(Prompter::Answer::Yes);
    QTest::newRow("No restarts without saving") << int(Prompter::Answer::No);
    QTest::newRow("Cancel stays") << int(Prompter::Answer::Cancel);
}

void TestClassifierSwitch::switchFollowsTheAnswer()
{
    QFETCH(int, answer);
    const auto a = Prompter::Answer(answer);
    Run run(QString(), u("OKPD"));
    QVERIFY(run.ok);
    run.form.show();
    run.goDown(u("A"));
    run.form.levelMoves().goTop(); // a step of the history
    run.goDown(u("B"));
    run.switchTo(a);
    QCOMPARE(run.prompts->log, QStringList{u("question: Сохранить текущий список?")});
    const QString work = m_install->workFolder();
    if (a == Prompter::Answer::Cancel) {
        QVERIFY(run.restartArguments.isEmpty());
        QVERIFY(run.form.isVisible());
        // No step for the exit that did not happen: the list at start, after A, at the top.
        QCOMPARE(run.form.session().history.steps().size(), size_t(3));
        return;
    }
    QCOMPARE(run.restartArguments, (QStringList{u("--classifier"), u("OKPD")}));
    QVERIFY(!run.form.isVisible());
    // Either way the list left is the newest step of the classifier's history, named after the
    // change that made it.
    QCOMPARE(run.form.session().history.steps().size(), size_t(4));
    QCOMPARE(run.form.session().history.steps().back().label, u("Переход на уровень ниже: B"));
    QCOMPARE(QFile::exists(work + QStringLiteral("Exit.db")), a == Prompter::Answer::Yes);
    QCOMPARE(QFile::exists(work + QStringLiteral("Exit.OKVED.db")), a == Prompter::Answer::Yes);
}

void TestClassifierSwitch::eachClassifierGetsItsListBack()
{
    {
        Run okved(QString(), u("OKPD"));
        QVERIFY(okved.ok);
        okved.goDown(u("A"));
        okved.mark(u("A 02"));
        okved.switchTo(Prompter::Answer::Yes);
        QCOMPARE(okved.restartArguments, (QStringList{u("--classifier"), u("OKPD")}));
    }
    {
        Run okpd(u("OKPD"), u("OKVED"));
        QVERIFY(okpd.ok);
        QCOMPARE(okpd.form.session().classifier.table(), u("OKPD"));
        QCOMPARE(okpd.listed(), (QStringList{u("A"), u("C")}));
        okpd.goDown(u("A"));
        okpd.goDown(u("01"));
        okpd.mark(u("01.2"));
        okpd.switchTo(Prompter::Answer::Yes);
    }
    {
        Run okved(u("OKVED"), u("OKPD"));
        QVERIFY(okved.ok);
        QCOMPARE(okved.listed(), (QStringList{u("A 01"), u("A 02*")}));
        QCOMPARE(okved.form.statusText(1), u("Выделено: 1"));
        okved.switchTo(Prompter::Answer::No);
    }
    Run okpd(u("OKPD"));
    QVERIFY(okpd.ok);
    QCOMPARE(okpd.listed(), (QStringList{u("01.1"), u("01.2*")}));
    // Without a choice the program opens the classifier used last, with its list.
    {
        okpd.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(okpd.form.close());
    }
    Run last;
    QCOMPARE(last.form.session().classifier.table(), u("OKPD"));
    QCOMPARE(last.listed(), (QStringList{u("01.1"), u("01.2*")}));
}

void TestClassifierSwitch::olderInstallationKeepsItsList()
{
    // An older version wrote only the section "Work" and "Exit.db".
    {
        Run okved;
        okved.goDown(u("B"));
        okved.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(okved.form.close());
    }
    const QString settings = configDir() + QStringLiteral("/Ravk.ini");
    QFile ini(settings);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    const qsizetype kept = text.indexOf(u("[Work.OKVED]"));
    QVERIFY(kept > 0);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.left(kept).toUtf8());
    ini.close();
    QVERIFY(QFile::remove(m_install->workFolder() + QStringLiteral("Exit.OKVED.db")));
    {
        Run same;
        QCOMPARE(same.listed(), QStringList{u("B 05")});
    }
    {
        Run okpd(u("OKPD"));
        QCOMPARE(okpd.listed(), (QStringList{u("A"), u("C")}));
        okpd.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(okpd.form.close());
    }
    Run back(u("OKVED"));
    QCOMPARE(back.listed(), QStringList{u("B 05")});
}

// A run started on another classifier that ends without its exit (killed, or the machine went
// down) is followed by a start on that classifier: the choice is in the settings file from the
// start on, not only from a save at exit. The list saved for the classifier before stays its own.
void TestClassifierSwitch::killedRunIsFollowedByItsClassifier()
{
    {
        Run okved;
        QVERIFY(okved.ok);
        okved.goDown(u("B"));
        okved.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(okved.form.close());
    }
    {
        Run okpd(u("OKPD"));
        QVERIFY(okpd.ok);
        okpd.goDown(u("A"));
        // Gone without the exit: the window is destroyed unclosed.
    }
    Run next;
    QVERIFY(next.ok);
    QCOMPARE(next.form.session().classifier.table(), u("OKPD"));
    QCOMPARE(next.form.windowTitle(), classifierAt(OKPD).fullTitle);
    QCOMPARE(next.listed(), (QStringList{u("A"), u("C")}));
    QVERIFY(next.prompts->log.isEmpty());
    Run back(u("OKVED"));
    QVERIFY(back.ok);
    QCOMPARE(back.listed(), QStringList{u("B 05")});
}

// A start on a classifier whose database does not open ends with the message and names nothing:
// the next start is on the classifier used before, with its list.
void TestClassifierSwitch::classifierThatDoesNotOpenIsNotRecorded()
{
    {
        Run okved;
        QVERIFY(okved.ok);
        okved.goDown(u("B"));
        okved.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(okved.form.close());
    }
    QFile db(Registry().readString(classifierKey(u("OKPD")), u("Path")));
    QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.write(QByteArray(2048, 'x'));
    db.close();
    const QString settings = configDir() + QStringLiteral("/Ravk.ini");
    QFile ini(settings);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    {
        Run okpd(u("OKPD"));
        QVERIFY(!okpd.ok);
        QCOMPARE(okpd.prompts->log.size(), 1);
        QVERIFY(okpd.prompts->log[0].startsWith(u("message: Завершение работы.")));
    }
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
    ini.close();
    Run next;
    QVERIFY(next.ok);
    QCOMPARE(next.form.session().classifier.table(), u("OKVED"));
    QCOMPARE(next.listed(), QStringList{u("B 05")});
}

void TestClassifierSwitch::brokenClassifierIsRefusedAndTheRunGoesOn()
{
    Registry registry;
    const QString path = registry.readString(classifierKey(u("OKPD")), u("Path"));
    QFile db(path);
    QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.write(QByteArray(2048, 'x'));
    db.close();
    Run run(QString(), u("OKPD"));
    QVERIFY(run.ok);
    run.form.show();
    run.form.action(Cmd::ChooseClassifier)->trigger();
    QCOMPARE(
        run.prompts->log,
        QStringList{u("message: Завершение работы.\r\nКлассификатор отсутствует или "
                      "поврежден!\r\nЦелесообразно восстановить БД с дистрибутивного диска.\r\n"
                      "Установить классификатор заново можно командой ravk-admin install "
                      "(подробнее: ravk-admin --help).")});
    QVERIFY(run.restartArguments.isEmpty());
    QVERIFY(run.form.isVisible());
    QCOMPARE(run.form.session().classifier.table(), u("OKVED"));
}

QTEST_MAIN(TestClassifierSwitch)
#include "tst_classifierswitch.moc"
