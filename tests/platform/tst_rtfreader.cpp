/*
 * Checks readRtf and readRtfFile, which turn rich text format bytes into a QTextDocument, either
 * directly or through an RtfDocumentBuilder. Each test compares the resulting blocks, tables,
 * character formats and images with expected values. Data-driven slots build small inputs with
 * rtf(), which wraps a body in a header that names only font 0. Helpers such as blocksText,
 * tablesOf, cellText and formatOf turn the built document back into strings and formats that can
 * be compared. Other slots set bounds through RtfLimits and inspect the RtfResult that comes back:
 * ok, error, the omitted sentences and cancelled. Two fixtures read from the test data directory
 * stand for documents written by a word processor.
 */
#include "platform/rtf/rtfdocumentbuilder.h"
#include "platform/rtf/rtfreader.h"
#include "platform/utf8.h"

#include <QBuffer>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

using namespace ravk;

namespace
{

// The text of every block, cells included, one block a line; line breaks inside a paragraph and
// no-break spaces stay as they are.
QString blocksText(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(u'\n');
}

// Walks the frame tree breadth first from the root frame, descending into frames that are not
// tables as well, so a table nested in a cell is found after the table that holds it.
QList<QTextTable*> tablesOf(const QTextDocument& document)
{
    QList<QTextTable*> found;
    QList<QTextFrame*> pending{document.rootFrame()};
    while (!pending.isEmpty()) {
        QTextFrame* frame = pending.takeFirst();
        if (auto* t = qobject_cast<QTextTable*>(frame))
            found << t;
        pending << frame->childFrames();
    }
    return found;
}

QString cellText(QTextTable* table, int row, int column)
{
    // Selects from the cell's first to its last cursor position; a cell with several paragraphs
    // yields U+2029 between them, which becomes a newline so the result matches blocksText.
    QTextCursor c = table->cellAt(row, column).firstCursorPosition();
    c.setPosition(table->cellAt(row, column).lastCursorPosition().position(),
                  QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// The character format of the first character of `needle` in the document.
QTextCharFormat formatOf(const QTextDocument& document, const QString& needle)
{
    // An absent needle gives a default format, so a format check on missing text fails instead of
    // reading a wrong position.
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return QTextCharFormat();
    QTextCursor c(const_cast<QTextDocument*>(&document));
    // charFormat reports the format of the character before the cursor, so the cursor goes one
    // past the match start to get the needle's first character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QTextBlockFormat blockOf(const QTextDocument& document, const QString& needle)
{
    return document.find(needle).block().blockFormat();
}

QByteArray rtf(const QByteArray& body)
{
    // Names no code page, so rows that use it rely on the reader's default for 8-bit bytes.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}" + body + "}";
}

QByteArray fixture(const char* name)
{
    // RAVK_TESTS_DIR is a compile-time string joined to the relative path; an unreadable fixture
    // gives empty bytes, which the callers check before reading.
    QFile f(QStringLiteral(RAVK_TESTS_DIR "/platform/data/rtf/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

  private slots:
    void text_data();
    void text();
    void characterFormats();
    void fontSizeAndColours();
    void paragraphFormats_data();
    void paragraphFormats();
    void tables_data();
    void tables();
    void tableColumnsAndBorders();
    void nestedTableStaysInItsCell();
    void longTableKeepsItsRows();
    void picture();
    void badInput_data();
    void badInput();
    void deepNesting();
    void longParagraph();
    void limits_data();
    void limits();
    void defaultLimits_data();
    void defaultLimits();
    void pictureBudget();
    void largePictureKeptAtItsShownSize();
    void fileReadInPart();
    void cancelled();
    void rereadReplacesContent();
    void missingFile();
    void wordProcessorReport();
    void wordProcessorLayout();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("paragraphs") << rtf("First\\par Second\\par") << u("First\nSecond");
    QTest::newRow("last paragraph without mark") << rtf("One\\par Two") << u("One\nTwo");
    QTest::newRow("empty paragraph kept") << rtf("a\\par\\par b\\par") << u("a\n\nb");
    // \line becomes U+2028 inside the same block rather than a new block, while \tab becomes a tab
    // character.
    QTest::newRow("line and tab") << rtf("a\\line b\\tab c") << u("a\u2028b\tc");
    // Raw CR and LF bytes in the source are dropped, but the space after them is kept as text.
    QTest::newRow("line ends in the source mean nothing") << rtf("ab\r\ncd\n ef") << u("abcd ef");
    // A backslash followed by a line end acts as a paragraph mark.
    QTest::newRow("backslash before a line end is a paragraph") << rtf("a\\\nb") << u("a\nb");
    QTest::newRow("escaped characters") << rtf("\\{x\\} \\\\") << u("{x} \\");
    QTest::newRow("special characters")
        << rtf("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote") << u("—–•‘’“”");
    QTest::newRow("no-break space, optional and no-break hyphen")
        << rtf("a\\~b\\-c\\_d") << u("a\u00A0b\u00ADc\u2011d");
    // The single space that ends a control word is consumed, so of the two spaces after \b0 only
    // one reaches the text.
    QTest::newRow("delimiter space is part of the word")
        << rtf("\\b bold\\b0  normal") << u("bold normal");
    // Unknown control words are dropped together with their numeric parameter, a negative one
    // included, and their delimiting space.
    QTest::newRow("unknown words are skipped") << rtf("a\\foo\\bar12 b\\zzz-3  c") << u("ab c");
    QTest::newRow("page breaks ignored") << rtf("a\\page b") << u("ab");
    QTest::newRow("section ends a paragraph") << rtf("a\\sect b") << u("a\nb");
    QTest::newRow("hidden text") << rtf("shown{\\v hidden} too") << u("shown too");

    // Cyrillic through the code page of the document or of the font.
    QTest::newRow("1251 when no code page is named")
        << QByteArray("{\\rtf1\\ansi \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << u("Привет");
    // The named page yields the same kind of Cyrillic text as the row above, where no page is
    // named.
    QTest::newRow("named code page 1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'d0\\'e5\\'e5\\'f1\\'f2\\'f0}") << u("Реестр");
    QTest::newRow("named code page 1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}") << u("café");
    // \fcharset204 on font 1 overrides the document's 1252 page for text in that font, so the same
    // kind of escape yields Latin before \f1 and Cyrillic after it.
    QTest::newRow("Cyrillic font in a 1252 document")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 "
                      "Arial Cyr;}}\\f0 caf\\'e9 \\f1\\'ea\\'ee\\'e4}")
        << u("café код");
    // Bytes above 127 written directly, not as \' escapes, are decoded through the same code page
    // as escapes.
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1 \xcf\xf3\xf2\xfc}") << u("Путь");
    QTest::newRow("Greek font") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 X;}}\\f0\\'e1}")
                                << u("α");
    QTest::newRow("unicode with one fallback") << rtf("\\u1050?\\u1086?\\u1076?") << u("Код");
    QTest::newRow("unicode with hex fallback") << rtf("\\uc1\\u1040\\'c0\\u1041\\'c1") << u("АБ");
    QTest::newRow("unicode with two fallback characters")
        << rtf("\\uc2\\u1046\\'c6\\'c6x") << u("Жx");
    QTest::newRow("unicode without fallback") << rtf("\\uc0\\u1046 x") << u("Жx");
    QTest::newRow("fallback count is scoped to the group")
        << rtf("{\\uc2\\u1046??}\\u1046?x") << u("ЖЖx");
    // The group closes before the third fallback is used up, so y and z are kept as text.
    QTest::newRow("group end stops the fallback") << rtf("{\\uc3\\u1046?}yz") << u("Жyz");
    // A negative parameter is taken as 65536 plus its value: 65536 - 3913 = 61623, which is
    // 0xF0B7.
    QTest::newRow("negative unicode above 32767")
        << rtf("\\u-3913?") << QString(QChar(char16_t(0xF0B7)));
    // -10179 gives 0xD83D and -8704 gives 0xDE00, a high and a low surrogate that together form
    // one character.
    QTest::newRow("surrogate pair")
        << rtf("\\u-10179?\\u-8704?") << QString::fromUcs4(U"\U0001F600", 1);

    // Parts that are never shown as text.
    QTest::newRow("tables and info")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 0102}Times;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                      "{\\info{\\title T}{\\author A}}body}")
        << u("body");
    // A group that starts with \* is skipped whole, whether its word is unknown or, like
    // \generator, a destination that is not shown.
    QTest::newRow("optional destinations")
        << rtf("a{\\*\\generator Writer;}{\\*\\foo bar}b") << u("ab");
    QTest::newRow("headers, footers, notes")
        << rtf("{\\header H}{\\footer F}text{\\footnote N}") << u("text");
    // Of a field only the \fldrslt text is kept; the instruction text is dropped.
    QTest::newRow("field result shown, instruction not")
        << rtf("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}") << u("link");
    // After its delimiting space, \bin5 skips the five bytes "}}{{x", braces included, so the
    // brace that follows closes the \blob group.
    QTest::newRow("binary data skipped") << rtf("a{\\*\\blob\\bin5 }}{{x}b") << u("ab");
    // Likewise \bin3 skips "{\}" in body text without opening a group.
    QTest::newRow("binary data in text skipped") << rtf("a\\bin3 {\\}b") << u("ab");
    QTest::newRow("control characters dropped") << rtf("a\\'00\\'0d\\'0ab\\u8233?c") << u("abc");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTextDocument document;
    const RtfResult result = readRtf(input, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(blocksText(document), expected);
}

void TestRtfReader::characterFormats()
{
    QTextDocument document;
    const QByteArray input =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
        "plain {\\b bold} {\\i italic} {\\ul under} {\\b\\i\\ul all\\b0  notbold}"
        " {\\f1 sans} {\\strike struck} {\\super up} {\\sub down}"
        " {\\b\\i\\f1 x\\plain reset}}";
    QVERIFY(readRtf(input, document).ok);

    const QTextCharFormat plain = formatOf(document, u("plain"));
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));
    QVERIFY(!plain.fontItalic());
    QVERIFY(!plain.fontUnderline());
    // The family comes from \deff0, since no \f word comes before "plain".
    QCOMPARE(plain.fontFamilies().toStringList(), QStringList{u("Times New Roman")});

    QCOMPARE(formatOf(document, u("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatOf(document, u("italic")).fontItalic());
    QCOMPARE(formatOf(document, u("italic")).fontWeight(), int(QFont::Normal));
    QVERIFY(formatOf(document, u("under")).fontUnderline());
    const QTextCharFormat all = formatOf(document, u("all"));
    QVERIFY(all.fontWeight() == QFont::Bold && all.fontItalic() && all.fontUnderline());
    const QTextCharFormat notBold = formatOf(document, u("notbold"));
    // \b0 turns bold off, while italic from the same group stays on.
    QVERIFY(notBold.fontWeight() == QFont::Normal && notBold.fontItalic());
    QCOMPARE(formatOf(document, u("sans")).fontFamilies().toStringList(), QStringList{u("Arial")});
    QVERIFY(formatOf(document, u("struck")).fontStrikeOut());
    QCOMPARE(formatOf(document, u("up")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatOf(document, u("down")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    // A group restores what was before it.
    QVERIFY(!formatOf(document, u("struck")).fontItalic());
    // \plain resets weight, italic and font, and the font returns to the one named by \deff0.
    const QTextCharFormat reset = formatOf(document, u("reset"));
    QVERIFY(reset.fontWeight() == QFont::Normal && !reset.fontItalic());
    QCOMPARE(reset.fontFamilies().toStringList(), QStringList{u("Times New Roman")});
}

void TestRtfReader::fontSizeAndColours()
{
    QTextDocument document;
    const QByteArray input = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                             "default {\\fs20 ten} {\\fs33 half} {\\cf1 red} {\\cb2 onblue} "
                             "{\\highlight1 marked} {\\cf2\\cf0 auto} {\\cf9 missing}}";
    QVERIFY(readRtf(input, document).ok);
    // With no \fs the size is 12 points; \fs counts half points, so \fs20 is 10 and \fs33 is 16.5.
    QCOMPARE(formatOf(document, u("default")).fontPointSize(), 12.0);
    QCOMPARE(formatOf(document, u("ten")).fontPointSize(), 10.0);
    QCOMPARE(formatOf(document, u("half")).fontPointSize(), 16.5);
    QCOMPARE(formatOf(document, u("red")).foreground().color(), QColor(255, 0, 0));
    // \cb and \highlight both index the colour table into the background: index 2 is blue and
    // index 1 is red.
    QCOMPARE(formatOf(document, u("onblue")).background().color(), QColor(0, 0, 255));
    QCOMPARE(formatOf(document, u("marked")).background().color(), QColor(255, 0, 0));
    QVERIFY(!formatOf(document, u("default")).hasProperty(QTextFormat::ForegroundBrush));
    // Index 0 is the empty first entry, so \cf0 after \cf2 leaves no foreground; an index past the
    // table, such as 9, leaves it unset too.
    QVERIFY(!formatOf(document, u("auto")).hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!formatOf(document, u("missing")).hasProperty(QTextFormat::ForegroundBrush));
}

void TestRtfReader::paragraphFormats_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("right");
    QTest::addColumn<qreal>("indent");

    // 15 twips make a pixel.
    QTest::newRow("default") << rtf("\\pard P\\par") << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0;
    QTest::newRow("centre") << rtf("\\pard\\qc P\\par") << int(Qt::AlignHCenter) << 0.0 << 0.0
                            << 0.0;
    QTest::newRow("right") << rtf("\\pard\\qr P\\par") << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0;
    QTest::newRow("justify") << rtf("\\pard\\qj P\\par") << int(Qt::AlignJustify) << 0.0 << 0.0
                             << 0.0;
    // \li720 / 15 = 48, \ri360 / 15 = 24 and \fi300 / 15 = 20 pixels.
    QTest::newRow("indents") << rtf("\\pard\\li720\\ri360\\fi300 P\\par") << int(Qt::AlignLeft)
                             << 48.0 << 24.0 << 20.0;
    // A negative \fi gives a hanging first line: -360 / 15 = -24.
    QTest::newRow("hanging first line")
        << rtf("\\pard\\li720\\fi-360 P\\par") << int(Qt::AlignLeft) << 48.0 << 0.0 << -24.0;
    // The alignment in force when \par is met applies to the whole paragraph, even when it is set
    // after the paragraph's text.
    QTest::newRow("format at the paragraph mark counts")
        << rtf("\\pard P\\qc\\par") << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0;
    QTest::newRow("pard resets") << rtf("\\pard\\qc\\li720 A\\par\\pard P\\par")
                                 << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0;
    // Without \pard, paragraph properties carry over to the following paragraph.
    QTest::newRow("properties go on to the next paragraph")
        << rtf("\\pard\\qr A\\par P\\par") << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0;
    // Properties set inside a group are undone at the group's end, so P after the group is
    // left-aligned.
    QTest::newRow("group restores")
        << rtf("\\pard{\\qc A\\par}P\\par") << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0;
    // A last paragraph without \par still gets the properties set for it.
    QTest::newRow("unterminated last paragraph")
        << rtf("\\pard\\qc P") << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0;
}

void TestRtfReader::paragraphFormats()
{
    QFETCH(QByteArray, input);
    QFETCH(int, alignment);
    QFETCH(qreal, left);
    QFETCH(qreal, right);
    QFETCH(qreal, indent);
    QTextDocument document;
    QVERIFY(readRtf(input, document).ok);
    const QTextBlockFormat format = blockOf(document, u("P"));
    // Masking keeps only the horizontal alignment bits, so any vertical bits on the block do not
    // affect the comparison.
    QCOMPARE(int(format.alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(format.leftMargin(), left);
    QCOMPARE(format.rightMargin(), right);
    QCOMPARE(format.textIndent(), indent);
}

void TestRtfReader::tables_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("rows"); // cells separated by "|"
    QTest::addColumn<QString>("text");     // all blocks

    const QByteArray row1 = "\\trowd\\cellx1000\\cellx3000\\pard\\intbl 01\\cell "
                            "\\u1040?\\cell\\row ";
    // The block text has an empty block before and after the table, because QTextDocument puts a
    // table between blocks, and each cell is a block of its own.
    QTest::newRow("one row") << rtf(row1) << QStringList{u("01|А")} << u("\n01\nА\n");
    QTest::newRow("text around")
        << rtf("\\pard Before\\par " + row1 +
               "\\trowd\\cellx1000\\cellx3000\\pard\\intbl 02\\cell B\\cell\\row\\pard After\\par")
        << QStringList{u("01|А"), u("02|B")} << u("Before\n01\nА\n02\nB\nAfter");
    // Row properties (\trowd and \cellx) may come only at the row's end, inside a group, and the
    // cells still fall into their columns.
    QTest::newRow("row properties at the row's end")
        << rtf("\\pard\\intbl a\\cell b\\cell{\\trowd\\cellx500\\cellx900\\row}"
               "\\pard\\intbl c\\cell d\\cell{\\trowd\\cellx500\\cellx900\\row}\\pard x\\par")
        << QStringList{u("a|b"), u("c|d")} << u("\na\nb\nc\nd\nx");
    QTest::newRow("paragraphs in a cell")
        << rtf("\\trowd\\cellx1000\\pard\\intbl one\\par two\\cell\\row")
        << QStringList{u("one\ntwo")} << u("\none\ntwo\n");
    // A row with fewer cells than the table has columns is padded with empty cells, so the second
    // row reads "d||".
    QTest::newRow("short row")
        << rtf("\\trowd\\cellx1\\cellx2\\cellx3\\pard\\intbl a\\cell "
               "b\\cell c\\cell\\row\\trowd\\cellx1\\pard\\intbl d\\cell\\row")
        << QStringList{u("a|b|c"), u("d||")} << u("\na\nb\nc\nd\n\n\n");
    // A document that ends inside a row keeps the cells read so far, still as a table.
    QTest::newRow("table ended by the document") << rtf("\\trowd\\cellx1000\\pard\\intbl a\\cell b")
                                                 << QStringList{u("a|b")} << u("\na\nb\n");
    QTest::newRow("two tables") << rtf("\\trowd\\cellx9\\pard\\intbl a\\cell\\row\\pard mid\\par "
                                       "\\trowd\\cellx9\\pard\\intbl b\\cell\\row")
                                << QStringList{u("a"), u("b")} << u("\na\nmid\nb\n");
    QTest::newRow("formatting inside cells")
        << rtf("\\trowd\\cellx9\\pard\\intbl{\\b x}\\cell\\row") << QStringList{u("x")}
        << u("\nx\n");
}

void TestRtfReader::tables()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QTextDocument document;
    const RtfResult result = readRtf(input, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(blocksText(document), text);
    // Tables are listed in document order; each expected table row is one table row, and a
    // row of a second table is recognised by the text between them.
    QStringList got;
    for (QTextTable* t : tablesOf(document)) {
        for (int r = 0; r < t->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columns(); ++c)
                cells << cellText(t, r, c);
            got << cells.join(u'|');
        }
    }
    QCOMPARE(got, rows);
    // The row strings cannot tell two tables from one longer table, so this row also checks the
    // table count.
    if (QTest::currentDataTag() == QByteArrayView("two tables"))
        QCOMPARE(tablesOf(document).size(), 2);
    if (QTest::currentDataTag() == QByteArrayView("formatting inside cells"))
        QCOMPARE(formatOf(document, u("x")).fontWeight(), int(QFont::Bold));
}

void TestRtfReader::tableColumnsAndBorders()
{
    QTextDocument document;
    QVERIFY(readRtf(rtf("\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\clbrdrl\\brdrs"
                        "\\cellx1392\\clbrdrt\\brdrs\\cellx4392\\pard\\intbl a\\cell b\\cell\\row"
                        "\\trowd\\trqc\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row"),
                    document)
                .ok);
    const QList<QTextTable*> found = tablesOf(document);
    // The second row, with other widths and \trqc, stays in the same table; the column widths
    // checked below come from the first row.
    QCOMPARE(found.size(), 1);
    const QTextTableFormat format = found.first()->format();
    // Cell border words with \brdrs give the table a border of 0.5; with no border words, or with
    // \brdrnone, it is 0 below.
    QCOMPARE(format.border(), 0.5);
    const QList<QTextLength> widths = format.columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0].type(), QTextLength::FixedLength);
    QCOMPARE(widths[0].rawValue(), 100.0); // from -108 to 1392 twips
    // The second column runs from 1392 to 4392 twips: 3000 / 15 = 200.
    QCOMPARE(widths[1].rawValue(), 200.0);

    // No border words, no borders.
    QVERIFY(readRtf(rtf("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row"), document).ok);
    QCOMPARE(tablesOf(document).first()->format().border(), 0.0);
    // A border turned off is no border.
    QVERIFY(
        readRtf(rtf("\\trowd\\clbrdrt\\brdrnone\\cellx1000\\pard\\intbl a\\cell\\row"), document)
            .ok);
    QCOMPARE(tablesOf(document).first()->format().border(), 0.0);
}

void TestRtfReader::nestedTableStaysInItsCell()
{
    // A table inside the second cell, as word processors write it: the inner rows end with
    // \nestrow inside optional row properties, and a plain-text copy for old readers follows.
    const QByteArray input =
        rtf("\\trowd\\cellx1000\\cellx5000\\pard\\intbl outer\\cell"
            "\\pard\\intbl\\itap2 x1\\nestcell y1\\nestcell{\\*\\nesttableprops\\trowd\\cellx100"
            "\\cellx200\\nestrow}{\\nonesttables\\par}"
            "\\pard\\intbl\\itap2 x2\\nestcell y2\\nestcell{\\*\\nesttableprops\\trowd\\cellx100"
            "\\cellx200\\nestrow}{\\nonesttables\\par}"
            "\\pard\\intbl\\itap1\\cell{\\trowd\\cellx1000\\cellx5000\\row}\\pard after\\par");
    QTextDocument document;
    const RtfResult result = readRtf(input, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    const QList<QTextTable*> found = tablesOf(document);
    // The inner table does not become a QTextTable: its rows appear as lines of the outer cell,
    // with each inner cell ending in a tab.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0]->rows(), 1);
    QCOMPARE(found[0]->columns(), 2);
    QCOMPARE(cellText(found[0], 0, 0), u("outer"));
    QVERIFY2(cellText(found[0], 0, 1).startsWith(u("x1\ty1\t\nx2\ty2\t")),
             qPrintable(cellText(found[0], 0, 1)));
    QVERIFY(blocksText(document).endsWith(u("after")));
}

void TestRtfReader::longTableKeepsItsRows()
{
    // A long table is laid out as tables of a bounded number of rows, one after the other,
    // with blocks of no height between them; every row is there, in order, with its widths.
    QByteArray body = "\\pard before\\par ";
    // 250 rows are more than one table piece holds, so at least two tables are expected.
    const int rows = 250;
    for (int r = 0; r < rows; ++r)
        body += "\\trowd\\cellx1500\\cellx4500\\pard\\intbl " + QByteArray::number(r) + "\\cell n" +
                QByteArray::number(r) + "\\cell\\row ";
    body += "\\pard after\\par";
    QTextDocument document;
    QVERIFY(readRtf(rtf(body), document).ok);
    const QList<QTextTable*> found = tablesOf(document);
    QVERIFY(found.size() > 1);
    int next = 0;
    for (QTextTable* t : found) {
        QCOMPARE(t->columns(), 2);
        // value(1) returns a default length when there are fewer than two constraints, which then
        // fails this check; 200 = (4500 - 1500) / 15.
        QCOMPARE(t->format().columnWidthConstraints().value(1).rawValue(), 200.0);
        for (int r = 0; r < t->rows(); ++r, ++next) {
            QCOMPARE(cellText(t, r, 0), QString::number(next));
            QCOMPARE(cellText(t, r, 1), u("n") + QString::number(next));
        }
        if (t != found.last()) {
            // The block right after a piece is the joint: empty text and a fixed line height of 0,
            // so it takes no space between the pieces.
            const QTextBlock joint = t->lastCursorPosition().block().next();
            QVERIFY(joint.text().isEmpty());
            QCOMPARE(joint.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
            QCOMPARE(joint.blockFormat().lineHeight(), 0.0);
        }
    }
    QCOMPARE(next, rows);
    QVERIFY(blocksText(document).startsWith(u("before\n0\nn0\n1\n")));
    QVERIFY(blocksText(document).endsWith(u("n249\nafter")));
}

void TestRtfReader::picture()
{
    // A 2x1 PNG, once as hex digits and once as raw bytes after \bin; a metafile is read past.
    QImage source(2, 1, QImage::Format_RGB32);
    source.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && source.save(&buffer, "PNG"));
    // The first picture is hex with a goal of 300x150 twips; the second is raw bytes after \bin
    // inside \shppict, and its \nonshppict metafile copy is skipped; the lone \wmetafile8 and the
    // undecodable 00ff PNG leave no character at all.
    const QByteArray input =
        rtf("a{\\pict\\pngblip\\picwgoal300\\pichgoal150 " + png.toHex() +
            "}b{\\*\\shppict{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png +
            "}}{\\nonshppict{\\pict\\wmetafile8 0100}}c{\\pict\\wmetafile8 "
            "0100090000}d{\\pict\\pngblip 00ff}e");
    QTextDocument document;
    QVERIFY(readRtf(input, document).ok);
    const QString text = blocksText(document);
    QCOMPARE(text, u("a\uFFFCb\uFFFCcde"));
    QTextCursor c(&document);
    // At position 2 the cursor reports the format of character 1, the first picture.
    c.setPosition(2);
    QVERIFY(c.charFormat().isImageFormat());
    const QTextImageFormat image = c.charFormat().toImageFormat();
    // 300 and 150 twips over 15 give 20 by 10, while the stored image keeps its 2x1 pixels.
    QCOMPARE(image.width(), 20.0);
    QCOMPARE(image.height(), 10.0);
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
    QCOMPARE(resource.value<QImage>().size(), QSize(2, 1));
}

void TestRtfReader::badInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    // Input that does not begin as RTF fails and leaves the document empty, not holding "old".
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("plain text") << QByteArray("Hello, world") << false << QString();
    QTest::newRow("another format") << QByteArray("%PDF-1.4\n{\\rtf1 x}") << false << QString();
    // A truncated document fails but keeps the text read up to the cut.
    QTest::newRow("truncated") << QByteArray("{\\rtf1 Hello\\par wor") << false << u("Hello\nwor");
    // The unfinished control word \pa is dropped.
    QTest::newRow("truncated in a word") << QByteArray("{\\rtf1 ab\\pa") << false << u("ab");
    QTest::newRow("truncated in a table")
        << QByteArray("{\\rtf1 \\trowd\\cellx9\\pard\\intbl a\\cell b") << false << u("\na\nb\n");
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 a\\'e") << false << u("a");
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << false << u("a");
    // A \bin that asks for more bytes than are left fails, keeping the text before it.
    QTest::newRow("bin beyond the end")
        << QByteArray("{\\rtf1 a\\bin99999 xyz}") << false << u("a");
    // Braces after the outer group closes end the reading, so b is not read, and this still counts
    // as success.
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}b") << true << u("a");
    QTest::newRow("huge numbers") << QByteArray(
                                         "{\\rtf1 \\fs99999999999999\\li-99999999999\\u99999999999?"
                                         "\\ansicpg77777\\'e0\\uc-5\\u65?\\cf123456789 x}")
                                  << true << u("аA?x");
    // The explicit length of 11 keeps the zero byte in the array; the reader skips it.
    QTest::newRow("zero bytes") << QByteArray("{\\rtf1 a\0b}", 11) << true << u("ab");
    QTest::newRow("unbalanced table words")
        << QByteArray("{\\rtf1 \\row\\cell\\nestrow\\nestcell x\\row\\row}") << true
        << u("\n\n\tx");
}

void TestRtfReader::badInput()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QTextDocument document;
    // readRtf replaces the previous content, so each row's expected text never contains "old".
    document.setPlainText(u("old"));
    const RtfResult result = readRtf(input, document);
    QCOMPARE(result.ok, ok);
    // error is empty exactly when ok is true.
    QCOMPARE(result.error.isEmpty(), ok);
    QCOMPARE(blocksText(document), text);
}

void TestRtfReader::deepNesting()
{
    // 100,000 nested groups, then text at the top level again.
    const int depth = 100000;
    const QByteArray input =
        "{\\rtf1 start" + QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + " end}";
    QTextDocument document;
    const RtfResult result = readRtf(input, document);
    // Past some depth the read fails, yet the text ends with " end", so reading resumes at the top
    // level after the deep groups.
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    const QString text = blocksText(document);
    QVERIFY2(text.startsWith(u("start")) && text.endsWith(u(" end")), qPrintable(text.left(80)));

    // Unclosed, it is a truncated document that keeps what it read.
    QVERIFY(!readRtf("{\\rtf1 start" + QByteArray(depth, '{') + "x", document).ok);
    QVERIFY(blocksText(document).startsWith(u("start")));
}

void TestRtfReader::longParagraph()
{
    // 50 MB of one paragraph, with a little formatting at the end, read without bounds.
    const qsizetype size = 50 * 1024 * 1024;
    QByteArray input = "{\\rtf1 ";
    input.append(QByteArray(size, 'a'));
    input.append("{\\b z}}");
    QTextDocument document;
    // RtfLimits::none() lifts the default bounds, which would otherwise split a paragraph this
    // long into several blocks, as defaultLimits shows.
    QVERIFY(readRtf(input, document, RtfLimits::none()).ok);
    QCOMPARE(document.blockCount(), 1);
    QCOMPARE(document.characterCount(), size + 2); // and the paragraph mark
    QCOMPARE(formatOf(document, u("z")).fontWeight(), int(QFont::Bold));
}

// Lets RtfLimits be used as a column type with QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(ravk::RtfLimits)

void TestRtfReader::limits_data()
{
    // Small limits on small documents: what stays, what goes, and what the reader says about it.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<RtfLimits>("limits");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("omitted"); // a word of the sentence, or "" for none

    RtfLimits paragraphs;
    paragraphs.paragraphs = 3;
    // Paragraphs past the limit, d and e, are dropped, and the omission sentence names the count
    // of 3.
    QTest::newRow("paragraphs") << rtf("a\\par b\\par c\\par d\\par e") << paragraphs
                                << u("a\nb\nc") << u("первые 3 абзацев");
    // Exactly three paragraphs, the last without \par, produce no omission.
    QTest::newRow("paragraphs, just enough")
        << rtf("a\\par b\\par c") << paragraphs << u("a\nb\nc") << QString();
    // Paragraphs in cells count too: x, a and b use up the three, so c and y are dropped and only
    // the empty block after the table follows.
    QTest::newRow("paragraphs in cells")
        << rtf("x\\par\\trowd\\cellx9\\cellx19\\pard\\intbl a\\cell b\\cell\\row "
               "\\trowd\\cellx9\\pard\\intbl c\\cell\\row y\\par")
        << paragraphs << u("x\na\nb\n") << u("абзацев");

    RtfLimits characters;
    characters.characters = 5;
    // Characters are counted without paragraph marks: a, b, c, d and e fill the five, so fgh and
    // ij go.
    QTest::newRow("characters") << rtf("abc\\par defgh\\par ij") << characters << u("abc\nde")
                                << u("первые 5 знаков");
    // Each \' escape counts as one character after decoding: of seven escapes, five letters are
    // kept.
    QTest::newRow("characters in hexadecimal bytes")
        << rtf("\\'e0\\'e1\\'e2\\'e3\\'e4\\'e5\\'e6") << characters << u("абвгд") << u("знаков");

    RtfLimits length;
    length.paragraphLength = 4;
    // paragraphLength splits a paragraph instead of cutting it, so abcdefghij becomes abcd, efgh
    // and ij; the cut falls even at a formatting group, and nothing is reported omitted.
    QTest::newRow("long paragraph goes on") << rtf("abcdefghij\\par {\\b klmn}op") << length
                                            << u("abcd\nefgh\nij\nklmn\nop") << QString();

    RtfLimits row;
    row.paragraphsPerRow = 2;
    // Two paragraphs are kept per row: a and b in the first cell use both, so cells c and d come
    // out empty, while the second row starts a new count and keeps e.
    QTest::newRow("row")
        << rtf("\\trowd\\cellx9\\cellx19\\cellx29\\pard\\intbl a\\par b\\cell c\\cell "
               "d\\cell\\row\\trowd\\pard\\intbl e\\cell\\row")
        << row << u("\na\nb\n\n\ne\n\n\n") << u("Строки таблиц");
    // Without \row the 5000 cells form one row, which comes out as 64 cells: two holding a and 62
    // empty, between the empty blocks around the table.
    QTest::newRow("cells without a row end")
        << rtf("\\trowd\\cellx9\\pard\\intbl " + QByteArray("a\\cell ").repeated(5000)) << row
        << u("\na\na") + QString(63, QLatin1Char('\n')) << u("Строки таблиц");

    RtfLimits colours;
    colours.colours = 2;
    // Colour 2 lies past the two-entry limit; only the omission and the text are checked, and both
    // words stay.
    QTest::newRow("colours") << rtf("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                                    "\\cf1 red\\cf2 blue")
                             << colours << u("redblue") << u("первые 2 цветов");

    RtfLimits fonts;
    fonts.fonts = 1;
    // Font 1 lies past the one-font limit; x is still shown.
    QTest::newRow("fonts") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}\\f1 x}")
                           << fonts << u("x") << u("первые 1 шрифтов");
}

void TestRtfReader::limits()
{
    QFETCH(QByteArray, input);
    QFETCH(RtfLimits, limits);
    QFETCH(QString, text);
    QFETCH(QString, omitted);
    QTextDocument document;
    const RtfResult result = readRtf(input, document, limits);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(blocksText(document), text);
    if (omitted.isEmpty()) {
        QCOMPARE(result.omitted, QStringList());
    } else {
        QCOMPARE(result.omitted.size(), 1);
        QVERIFY2(result.omitted.first().contains(omitted), qPrintable(result.omitted.first()));
    }
}

void TestRtfReader::defaultLimits_data()
{
    // Scaled-down versions of documents that took minutes and gigabytes to show: beyond the
    // bounds every reader has unless it is told otherwise.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("omitted");
    QTest::addColumn<int>("blocks"); // at most

    // One \par past the default paragraph bound: at most 300,000 blocks are kept, and the omission
    // sentence starts with the given words.
    QTest::newRow("300,001 paragraphs")
        << rtf(QByteArray("\\par ").repeated(300001)) << u("первые 300") << 300000;
    // A \cf far into a long colour table must not fail the read, and the single block of text
    // stays.
    QTest::newRow("colour table of 100,000 entries")
        << QByteArray("{\\rtf1{\\colortbl;" + QByteArray(100000, ';') + "}\\cf5000 x}")
        << u("первые 4") << 1;
    // 10,000 cells without a \row end up in at most 1002 blocks.
    QTest::newRow("10,000 cells without a row end")
        << rtf("\\trowd\\cellx9\\pard\\intbl " + QByteArray("a\\cell ").repeated(10000))
        << u("Строки таблиц") << 1002;
    // With no omission expected, the default paragraph length must split this paragraph into
    // exactly four blocks.
    QTest::newRow("a paragraph of 100,000 letters")
        << rtf(QByteArray(100000, 'a')) << QString() << 4;
}

void TestRtfReader::defaultLimits()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, omitted);
    QFETCH(int, blocks);
    QTextDocument document;
    const RtfResult result = readRtf(input, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY2(document.blockCount() <= blocks, qPrintable(QString::number(document.blockCount())));
    if (omitted.isEmpty()) {
        QCOMPARE(result.omitted, QStringList());
        // With nothing omitted, the bound on blocks is also their exact count.
        QCOMPARE(document.blockCount(), blocks);
    } else {
        QCOMPARE(result.omitted.size(), 1);
        QVERIFY2(result.omitted.first().contains(omitted), qPrintable(result.omitted.first()));
    }
}

namespace
{

QByteArray pngOf(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray pictureOf(const QByteArray& png, int widthGoal = 0, int heightGoal = 0)
{
    // Without a width goal the picture carries no \picwgoal or \pichgoal and is shown at its pixel
    // size.
    QByteArray out = "{\\pict\\pngblip";
    if (widthGoal > 0)
        out += "\\picwgoal" + QByteArray::number(widthGoal) + "\\pichgoal" +
               QByteArray::number(heightGoal);
    return out + " " + png.toHex() + "}";
}

// The pictures of the document, in order: the name of each and the size of its image.
QStringList picturesOf(const QTextDocument& document)
{
    QStringList out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat image = f.toImageFormat();
            // Looks up the stored image by the format's name to report its real pixel size beside
            // its shown size.
            const QSize size = document.resource(QTextDocument::ImageResource, QUrl(image.name()))
                                   .value<QImage>()
                                   .size();
            // Pictures side by side with the same format are one fragment.
            for (int i = 0; i < it.fragment().length(); ++i)
                out << QStringLiteral("%1 %2x%3 shown %4x%5")
                           .arg(image.name())
                           .arg(size.width())
                           .arg(size.height())
                           .arg(image.width())
                           .arg(image.height());
        }
    }
    return out;
}

} // namespace

void TestRtfReader::pictureBudget()
{
    // Room for two pictures of 10x10 pixels (400 bytes each): the third and the fourth are grey
    // boxes of their size, and the reader says how many.
    const QByteArray png = pngOf(QSize(10, 10));
    RtfLimits limits;
    // Each 10x10 picture takes 10 * 10 * 4 = 400 bytes; two use 800, and a third would need 1200,
    // over 900, so it and the fourth become placeholders.
    limits.pictureBytes = 900;
    QTextDocument document;
    const RtfResult result =
        readRtf(rtf(pictureOf(png) + pictureOf(png) + pictureOf(png, 300, 150) + pictureOf(png)),
                document, limits);
    QVERIFY(result.ok);
    // The placeholder image is 8x8 but is shown at the picture's goal, 300x150 twips making 20x10,
    // or without a goal at its 10x10 pixel size.
    QCOMPARE(picturesOf(document),
             QStringList({u("rtf-image-1 10x10 shown 10x10"), u("rtf-image-2 10x10 shown 10x10"),
                          u("rtf-image-placeholder 8x8 shown 20x10"),
                          u("rtf-image-placeholder 8x8 shown 10x10")}));
    QCOMPARE(result.omitted.size(), 1);
    QVERIFY2(result.omitted.first().contains(u("Не показано рисунков: 2")),
             qPrintable(result.omitted.first()));
}

void TestRtfReader::largePictureKeptAtItsShownSize()
{
    // 400x200 pixels shown 40x20 (600x300 twips): kept at the size it is shown at.
    QTextDocument document;
    // 600 / 15 = 40 and 300 / 15 = 20, and the stored image itself is 40x20 pixels, not 400x200.
    QVERIFY(readRtf(rtf(pictureOf(pngOf(QSize(400, 200)), 600, 300)), document).ok);
    QCOMPARE(picturesOf(document), QStringList{u("rtf-image-1 40x20 shown 40x20")});

    // What is kept counts, not what was decoded: room for one whole 400x200 picture holds four
    // shown small (the decoding of four times the room); the fifth is a grey box, and so is one
    // whose decoding alone takes more than the room, however small it is shown.
    RtfLimits limits;
    // 400 * 200 * 4 = 320,000 bytes.
    limits.pictureBytes = 400 * 200 * 4;
    const QByteArray small = pictureOf(pngOf(QSize(400, 200)), 600, 300);
    QTextDocument many;
    // The first picture, 400x201, needs 400 * 201 * 4 = 321,600 bytes to decode, over 320,000, so
    // it becomes a placeholder although it is shown at 40x20.
    const RtfResult result =
        readRtf(rtf(pictureOf(pngOf(QSize(400, 201)), 600, 300) + small.repeated(5)), many, limits);
    QVERIFY(result.ok);
    QCOMPARE(picturesOf(many),
             QStringList({u("rtf-image-placeholder 8x8 shown 40x20"),
                          u("rtf-image-1 40x20 shown 40x20"), u("rtf-image-2 40x20 shown 40x20"),
                          u("rtf-image-3 40x20 shown 40x20"), u("rtf-image-4 40x20 shown 40x20"),
                          u("rtf-image-placeholder 8x8 shown 40x20")}));
    QCOMPARE(result.omitted.size(), 1);
    QVERIFY2(result.omitted.first().contains(u("Не показано рисунков: 2")),
             qPrintable(result.omitted.first()));
}

void TestRtfReader::fileReadInPart()
{
    // A file longer than the bytes read: its beginning, with no fault, and the reader says so.
    QTemporaryDir dir;
    const QString path = dir.filePath(u("long.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Eight bytes per paragraph times 1000 give about 8000 bytes, far beyond the 100-byte limit
    // below.
    file.write(rtf(QByteArray("abc\\par ").repeated(1000)));
    file.close();
    RtfLimits limits;
    limits.fileBytes = 100;
    QTextDocument document;
    const RtfResult result = readRtfFile(path, document, limits);
    QVERIFY2(result.ok, qPrintable(result.error));
    // 100 bytes hold only a handful of paragraphs: more than one block but fewer than twenty.
    QVERIFY(document.blockCount() > 1 && document.blockCount() < 20);
    QCOMPARE(result.omitted.size(), 1);
    QVERIFY2(result.omitted.first().contains(u("файла")), qPrintable(result.omitted.first()));
}

void TestRtfReader::cancelled()
{
    // A reading told to stop stops within a few thousand tokens and says it was stopped.
    const QByteArray input = rtf(QByteArray("a\\par ").repeated(20000));
    RtfReadControl control;
    // The cancel flag is set before reading starts, so the reader stops at its first check.
    control.cancel = true;
    QTextDocument document;
    RtfDocumentBuilder builder(document);
    const RtfResult result = readRtf(input, builder, RtfLimits(), false, &control);
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
    QVERIFY(document.blockCount() < 2000);
    // position is atomic and read with load(); less than a tenth of the input may have been
    // consumed.
    QVERIFY(control.position.load() < input.size() / 10);

    // Not stopped, it reports every byte read.
    RtfReadControl following;
    QTextDocument whole;
    RtfDocumentBuilder all(whole);
    QVERIFY(readRtf(input, all, RtfLimits(), false, &following).ok);
    // An uncancelled read leaves the position equal to the input's full size.
    QCOMPARE(following.position.load(), input.size());
}

void TestRtfReader::rereadReplacesContent()
{
    QTextDocument document;
    QVERIFY(readRtf(rtf("\\trowd\\cellx9\\pard\\intbl a\\cell\\row"), document).ok);
    QVERIFY(readRtf(rtf("second"), document).ok);
    QCOMPARE(blocksText(document), u("second"));
    // A second read leaves no table and no undo history from the first.
    QVERIFY(tablesOf(document).isEmpty());
    QVERIFY(!document.isUndoAvailable());
}

void TestRtfReader::missingFile()
{
    QTextDocument document;
    document.setPlainText(u("old"));
    // A missing file fails with an error naming the path, and the earlier text is cleared.
    const RtfResult result = readRtfFile(u("/nonexistent/report.rtf"), document);
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains(u("/nonexistent/report.rtf")));
    QVERIFY(document.isEmpty());
}

void TestRtfReader::wordProcessorReport()
{
    // Written by a word processor from report.html beside it: Cyrillic text as \uN, two fonts,
    // bold and italic, a table of codes and names, a picture with a metafile copy.
    const QByteArray data = fixture("report.rtf");
    QVERIFY(!data.isEmpty());
    QTextDocument document;
    const RtfResult result = readRtf(data, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    const QString text = blocksText(document);
    QVERIFY2(text.startsWith(u("Отчет по кодам ОКВЭД\nОбычный текст, курсив и полужирный.\n")),
             qPrintable(text));
    QVERIFY2(text.endsWith(u("Рисунок: \uFFFC конец.")), qPrintable(text));
    QVERIFY(!text.contains(u("Normal")) && !text.contains(u("Times")) && !text.contains(u("?")));

    const QTextCharFormat title = formatOf(document, u("Отчет"));
    QCOMPARE(title.fontWeight(), int(QFont::Bold));
    QCOMPARE(title.fontFamilies().toStringList(), QStringList{u("DejaVu Serif")});
    const QTextCharFormat body = formatOf(document, u("Обычный"));
    QCOMPARE(body.fontWeight(), int(QFont::Normal));
    QCOMPARE(body.fontFamilies().toStringList(), QStringList{u("DejaVu Sans")});
    QVERIFY(formatOf(document, u("курсив")).fontItalic());
    QCOMPARE(formatOf(document, u("полужирный")).fontWeight(), int(QFont::Bold));

    const QList<QTextTable*> found = tablesOf(document);
    QCOMPARE(found.size(), 1);
    QTextTable* table = found.first();
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(cellText(table, 0, 0), u("Код"));
    QCOMPARE(cellText(table, 0, 1), u("Наименование"));
    QCOMPARE(cellText(table, 1, 0), u("01.11"));
    QCOMPARE(cellText(table, 1, 1), u("Выращивание зерновых культур"));
    QCOMPARE(cellText(table, 2, 1), u("Выращивание овощей"));
    QCOMPARE(table->format().border(), 0.5);

    QTextCursor picture = document.find(u("Рисунок: "));
    // Moving one past the match end gives the format of the character right after "Рисунок: ", the
    // picture.
    picture.setPosition(picture.selectionEnd() + 1);
    const QTextImageFormat image = picture.charFormat().toImageFormat();
    QVERIFY(image.isValid());
    QCOMPARE(
        document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>().size(),
        QSize(16, 8));
}

void TestRtfReader::wordProcessorLayout()
{
    // Written by a word processor from layout.html beside it: alignments, an indent, colour,
    // underline, and a table inside a table.
    QTextDocument document;
    const RtfResult result = readRtf(fixture("layout.rtf"), document);
    QVERIFY2(result.ok, qPrintable(result.error));
    const QString text = blocksText(document);
    QVERIFY2(text.startsWith(u("Перечень кодов\nСправа\nПо ширине: строка текста.\n"
                               "С отступом слева\nКрасный и подчеркнутый текст.\n")),
             qPrintable(text));
    QVERIFY2(text.endsWith(u("Конец.")), qPrintable(text));
    QCOMPARE(int(blockOf(document, u("Перечень")).alignment() & Qt::AlignHorizontal_Mask),
             int(Qt::AlignHCenter));
    QCOMPARE(int(blockOf(document, u("Справа")).alignment() & Qt::AlignHorizontal_Mask),
             int(Qt::AlignRight));
    QCOMPARE(int(blockOf(document, u("По ширине")).alignment() & Qt::AlignHorizontal_Mask),
             int(Qt::AlignJustify));
    // 1440 twips make an inch, and 1440 / 15 = 96.
    QCOMPARE(blockOf(document, u("С отступом")).leftMargin(), 96.0); // one inch
    QCOMPARE(formatOf(document, u("Красный")).foreground().color(), QColor(255, 0, 0));
    QVERIFY(formatOf(document, u("подчеркнутый")).fontUnderline());

    // The writer put the inner table into the cell before the one it stood in, and added an
    // empty cell to the row: the inner rows stay together in one cell all the same.
    const QList<QTextTable*> found = tablesOf(document);
    QCOMPARE(found.size(), 1);
    QTextTable* table = found.first();
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 4);
    QCOMPARE(cellText(table, 0, 2), u("Наименование"));
    // The inner rows sit in the first cell after its own text A, each inner cell ending in a tab
    // as in nestedTableStaysInItsCell.
    QCOMPARE(cellText(table, 1, 0), u("A\nx1\ty1\t\nx2\ty2\t\n"));
    QCOMPARE(cellText(table, 1, 2), u("Сельское хозяйство"));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
