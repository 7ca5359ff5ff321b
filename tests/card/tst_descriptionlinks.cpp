// The codes named in descriptions as links in the running window: a click on one in a text viewer
// or in the description grid finds the code as "Найти код" does (moved to when listed, added from
// the table otherwise, undone by "Откат списка"), and a description viewer lists the codes whose
// descriptions name the shown code.

#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/descriptiongrid.h"
#include "card/textviewer.h"
#include "classifier/classifiers.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "testinstallation.h"
#include "worklist/codeset.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using namespace ravk;
using namespace ravk::test;

namespace
{

const QString kExcludes11120 = u("Эта группировка не включает:\n- кукурузу кормовую, см. 01.19.10");
const QString kExcludes11910 = u("Эта группировка не включает:\n- гранулы и муку кормовых "
                                 "культур, см. 10.91;\n- кукурузу на зерно, см. 01.11.20");

const QString kPlain1091 = u("Эта группировка не включает:\n- корма для домашних животных");

// A few ОКПД codes as they stand in the real data, with the exclusions that name each other.
std::vector<Row> okpdRows()
{
    return {
        {u("A"), 1, QString(), u("ПРОДУКЦИЯ СЕЛЬСКОГО, ЛЕСНОГО И РЫБНОГО ХОЗЯЙСТВА"), {}},
        {u("01"), 3, u("A"), u("Продукция и услуги сельского хозяйства и охоты"), {}},
        {u("01.1"), 4, u("01"), u("Культуры однолетние"), {}},
        {u("01.11"), 5, u("01.1"), u("Культуры зерновые"), {}},
        {u("01.11.2"), 6, u("01.11"), u("Кукуруза"), {}},
        {u("01.11.20"), 7, u("01.11.2"), u("Кукуруза"), {QString(), kExcludes11120}},
        {u("01.19"), 5, u("01.1"), u("Культуры однолетние прочие"), {}},
        {u("01.19.1"), 6, u("01.19"), u("Культуры кормовые"), {}},
        {u("01.19.10"),
         7,
         u("01.19.1"),
         u("Культуры кормовые"),
         {u("Эта группировка включает:\n- брюкву, кормовую свеклу"), kExcludes11910}},
        {u("C"), 1, QString(), u("ПРОДУКЦИЯ ОБРАБАТЫВАЮЩИХ ПРОИЗВОДСТВ"), {}},
        {u("10"), 3, u("C"), u("Продукты пищевые"), {}},
        {u("10.9"), 4, u("10"), u("Корма готовые для животных"), {}},
        {u("10.91"), 5, u("10.9"), u("Корма готовые для сельскохозяйственных животных"), {}},
    };
}

struct Window : StartedForm {
    Window() { showActive(); }
    WorkingList& list() { return form.session().list; }
    CodeCard* card() { return form.card(); }
    DescriptionGrid* grid() { return form.card()->descriptionGrid(); }
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r)
            out << list().codeAt(r);
        return out;
    }
    // The working list of exactly `codes`, the first one current, as a loaded list shows it.
    void showList(const QStringList& codes)
    {
        CodeSetBuilder set;
        for (const QString& c : codes)
            set.append(c);
        list().setCodeSets(set.take(), QString());
        form.commands().RebuildList();
        list().RestoreMarks();
        list().setCurrentRow(0);
        form.ShowCurrentCode();
        form.RefreshNamesPanel();
    }
    void showDescriptionGrid()
    {
        if (!form.action(Cmd::ShowDescription)->isChecked())
            form.action(Cmd::ShowDescription)->trigger();
    }
    // A click on the plain text of the data cell of `row` (its start, before any link).
    void clickGridText(int row)
    {
        const QRect rect = grid()->visualRect(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 5, rect.center().y()));
    }
};

// Where in the grid's row the link of `code` is drawn: found by the grid's own hit test along the
// middle of the row.
QPoint gridLinkPoint(DescriptionGrid* grid, int row, const QString& code)
{
    const QRect rect = grid->visualRect(grid->model()->index(row, 1));
    const int right = std::min(rect.right(), grid->viewport()->width());
    for (int x = rect.left(); x < right; ++x) {
        const QPoint p(x, rect.center().y());
        if (grid->codeLinkAt(p) == code)
            return p + QPoint(3, 0);
    }
    return QPoint(-1, -1);
}

QTextBrowser* browserOf(TextViewer* viewer, const char* name)
{
    return viewer->findChild<QTextBrowser*>(QString::fromLatin1(name));
}

// The anchors of a text box as "<text>=<href>".
QStringList anchorsOf(const QTextBrowser* browser)
{
    QStringList out;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isAnchor())
                out << f.text() + QLatin1Char('=') + f.charFormat().anchorHref();
        }
    }
    return out;
}

// Clicks the words `shown` of a text box with the mouse, as the user clicks a link.
bool clickWords(QTextBrowser* browser, const QString& shown)
{
    const QTextCursor found = browser->document()->find(shown);
    if (found.isNull())
        return false;
    QTextCursor inside(browser->document());
    inside.setPosition(found.selectionStart() + 1);
    const QRect caret = browser->cursorRect(inside);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(caret.left() + 2, caret.center().y()));
    return true;
}

} // namespace

class DescriptionLinksTest : public QObject
{
    Q_OBJECT

  private slots:
    void viewerLinkFindsTheCode_data();
    void viewerLinkFindsTheCode();
    void gridLinkFindsTheCodeAndTextOpensViewer();
    void undoAfterFollowingALink();
    void textsShowAsTheyStand();
    void realOkpdLinksBothWays();
};

void DescriptionLinksTest::viewerLinkFindsTheCode_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("listed: moved to")
        << QStringList{u("01.11.20"), u("01.19.10")} << QStringList{u("01.11.20"), u("01.19.10")};
    QTest::newRow("only in the table: added")
        << QStringList{u("01.11.20"), u("C")} << QStringList{u("01.11.20"), u("01.19.10"), u("C")};
}

void DescriptionLinksTest::viewerLinkFindsTheCode()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, after);
    TestInstallation inst(u("OKPD"), okpdRows());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    w.showList(listed);
    QCOMPARE(w.list().currentCode(), u("01.11.20"));
    w.showDescriptionGrid();
    QCOMPARE(w.grid()->text(1, 1), kExcludes11120);

    // "Группировка не включает" in its viewer: the text as it stands, the code a link.
    w.clickGridText(1);
    TextViewer* viewer = w.card()->viewer(2);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), u("Группировка не включает   01.11.20"));
    QCOMPARE(viewer->viewerText(), kExcludes11120);
    QTextBrowser* text = browserOf(viewer, "Memo1");
    QCOMPARE(anchorsOf(text), QStringList{u("01.19.10=code:01.19.10")});
    // Nobody names 01.11.20 but 01.19.10.
    QCOMPARE(viewer->referrersText(), u("Ссылки на этот код: 01.19.10"));

    QSignalSpy reopened(&w.list(), &WorkingList::listReopened);
    QVERIFY(clickWords(text, u("01.19.10")));
    QCOMPARE(w.list().currentCode(), u("01.19.10"));
    QCOMPARE(w.codes(), after);
    // A listed code is moved to without rebuilding the list.
    QCOMPARE(reopened.isEmpty(), listed == after);
    QCOMPARE(w.form.listGrid()->currentIndex().row(), w.list().currentRow());
    QVERIFY(w.prompts->log.isEmpty());
    // The viewer follows the new current code, and lists who names it, each a link too.
    QCOMPARE(viewer->windowTitle(), u("Группировка не включает   01.19.10"));
    QCOMPARE(viewer->viewerText(), kExcludes11910);
    QCOMPARE(viewer->referrersText(), u("Ссылки на этот код: 01.11.20"));
    QCOMPARE(anchorsOf(browserOf(viewer, "MemoLinks")), QStringList{u("01.11.20=code:01.11.20")});
    // The search it stands for leaves find next with nothing to do, as "Найти код" does.
    w.form.action(Cmd::FindNext)->trigger();
    QCOMPARE(w.list().currentCode(), u("01.19.10"));
    QVERIFY(w.prompts->log.isEmpty());

    // And back through the line below the text.
    QVERIFY(clickWords(browserOf(viewer, "MemoLinks"), u("01.11.20")));
    QCOMPARE(w.list().currentCode(), u("01.11.20"));
    QCOMPARE(viewer->viewerText(), kExcludes11120);
}

void DescriptionLinksTest::gridLinkFindsTheCodeAndTextOpensViewer()
{
    TestInstallation inst(u("OKPD"), okpdRows());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    w.showList({u("01.19.10")});
    w.showDescriptionGrid();
    QCOMPARE(w.grid()->linkedCodes(0), QStringList());
    QCOMPARE(w.grid()->linkedCodes(1), (QStringList{u("10.91"), u("01.11.20")}));
    const QPoint link = gridLinkPoint(w.grid(), 1, u("10.91"));
    QVERIFY(link.x() >= 0);
    // The text before the link is no link; a click there opens the viewer and finds nothing.
    QCOMPARE(w.grid()->codeLinkAt(QPoint(link.x() - 40, link.y())), QString());

    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, link);
    QCOMPARE(w.list().currentCode(), u("10.91"));
    QCOMPARE(w.codes(), (QStringList{u("01.19.10"), u("10.91")}));
    // A click on a link opens no viewer, and the grid shows the new code's texts.
    QVERIFY(!w.card()->viewer(2)->isVisible());
    QCOMPARE(w.grid()->text(1, 1), QString());
    QCOMPARE(w.grid()->linkedCodes(1), QStringList());
    // The grid was not scrolled sideways by the click.
    QCOMPARE(w.grid()->columnViewportPosition(0), 0);

    w.list().setCurrentRow(w.list().findCode(u("01.19.10")));
    w.form.ShowCurrentCode();
    w.clickGridText(1);
    QVERIFY(w.card()->viewer(2)->isVisible());
    QCOMPARE(w.list().currentCode(), u("01.19.10"));
    // Nor later: an item view scrolls to a clicked cell once the double-click time has passed,
    // and this cell's far end lies 10000 pixels to the right.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QCOMPARE(w.grid()->columnViewportPosition(0), 0);
}

void DescriptionLinksTest::undoAfterFollowingALink()
{
    TestInstallation inst(u("OKPD"), okpdRows());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    w.showList({u("01.11.20"), u("C")});
    QVERIFY(!w.form.action(Cmd::Undo)->isEnabled());
    w.showDescriptionGrid();
    const QPoint link = gridLinkPoint(w.grid(), 1, u("01.19.10"));
    QVERIFY(link.x() >= 0);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, link);
    QCOMPARE(w.codes(), (QStringList{u("01.11.20"), u("01.19.10"), u("C")}));

    QVERIFY(w.form.action(Cmd::Undo)->isEnabled());
    w.form.action(Cmd::Undo)->trigger();
    QCOMPARE(w.codes(), (QStringList{u("01.11.20"), u("C")}));
    QVERIFY(w.prompts->log.isEmpty());
}

void DescriptionLinksTest::textsShowAsTheyStand()
{
    // Only the existing code is a link; blanks, tabs, line breaks and markup-like characters
    // show as they stand, in the viewer and the grid.
    std::vector<Row> rows = okpdRows();
    const QString odd = u("  Не включает:\tсм. 99.99.99 (нет такого), 20 кг,\n"
                          "ГОСТ 01.11.20 <b>&amp;</b> \"1\" см. 01.19.10");
    rows[5].texts = QStringList{QString(), odd};
    rows[12].texts = QStringList{QString(), kPlain1091};
    TestInstallation inst(u("OKPD"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    w.showList({u("01.11.20")});
    w.showDescriptionGrid();
    QCOMPARE(w.grid()->text(1, 1), odd);
    QCOMPARE(w.grid()->linkedCodes(1), QStringList{u("01.19.10")});
    w.clickGridText(1);
    TextViewer* viewer = w.card()->viewer(2);
    QCOMPARE(viewer->viewerText(), odd);
    QCOMPARE(anchorsOf(browserOf(viewer, "Memo1")), QStringList{u("01.19.10=code:01.19.10")});

    // The line below the text follows the code, and is hidden when nobody names it. A text
    // without links after one with links keeps nothing of their look.
    QCOMPARE(viewer->referrersText(), u("Ссылки на этот код: 01.19.10"));
    w.showList({u("10.91")});
    QCOMPARE(viewer->viewerText(), kPlain1091);
    QCOMPARE(anchorsOf(browserOf(viewer, "Memo1")), QStringList());
    for (QTextBlock b = browserOf(viewer, "Memo1")->document()->begin(); b.isValid();
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().fontUnderline());
    }
    QCOMPARE(viewer->referrersText(), u("Ссылки на этот код: 01.19.10"));
    QVERIFY(browserOf(viewer, "MemoLinks")->isVisible());
    w.showList({u("C")});
    QCOMPARE(viewer->viewerText(), QString());
    QCOMPARE(viewer->referrersText(), QString());
    QVERIFY(!browserOf(viewer, "MemoLinks")->isVisible());
}

void DescriptionLinksTest::realOkpdLinksBothWays()
{
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    if (!QFile::exists(path))
        QSKIP("the ОКПД data is not present");
    const std::vector<Row> rows = rowsFromCsv(path);
    TestInstallation inst(u("OKPD"), rows, {u("Include"), u("Exclude")});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    w.showList({u("01.11.20")});
    w.showDescriptionGrid();

    // "Группировка не включает" of 01.11.20 names 01.19.10 as a link.
    QVERIFY(w.grid()->linkedCodes(1).contains(u("01.19.10")));
    w.clickGridText(1);
    TextViewer* viewer = w.card()->viewer(2);
    QTextBrowser* text = browserOf(viewer, "Memo1");
    QVERIFY(anchorsOf(text).contains(u("01.19.10=code:01.19.10")));

    // A click on it lands on 01.19.10, whose codes that refer to it include 01.11.20.
    QVERIFY(clickWords(text, u("01.19.10")));
    QCOMPARE(w.list().currentCode(), u("01.19.10"));
    QCOMPARE(viewer->windowTitle(), u("Группировка не включает   01.19.10"));
    QVERIFY(viewer->referrersText().startsWith(u("Ссылки на этот код: ")));
    QVERIFY(anchorsOf(browserOf(viewer, "MemoLinks")).contains(u("01.11.20=code:01.11.20")));
    QVERIFY(w.prompts->log.isEmpty());
}

QTEST_MAIN(DescriptionLinksTest)
#include "tst_descriptionlinks.moc"
