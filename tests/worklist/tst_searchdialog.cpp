/*
 * Tests CodeSearchDialog in two ways. The static ask call is driven through its modal run: a
 * whenModal callback records the caption and label, types into the edit, then closes the dialog in
 * one of four ways while ask waits. The other cases build the dialog directly and check that each
 * showing empties and focuses the edit, that upperText uppercases Cyrillic and Latin alike, and
 * the dialog's look and placement. Child widgets are found by object name through child<>, so
 * renaming Label1, Edit1, BitBtn1 or BitBtn2 breaks every case here.
 */
#include "modaldriver.h"
#include "platform/utf8.h"
#include "worklist/codesearchdialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Types `text` into `w` one key event per character, as a keyboard would.
void typeText(QWidget* w, const QString& text)
{
    // Key_unknown with the character as the event text makes the line edit insert that text
    // whatever the key code. The loop goes one UTF-16 unit at a time, which is enough for the
    // texts used here, since none of them needs a surrogate pair.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class TestSearchDialog : public QObject
{
    Q_OBJECT

  private slots:
    void askReturnsTypedText_data();
    void askReturnsTypedText();
    void showEmptiesAndFocusesEdit();
    void upperText();
    void looks();
};

// There are two ways to accept (Enter and Найти) and two ways to reject (Esc and Отмена). One
// extra row shows that Enter accepts even when nothing was typed.
void TestSearchDialog::askReturnsTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("close"); // 0 Enter, 1 click Найти, 2 Esc, 3 click Отмена
    QTest::addColumn<bool>("accepted");

    QTest::newRow("Enter") << u("трактор 01.1") << 0 << true;
    QTest::newRow("Найти") << u("Ёлка'%") << 1 << true;
    // An accepted empty entry still yields a value, an empty string, so an empty result and a
    // cancelled dialog stay distinguishable.
    QTest::newRow("Enter on empty text") << QString() << 0 << true;
    QTest::newRow("Esc") << u("трактор") << 2 << false;
    QTest::newRow("Отмена") << u("трактор") << 3 << false;
}

void TestSearchDialog::askReturnsTypedText()
{
    QFETCH(QString, typed);
    QFETCH(int, close);
    QFETCH(bool, accepted);

    QString caption;
    QString label;
    bool driven = false;
    // The watch is set up before ask is called, because ask returns only after the dialog closes,
    // and this callback is what closes it. The driven flag proves the callback actually ran.
    const ModalWatch search = whenModal<CodeSearchDialog>([&](CodeSearchDialog* dialog) {
        driven = true;
        caption = dialog->windowTitle();
        label = child<QLabel>(dialog, "Label1")->text();
        auto* edit = child<QLineEdit>(dialog, "Edit1");
        typeText(edit, typed);
        switch (close) {
        case 0:
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case 1:
            // BitBtn1 is the Найти button and BitBtn2 is Отмена, as the looks case checks.
            QTest::mouseClick(child<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
            break;
        case 2:
            QTest::keyClick(edit, Qt::Key_Escape);
            break;
        default:
            QTest::mouseClick(child<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
            break;
        }
        // A dialog left open would hang the test: close it in any case.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    // The result has a value only when the dialog was accepted, and that value is the typed text.
    // With a null parent the dialog is top-level, which is what the window scan below relies on.
    const std::optional<QString> result =
        CodeSearchDialog::ask(nullptr, u("Поиск кода"), u("Код:"));
    QVERIFY(driven);
    QCOMPARE(caption, u("Поиск кода"));
    QCOMPARE(label, u("Код:"));
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, typed);
    // The dialog is freed when it closes.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A CodeSearchDialog still listed among the top-level widgets means the one ask created
    // outlived its close.
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget* w) { return qobject_cast<CodeSearchDialog*>(w) != nullptr; }));
}

void TestSearchDialog::showEmptiesAndFocusesEdit()
{
    // Text set before show and text typed between showings are both gone after show, so every
    // showing starts empty.
    CodeSearchDialog dialog;
    auto* edit = child<QLineEdit>(&dialog, "Edit1");
    edit->setText(u("старое"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(edit->text(), QString());
    QCOMPARE(dialog.focusWidget(), edit);
    typeText(edit, u("новое"));
    dialog.hide();
    dialog.show();
    QCOMPARE(edit->text(), QString());
}

void TestSearchDialog::upperText()
{
    // text() returns the text as typed, while upperText() uppercases it: ё becomes Ё, a becomes A,
    // and blanks, digits and dots stay as they are.
    CodeSearchDialog dialog;
    dialog.show();
    auto* edit = child<QLineEdit>(&dialog, "Edit1");
    typeText(edit, u("трактор ёж a01.1"));
    QCOMPARE(dialog.text(), u("трактор ёж a01.1"));
    QCOMPARE(dialog.upperText(), u("ТРАКТОР ЁЖ A01.1"));
}

void TestSearchDialog::looks()
{
    CodeSearchDialog dialog;
    dialog.setWindowTitle(u("Поиск по контексту"));
    dialog.setLabelText(u("Контекст:"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), u("Search"));
    QVERIFY(dialog.isModal());
    QCOMPARE(child<QLabel>(&dialog, "Label1")->text(), u("Контекст:"));
    auto* find = child<QPushButton>(&dialog, "BitBtn1");
    auto* cancel = child<QPushButton>(&dialog, "BitBtn2");
    QCOMPARE(find->text(), u("Найти"));
    QCOMPARE(cancel->text(), u("Отмена"));
    QVERIFY(find->isDefault());
    // The dialog's window colour is expected to equal the palette's tool-tip base colour.
    QCOMPARE(dialog.palette().color(QPalette::Window),
             dialog.palette().color(QPalette::ToolTipBase));
    const QRect screen = dialog.screen()->availableGeometry();
    // A Manhattan distance of up to 2 pixels between the frame centre and the screen centre is
    // allowed, to absorb rounding when sizes are odd.
    QVERIFY((dialog.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
}

QTEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
