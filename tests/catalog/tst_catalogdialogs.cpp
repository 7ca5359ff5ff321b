// The comment dialog and the copy dialog, driven through their widgets.

#include "catalog/commententrydialog.h"
#include "catalog/filecopydialog.h"
#include "catalog/listfile.h"
#include "classifier/connection.h"
#include "install/installation.h"
#include "modaldriver.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Flattens each catalogue row of classifier OKVED and the given kind into
// "Path|Name|Ext|Comment|CodeNum|SelCodeNum|Type", so a whole listing compares in one QCOMPARE.
// Keyword, date and time are left out, so the moment a test runs does not change the expected
// text.
QStringList rowTexts(const Database& db, CatalogueKind kind = CatalogueKind::List)
{
    QStringList out;
    for (const CatalogueRow& r : catalogueListing(db, u("OKVED"), kind))
        out << QStringList{r.Path,
                           r.Name,
                           r.Ext,
                           r.Comment,
                           QString::number(r.CodeNum),
                           QString::number(r.SelCodeNum),
                           r.Type}
                   .join(QLatin1Char('|'));
    return out;
}

// Returns the marker "<missing>" when the file cannot be opened, so a comparison with expected
// bytes fails visibly instead of matching an empty read.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCatalogDialogs : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void commentShowsEmptyAndFocused();
    void commentOkSavesListAndRow();
    void commentClosedSavesNothing_data();
    void commentClosedSavesNothing();
    void commentReportAndRefusal();

    void copyDialogLooks_data();
    void copyDialogLooks();
    void copyAndMove_data();
    void copyAndMove();

  private:
    QString dir(const QString& name) const { return m_dir->filePath(name); }
    CatalogueRow registeredList();

    // Held through a pointer so init can make a fresh folder for each test function and cleanup
    // can delete it on demand.
    std::unique_ptr<QTemporaryDir> m_dir;
    Database m_db;
    RecordingPrompter m_prompts;
};

// Runs before every test function: a newly created catalogue in an empty temporary folder, and a
// prompter whose log starts empty, so prompt checks see only that test's messages.
void TestCatalogDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    admin::createCatalogue(dir(u("Catalog.db")));
    openCatalogue(m_db, dir(u("Catalog.db")));
    m_prompts = RecordingPrompter();
}

void TestCatalogDialogs::cleanup()
{
    // The connection is closed before the folder goes, so the catalogue file is not held open
    // while the temporary folder is removed.
    m_db.close();
    m_dir.reset();
}

// Makes folders a and b, writes a list file into a, and registers its row with CodeNum 2 and
// SelCodeNum 1. The returned row is what the copy dialog gets; b serves as the destination folder.
CatalogueRow TestCatalogDialogs::registeredList()
{
    QDir(m_dir->path()).mkdir(u("a"));
    QDir(m_dir->path()).mkdir(u("b"));
    const QString file = dir(u("a/зерно.lst"));
    WriteListFile(file, u("OKVED"), u("зерновые"), u("('A 01.1')"), u("('A 01.2')"));
    CatalogueRow row;
    row.Keyword = u("OKVED");
    row.Name = u("зерно");
    row.Ext = u("lst");
    row.Path = dir(u("a"));
    row.Comment = u("зерновые");
    row.CodeNum = 2;
    row.SelCodeNum = 1;
    row.Type = u("List");
    registerCatalogueEntry(m_db, row);
    return row;
}

// ---------------------------------------------------------------- the comment dialog

void TestCatalogDialogs::commentShowsEmptyAndFocused()
{
    // Built directly instead of through ask, so the edit can be filled before show and the test
    // can then check that showing the dialog emptied it.
    CommentEntryDialog dialog(m_db, u("OKVED"), m_prompts);
    auto* edit = child<QLineEdit>(&dialog, "Edit1");
    auto* ok = child<QPushButton>(&dialog, "Button1");
    QVERIFY(edit && ok);
    edit->setText(u("прежний"));
    dialog.show();
    // Waiting for the window to be active makes the focus check below meaningful.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.windowTitle(), u("Комментарий"));
    QCOMPARE(ok->text(), u("OK"));
    // OK is the only button: no way to cancel but the close box.
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), 1);
    QVERIFY(dialog.isModal());
    QCOMPARE(edit->text(), QString());
    QCOMPARE(dialog.focusWidget(), edit);
    // The frame centre may be off the screen centre by at most two pixels in Manhattan distance,
    // which allows for rounding of odd sizes.
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY((dialog.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
}

void TestCatalogDialogs::commentOkSavesListAndRow()
{
    const QString file = dir(u("зерно.lst"));
    QString error;
    // The list file does not exist yet; the entry carries unmarked ('C'), marked ('A','B') and the
    // counts 3 and 2 that should reach the row and the file.
    const CommentEntry entry = prepareListSave(file, u("('C')"), u("('A','B')"), 3, 2, error);
    QCOMPARE(error, QString());

    // Set inside the callback, this proves the watch found the modal dialog and typed into it.
    bool driven = false;
    const ModalWatch comment = whenModal<CommentEntryDialog>([&](CommentEntryDialog* dialog) {
        driven = true;
        child<QLineEdit>(dialog, "Edit1")->setText(u(" Зерно и уголь "));
        QTest::keyClick(child<QLineEdit>(dialog, "Edit1"), Qt::Key_Return);
        // Rejects only if Return failed to close the dialog, so a missing default button makes the
        // assertions fail instead of leaving ask blocked.
        if (dialog->isVisible())
            dialog->reject();
    });
    const std::optional<ReestrOutcome> out =
        CommentEntryDialog::ask(nullptr, m_db, u("OKVED"), m_prompts, entry);
    QVERIFY(driven);
    QVERIFY(out && out->registered);
    // The row holds the comment trimmed to "Зерно и уголь", while the file line below keeps the
    // blanks as typed.
    QCOMPARE(rowTexts(m_db), QStringList{m_dir->path() + u("|зерно|lst|Зерно и уголь|3|2|List")});
    QCOMPARE(fileLines(file).at(3), u("Comment= Зерно и уголь "));
    const ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.unmarked, u("('C')"));
    QCOMPARE(sets.marked, u("('A','B')"));
    // A successful save shows no prompt at all.
    QVERIFY(m_prompts.log.isEmpty());
}

void TestCatalogDialogs::commentClosedSavesNothing_data()
{
    QTest::addColumn<bool>("escape");       // Esc, else the close box
    QTest::addColumn<QByteArray>("before"); // the file before the save; empty: none

    // A minimal list file with CRLF line ends, used to check that a cancelled save leaves it byte
    // for byte.
    const QByteArray earlier("[List]\r\nBase=OKVED\r\nUnselect=('A')\r\n");
    QTest::newRow("close box, new file") << false << QByteArray();
    QTest::newRow("Esc, new file") << true << QByteArray();
    QTest::newRow("close box, file there") << false << earlier;
    QTest::newRow("Esc, file there") << true << earlier;
}

// A save that does not complete leaves no new file, and a file that was there stays as it was.
void TestCatalogDialogs::commentClosedSavesNothing()
{
    QFETCH(bool, escape);
    QFETCH(QByteArray, before);

    const QString file = dir(u("зерно.lst"));
    // An empty "before" means no file is written beforehand, so the check below is that none
    // appears.
    if (!before.isEmpty())
        QVERIFY(writeBytes(file, before));
    QString error;
    const CommentEntry entry = prepareListSave(file, u("('C')"), QString(), 1, 0, error);
    QCOMPARE(error, QString());
    const ModalWatch comment = whenModal<CommentEntryDialog>([&](CommentEntryDialog* dialog) {
        child<QLineEdit>(dialog, "Edit1")->setText(u("не сохранится"));
        if (escape)
            QTest::keyClick(child<QLineEdit>(dialog, "Edit1"), Qt::Key_Escape);
        else
            dialog->close();
        // Same fallback as in the OK test: a dialog that ignored the close leaves the assertions
        // to fail rather than hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
    const std::optional<ReestrOutcome> out =
        CommentEntryDialog::ask(nullptr, m_db, u("OKVED"), m_prompts, entry);
    // No outcome at all: closing the dialog without OK counts as cancelled, not as a refused
    // write.
    QVERIFY(!out);
    QVERIFY(rowTexts(m_db).isEmpty());
    if (before.isEmpty())
        QVERIFY(!QFile::exists(file));
    else
        QCOMPARE(contents(file), before);
    // Hidden files are listed too, so any leftover temporary or backup file from the abandoned
    // save would make the list differ from Catalog.db plus the earlier list.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u("Catalog.db")} +
                 (before.isEmpty() ? QStringList() : QStringList{u("зерно.lst")}));
    QVERIFY(m_prompts.log.isEmpty());
}

void TestCatalogDialogs::commentReportAndRefusal()
{
    const QString report = dir(u("отчет.rtf"));
    QVERIFY(writeBytes(report, "{\\rtf1 x}"));
    // A report entry; setting EntryCodeNum to 12 is what the row later shows as CodeNum, with
    // SelCodeNum 0.
    CommentEntry entry = commentEntryFor(report, CatalogueKind::Report);
    entry.EntryCodeNum = 12;
    // Each call returns a watch that types the given comment and clicks OK; the block below ends
    // the first watch's lifetime before the second one is made.
    const auto okWith = [](const QString& comment) {
        return whenModal<CommentEntryDialog>([comment](CommentEntryDialog* dialog) {
            child<QLineEdit>(dialog, "Edit1")->setText(comment);
            QTest::mouseClick(child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
        });
    };
    {
        const ModalWatch comment = okWith(u("отчет"));
        CommentEntryDialog::ask(nullptr, m_db, u("OKVED"), m_prompts, entry);
    }
    QCOMPARE(rowTexts(m_db, CatalogueKind::Report),
             QStringList{m_dir->path() + u("|отчет|rtf|отчет|12|0|Report")});
    // Registering a report comment changes only the catalogue; the report's own bytes stay as
    // written.
    QCOMPARE(contents(report), QByteArray("{\\rtf1 x}"));

    // A catalogue that refuses the write: the error box, and the dialog closes all the same.
    m_db.close();
    Database readOnly;
    readOnly.open(dir(u("Catalog.db")), Database::Mode::ReadOnly);
    const ModalWatch commentAgain = okWith(u("новый"));
    const std::optional<ReestrOutcome> out =
        CommentEntryDialog::ask(nullptr, readOnly, u("OKVED"), m_prompts, entry);
    // An outcome is returned, marked as not registered, and exactly one error prompt is logged.
    // The row keeps its old comment "отчет".
    QVERIFY(out && !out->registered);
    QCOMPARE(m_prompts.log, QStringList{u("error: Изменить запись в каталоге не удалось :(")});
    QCOMPARE(rowTexts(readOnly, CatalogueKind::Report),
             QStringList{m_dir->path() + u("|отчет|rtf|отчет|12|0|Report")});
}

// ---------------------------------------------------------------- the copy dialog

void TestCatalogDialogs::copyDialogLooks_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("first");

    QTest::newRow("copy") << false << u("Копирование файла") << u("Копировать файл ");
    QTest::newRow("move") << true << u("Перемещение файла") << u("Переместить файл ");
}

void TestCatalogDialogs::copyDialogLooks()
{
    QFETCH(bool, move);
    QFETCH(QString, caption);
    QFETCH(QString, first);

    const CatalogueRow row = registeredList();
    // The dialog's tree starts at the process's current folder, so the test moves into b. The
    // guard restores the old folder even when a failed QCOMPARE returns early.
    const QString old = QDir::currentPath();
    const auto back = qScopeGuard([old] { QDir::setCurrent(old); });
    QVERIFY(QDir::setCurrent(dir(u("b"))));

    FileCopyDialog dialog(m_db, m_prompts, row, move);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.size(), QSize(287, 220));
    QCOMPARE(child<QLabel>(&dialog, "FC_Label1")->text(), first);
    QCOMPARE(child<QLabel>(&dialog, "FC_Label2")->text(), dir(u("a/зерно.lst")));
    QCOMPARE(child<QLabel>(&dialog, "FC_Label3")->text(), u("в"));
    QCOMPARE(child<QPushButton>(&dialog, "FC_OK")->text(), u("OK"));
    QCOMPARE(child<QPushButton>(&dialog, "FC_C")->text(), u("Отмена"));
    // The tree starts at the process's current folder, and the label follows the chosen folder.
    auto* label = child<QLabel>(&dialog, "FC_Label4");
    QCOMPARE(label->text(), dir(u("b")));
    auto* tree = child<QTreeView>(&dialog, "DirectoryListBox1");
    auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
    QVERIFY(folders);
    QCOMPARE(folders->filePath(tree->currentIndex()), dir(u("b")));
    // Picking the temporary root in the tree must update both the fourth label and chosenFolder.
    tree->setCurrentIndex(folders->index(m_dir->path()));
    QCOMPARE(label->text(), m_dir->path());
    QCOMPARE(dialog.chosenFolder(), m_dir->path());
    // Folders only.
    QVERIFY(!folders->filter().testFlag(QDir::Files));
}

void TestCatalogDialogs::copyAndMove_data()
{
    QTest::addColumn<bool>("move");
    // In the expected prompt strings, %1 and %2 are later replaced by the source and destination
    // paths. The rows column lists folder names relative to the temporary folder.
    QTest::addColumn<bool>("twice");   // copy a second time into the same folder
    QTest::addColumn<bool>("blocked"); // the destination name is taken by a folder
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("rows"); // paths of the rows afterwards
    QTest::addColumn<bool>("sourceStays");
    QTest::addColumn<bool>("destinationMade");
    QTest::addColumn<QString>("prompts");

    const QString none;
    QTest::newRow("copy adds a row for the folder")
        << false << false << false << false << QStringList{u("a"), u("b")} << true << true << none;
    QTest::newRow("copy again: asked, the file replaced, no second row")
        << false << true << false << false << QStringList{u("a"), u("b")} << true << true
        << u("question: Файл %2 уже есть. Заменить?");
    QTest::newRow("move: the row follows, the old file goes")
        << true << false << false << false << QStringList{u("b")} << false << true << none;
    // A folder named like the file in b makes the copy fail, so nothing is made, the source keeps
    // its row, and one error prompt is logged.
    QTest::newRow("failed move keeps the source and its row")
        << true << false << true << false << QStringList{u("a")} << true << false
        << u("error: Не удалось скопировать файл %1 в %2");
    QTest::newRow("failed copy adds no row")
        << false << false << true << false << QStringList{u("a")} << true << false
        << u("error: Не удалось скопировать файл %1 в %2");
    QTest::newRow("cancel") << true << false << false << true << QStringList{u("a")} << true
                            << false << none;
}

void TestCatalogDialogs::copyAndMove()
{
    QFETCH(bool, move);
    QFETCH(bool, twice);
    QFETCH(bool, blocked);
    QFETCH(bool, cancel);
    QFETCH(QStringList, rows);
    QFETCH(bool, sourceStays);
    QFETCH(bool, destinationMade);
    QFETCH(QString, prompts);

    const CatalogueRow row = registeredList();
    const QString source = dir(u("a/зерно.lst"));
    const QString destination = dir(u("b/зерно.lst"));
    // The source bytes are taken before any round, so both the kept source and the made copy are
    // compared with the original.
    const QByteArray bytes = contents(source);
    if (blocked)
        QVERIFY(QDir(dir(u("b"))).mkdir(u("зерно.lst")));

    // The "twice" case runs a second dialog that copies onto the file the first round made, which
    // is where the replace question comes from.
    for (int round = 0; round < (twice ? 2 : 1); ++round) {
        bool driven = false;
        // A new watch for each round, since each round opens its own modal dialog.
        const ModalWatch copy = whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
            driven = true;
            auto* tree = child<QTreeView>(dialog, "DirectoryListBox1");
            auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
            // Selects b in the folder tree, then clicks OK or Cancel as the row demands.
            tree->setCurrentIndex(folders->index(dir(u("b"))));
            QTest::mouseClick(child<QPushButton>(dialog, cancel ? "FC_C" : "FC_OK"),
                              Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject();
        });
        FileCopyDialog dialog(m_db, m_prompts, row, move);
        dialog.exec();
        QVERIFY(driven);
    }

    QStringList expected;
    for (const QString& r : rows)
        expected << dir(r) + u("|зерно|lst|зерновые|2|1|List");
    QCOMPARE(rowTexts(m_db), expected);
    QCOMPARE(QFileInfo(source).isFile(), sourceStays);
    if (sourceStays)
        QCOMPARE(contents(source), bytes);
    QCOMPARE(QFileInfo(destination).isFile(), destinationMade);
    if (destinationMade)
        QCOMPARE(contents(destination), bytes);
    // With no prompts the log joins to an empty string, matching the empty "none" value. Otherwise
    // each placeholder becomes a real path, so the messages must name the exact files.
    QCOMPARE(m_prompts.log.join(QLatin1Char('\n')),
             QString(prompts).replace(u("%1"), source).replace(u("%2"), destination));
}

// QTEST_MAIN makes a full application object, which the dialogs need.
QTEST_MAIN(TestCatalogDialogs)
#include "tst_catalogdialogs.moc"
