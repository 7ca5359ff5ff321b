// The file dialogs of the running program's prompter: Qt's own dialog set up for opening, saving
// or choosing a folder, and a save dialog that takes a name only in a folder that exists.

#include "app/messageprompter.h"
#include "modaldriver.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Types `name` into the dialog's name field and presses its Open or Save button, as the user does.
void typeAndAccept(QFileDialog* dialog, const QString& name)
{
    dialog->selectFile(name);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    for (QAbstractButton* b : buttons->buttons()) {
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) {
            b->click();
            return;
        }
    }
    QFAIL("the file dialog has no accept button");
}

} // namespace

class TestMessagePrompter : public QObject
{
    Q_OBJECT

  private slots:
    void dialogOfEachKind_data();
    void dialogOfEachKind();
    void saveTakesNameOnlyInExistingFolder();
    void cancelChoosesNothing();
    void boxesHaveRoomForTheirTitle_data();
    void boxesHaveRoomForTheirTitle();
};

void TestMessagePrompter::dialogOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("acceptMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("typed");
    QTest::newRow("open") << int(FileChoice::Kind::Open) << int(QFileDialog::AcceptOpen)
                          << int(QFileDialog::ExistingFile) << u("коды.txt");
    QTest::newRow("save") << int(FileChoice::Kind::Save) << int(QFileDialog::AcceptSave)
                          << int(QFileDialog::AnyFile) << u("новый");
    QTest::newRow("folder") << int(FileChoice::Kind::Folder) << int(QFileDialog::AcceptOpen)
                            << int(QFileDialog::Directory) << u("данные");
}

void TestMessagePrompter::dialogOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(int, acceptMode);
    QFETCH(int, fileMode);
    QFETCH(QString, typed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(dir.filePath(u("коды.txt")), "01.1\n"));
    QVERIFY(QDir(dir.path()).mkdir(u("данные")));
    FileChoice choice;
    choice.kind = static_cast<FileChoice::Kind>(kind);
    choice.name = u("Dialog");
    choice.title = u("Заголовок");
    choice.folder = dir.path();
    choice.filters = QStringList{u("Тексты (*.txt)"), u("Все файлы (*)")};
    choice.suffix = u("txt");

    // What the dialog showed: object name, title, folder, own dialog, modes, filters, suffix.
    QStringList seen;
    const ModalWatch fileDialog = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        seen << dialog->objectName() << dialog->windowTitle() << dialog->directory().absolutePath()
             << QString::number(dialog->testOption(QFileDialog::DontUseNativeDialog))
             << QString::number(dialog->acceptMode()) << QString::number(dialog->fileMode())
             << dialog->nameFilters().join(u("|")) << dialog->defaultSuffix();
        typeAndAccept(dialog, typed);
        if (dialog->isVisible())
            dialog->reject();
    });
    MessagePrompter prompter(nullptr);
    const std::optional<QString> chosen = prompter.chooseFile(choice);
    const bool folder = choice.kind == FileChoice::Kind::Folder;
    const bool saving = choice.kind == FileChoice::Kind::Save;
    QCOMPARE(seen, QStringList({u("Dialog"), u("Заголовок"), dir.path(), u("1"),
                                QString::number(acceptMode), QString::number(fileMode),
                                folder ? seen.value(6) : choice.filters.join(u("|")),
                                saving ? u("txt") : seen.value(7)}));
    QVERIFY(chosen);
    const QString expected = choice.kind == FileChoice::Kind::Save ? typed + u(".txt") : typed;
    QCOMPARE(*chosen, dir.filePath(expected));
}

// A name in a missing folder is refused with a message and the dialog stays open for another
// choice; a file that is there is replaced only after a question.
void TestMessagePrompter::saveTakesNameOnlyInExistingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u("списки")));
    const QString lists = dir.filePath(u("списки"));
    QVERIFY(writeBytes(lists + u("/старый.lst"), "[List]\n"));
    const QString missing = dir.filePath(u("нет такой"));
    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    choice.title = u("Запись");
    choice.folder = dir.path();
    choice.proposed = dir.filePath(u("предложен.lst"));
    choice.filters = QStringList{u("*.lst")};
    choice.suffix = u("lst");

    QString proposedShown;
    QString refusal;
    bool openAfterRefusal = false;
    QString replaceQuestion;
    const ModalWatch fileDialog = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(u("fileNameEdit"));
        proposedShown = name ? name->text() : QString();

        const ModalWatch refusalBox = whenModal<QMessageBox>([&](QMessageBox* box) {
            refusal = box->text();
            box->accept();
        });
        typeAndAccept(dialog, missing + u("/x.lst"));
        openAfterRefusal = dialog->isVisible();

        const ModalWatch replaceBox = whenModal<QMessageBox>([&](QMessageBox* box) {
            replaceQuestion = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        typeAndAccept(dialog, lists + u("/старый"));
        if (dialog->isVisible())
            dialog->reject();
    });
    MessagePrompter prompter(nullptr);
    const std::optional<QString> chosen = prompter.chooseFile(choice);
    QCOMPARE(proposedShown, u("предложен.lst"));
    QCOMPARE(refusal, missingFolderMessage(missing));
    QVERIFY(openAfterRefusal);
    QVERIFY(replaceQuestion.contains(u("старый.lst")));
    QCOMPARE(chosen, std::optional<QString>(lists + u("/старый.lst")));
}

void TestMessagePrompter::cancelChoosesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    choice.folder = dir.path();
    bool shown = false;
    const ModalWatch fileDialog = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        shown = true;
        dialog->reject();
    });
    MessagePrompter prompter(nullptr);
    QCOMPARE(prompter.chooseFile(choice), std::optional<QString>());
    QVERIFY(shown);
}

void TestMessagePrompter::boxesHaveRoomForTheirTitle_data()
{
    QTest::addColumn<int>("kind"); // 0 message, 1 error, 2 question
    QTest::addColumn<QString>("text");
    QTest::newRow("message") << 0 << u("Код не найден\n77.7");
    QTest::newRow("short message") << 0 << u("Нет");
    QTest::newRow("error") << 1 << u("Ошибка");
    QTest::newRow("question") << 2 << u("Да?");
}

// A box with a short text is as narrow as its text; the title bar then has no room for the
// title beside its icon and buttons, and the title is cut ("R…").
void TestMessagePrompter::boxesHaveRoomForTheirTitle()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QWidget parent;
    MessagePrompter prompter(&parent);
    int width = 0;
    QString title;
    const ModalWatch box = whenModal<QMessageBox>([&](QMessageBox* b) {
        QTRY_VERIFY(b->isVisible());
        width = b->width();
        title = b->windowTitle();
        QCOMPARE(b->text(), text);
        b->reject();
        if (b->isVisible())
            b->done(0);
    });
    if (kind == 0)
        prompter.message(text);
    else if (kind == 1)
        prompter.error(text);
    else
        prompter.askYesNo(text);
    QCOMPARE(title, u("RAVK"));
    // The title, the window's icon and three buttons of a title bar, with their gaps.
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    QVERIFY2(width >= titleFont.horizontalAdvance(title) + 150, qPrintable(QString::number(width)));
}

QTEST_MAIN(TestMessagePrompter)
#include "tst_messageprompter.moc"
