/*
 * Tests the XML scanner by packing each document into a one-entry zip archive with libzip, running
 * the scanner over that entry, and writing its tokens out as text so that results compare as plain
 * strings. For random well-formed documents, the same text is built from Qt's stream reader, and
 * the two must match. Other tests cover long texts and markup that cross the pieces an entry is
 * unpacked in, fixed documents with known token text, and malformed documents whose thrown error
 * must name the book, the part and the line. Every test reuses one scratch file in a temporary
 * directory, and each archive overwrites the last.
 */
#include "platform/utf8.h"
#include "platform/xlsx/xlsxerror.h"
#include "platform/xlsx/xmlscanner.h"
#include "platform/xlsx/ziparchive.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <zip.h>

using namespace ravk;

namespace
{

// The attributes the documents below use, shown in this order when an element has them.
const char* const kAttributes[] = {"r", "t", "name", "x"};

// An archive of one entry, "part.xml", holding `xml` (deflated, so that it is unpacked in pieces
// as a workbook's parts are).
QByteArray archiveOf(const QString& scratch, const QByteArray& xml)
{
    // An older archive is removed so that ZIP_CREATE starts a new file rather than opening the
    // previous one, where part.xml already exists.
    QFile::remove(scratch);
    zip_t* archive = zip_open(QFile::encodeName(scratch).constData(), ZIP_CREATE, nullptr);
    if (archive == nullptr)
        return {};
    // The last argument 0 tells libzip not to free the buffer; `xml` outlives zip_close, which is
    // when libzip reads the data.
    zip_source_t* source =
        zip_source_buffer(archive, xml.constData(), static_cast<zip_uint64_t>(xml.size()), 0);
    // Any libzip failure gives an empty array instead of an archive.
    if (zip_file_add(archive, "part.xml", source, 0) < 0 || zip_close(archive) != 0) {
        zip_source_free(source);
        zip_discard(archive);
        return {};
    }
    // The whole archive is read back into memory, since ZipArchive is built from bytes here, not
    // from a path.
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tokens as text: "<name a=v>" for a start (with the attributes above that it has), "</name>"
// for an end, and each element's text between them, its pieces joined, in brackets.
QString scanned(const QByteArray& archive)
{
    // The name "book.xlsx" is what notWellFormed expects at the head of every error message.
    ZipArchive zip(archive, QStringLiteral("book.xlsx"), 1 << 30);
    XmlScanner xml(zip, QStringLiteral("part.xml"));
    QString out;
    QString text;
    bool inText = false;
    // The loop ends only at EndDocument; anything thrown while scanning goes straight to the
    // caller, which notWellFormed relies on.
    for (;;) {
        const XmlScanner::Token token = xml.next();
        // Text can come in several tokens; they are joined so that one element's text prints once.
        // For example, "1<![CDATA[]]>2<!-- -->3<?p?>4" is expected as [1234].
        if (token == XmlScanner::Token::Text) {
            text += xml.decode(xml.text());
            inText = true;
            continue;
        }
        // Any token other than text closes the gathered text, so <a>x</a> prints as <a>[x]</a>.
        if (inText) {
            out += QLatin1Char('[') + text + QLatin1Char(']');
            text.clear();
            inText = false;
        }
        if (token == XmlScanner::Token::EndDocument)
            return out;
        if (token == XmlScanner::Token::EndElement) {
            out += QStringLiteral("</%1>").arg(QString::fromUtf8(xml.name()));
            continue;
        }
        // Any token that is not text, an end element or the end of the document is printed as a
        // start element.
        out += QLatin1Char('<') + QString::fromUtf8(xml.name());
        // Attributes are asked for in kAttributes order, not in document order, so that both sides
        // list them alike; attributes outside the list are left out.
        for (const char* name : kAttributes) {
            bool found = false;
            const QString value = xml.decode(xml.attribute(QByteArrayView(name), &found));
            if (found)
                out += QStringLiteral(" %1=%2").arg(QLatin1String(name), value);
        }
        out += QLatin1Char('>');
    }
}

// The same as Qt's XML stream reader reads it, names without their prefix: the reference the
// scanner is held to on documents that are well formed.
QString reference(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // With namespace processing off, undeclared prefixes such as x: are not errors; `local`
    // removes the prefix instead.
    reader.setNamespaceProcessing(false);
    QString out;
    QString text;
    bool inText = false;
    // With no colon, indexOf gives -1, so sliced(0) keeps the whole name; "x:sheet" gives "sheet".
    const auto local = [](QStringView name) {
        const qsizetype colon = name.indexOf(u':');
        return name.sliced(colon + 1).toString();
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            // White space outside the root element is not text of an element.
            if (reader.isWhitespace() && !inText && out.isEmpty())
                continue;
            text += reader.text();
            inText = true;
            continue;
        }
        // Unlike in `scanned`, text is closed only at element boundaries, so comments and
        // processing instructions inside it don't split it.
        if (inText &&
            (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)) {
            out += QLatin1Char('[') + text + QLatin1Char(']');
            text.clear();
            inText = false;
        }
        if (token == QXmlStreamReader::EndElement) {
            out += QStringLiteral("</%1>").arg(local(reader.qualifiedName()));
        } else if (token == QXmlStreamReader::StartElement) {
            out += QLatin1Char('<') + local(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const char* name : kAttributes) {
                for (const QXmlStreamAttribute& a : attributes) {
                    if (local(a.qualifiedName()) == QLatin1String(name))
                        out += QStringLiteral(" %1=%2").arg(QLatin1String(name), a.value());
                }
            }
            out += QLatin1Char('>');
        }
    }
    // Text gathered after the root's end tag is never added, so trailing white space leaves no
    // trace. A parse error comes back with the prefix "error: " so that readsAsQtsReader can tell
    // it apart from tokens.
    return reader.hasError() ? QStringLiteral("error: ") + reader.errorString() : out;
}

// A document of the kind sheets are, in random shapes: prefixed names, attributes in either
// quote, references, CDATA, comments, line breaks of both kinds, Cyrillic, and texts long enough
// to be unpacked and given in several pieces.
QByteArray randomDocument(QRandomGenerator& random)
{
    // pick(n) gives a number from 0 to n - 1.
    const auto pick = [&random](int n) { return static_cast<int>(random.bounded(n)); };
    // The long-text branch picks only among the first five entries, so the CDATA section and
    // "_x000D_" never appear in repeated texts.
    const QList<QByteArray> texts = {"01.11.11",
                                     "Культуры зерновые",
                                     "a &amp; b &lt;c&gt; &quot;&apos;",
                                     "&#1071;&#x44F;&#x1F600;",
                                     "line\r\nbreak\rand\n",
                                     "<![CDATA[<b> & ]] >]]>",
                                     "_x000D_"};
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made -->\n<x:sheet>";
    // Growth stops only once 150000 bytes are reached; the last item can go far past that, up to a
    // text repeated 20000 times.
    while (out.size() < 150000) {
        // Values 0 to 2 give an element (3 in 8), 3 and 4 a long text, 5 and 6 loose text between
        // elements, and 7 a processing instruction.
        const int what = pick(8);
        if (what < 3) {
            const QByteArray name = QList<QByteArray>{"row", "c", "v", "x:is", "t"}[pick(5)];
            out += '<' + name;
            if (pick(2) != 0)
                out += " r=\"A" + QByteArray::number(pick(100)) + '"';
            if (pick(3) == 0)
                out += " t='s'";
            if (pick(4) == 0)
                out += " name=\"Лист &amp; \tодин\"";
            // A third of the elements are empty-element tags. The rest hold a comment, one text,
            // an empty y element and the end tag, so their text ends at the y.
            if (pick(3) == 0) {
                out += "/>";
            } else {
                out += "><!--x-->";
                out += texts[pick(texts.size())];
                out += "<y></y>";
                out += "</" + name + '>';
            }
        } else if (what < 5) {
            // A long text, now and then over a piece of what is unpacked at a time.
            const int repeat = pick(4) == 0 ? 20000 : 3;
            QByteArray text;
            for (int i = 0; i < repeat; ++i)
                text += texts[pick(texts.size() - 2)] + "я";
            out += "<t>" + text + "</t>";
        } else if (what < 7) {
            out += texts[pick(texts.size())];
        } else {
            out += "<?pi data?>";
        }
    }
    // The line break and comment after the root must not be reported as text by either reader.
    out += "</x:sheet>\n<!-- end -->\n";
    return out;
}

} // namespace

// Every slot writes to the same scratch path; this works because QtTest runs the slots one after
// another.
class TestXmlScanner : public QObject
{
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QString scratch() const { return m_dir.filePath(QStringLiteral("part.zip")); }

  private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // On documents that are well formed the scanner reads what Qt's XML reader reads.
    void readsAsQtsReader()
    {
        // The fixed seed makes the same twelve documents each run, so a failing document can be
        // made again.
        QRandomGenerator random(20240229);
        for (int i = 0; i < 12; ++i) {
            const QByteArray xml = randomDocument(random);
            const QString expected = reference(xml);
            // The generated document must be well formed for Qt too, or the reference would only
            // be an error text.
            QVERIFY2(!expected.startsWith(QLatin1String("error: ")), qPrintable(expected));
            const QString actual = scanned(archiveOf(scratch(), xml));
            if (actual != expected) {
                // The first differing position is found so the warning can show both outputs
                // around it before QCOMPARE fails.
                qsizetype at = 0;
                while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
                    ++at;
                qWarning() << "document" << i << "differs at" << at << actual.mid(at - 40, 120)
                           << expected.mid(at - 40, 120);
            }
            QCOMPARE(actual, expected);
        }
    }

    // Texts over the pieces in which a part is unpacked and given: a reference or a character
    // of several bytes across the cut comes out whole.
    void longTextsAcrossPieces()
    {
        // The text's start moves over 16 positions, so the reference and the multi-byte characters
        // fall at each offset near 65536 bytes in. The expected string turns &amp; into & and
        // &#1071; into Я.
        for (int shift = 0; shift < 16; ++shift) {
            const QByteArray text = QByteArray(65536 - 16 + shift, 'a') + "&amp;я€😀" +
                                    QByteArray(70000, 'b') + "&#1071;";
            const QByteArray xml = "<t>" + text + "</t>";
            QCOMPARE(scanned(archiveOf(scratch(), xml)),
                     QStringLiteral("<t>[") +
                         QString::fromUtf8(QByteArray(65536 - 16 + shift, 'a') + "&я€😀" +
                                           QByteArray(70000, 'b') + "Я") +
                         QStringLiteral("]</t>"));
        }
    }

    // Markup longer than a piece: an attribute value and a CDATA section.
    void longMarkup()
    {
        // 150000 two-byte characters plus "x" make 300001 bytes, far longer than any text in the
        // random documents.
        const QByteArray big = QByteArray("я").repeated(150000) + "x";
        QCOMPARE(
            scanned(archiveOf(scratch(), "<a name=\"" + big + "\"><![CDATA[" + big + "]]></a>")),
            QStringLiteral("<a name=%1>[%1]</a>").arg(QString::fromUtf8(big)));
    }

    void wellFormed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("tokens");
        // The prefix is dropped, each empty element gives a start and an end, and the space before
        // > is ignored.
        QTest::newRow("empty elements and prefixes")
            << QByteArray("<x:a><b/><x:c r=\"1\" /></x:a >") << u("<a><b></b><c r=1></c></a>");
        // The expected order is t, name, x, from kAttributes. The CR LF pair becomes one space and
        // the tab a space, while &#10; stays a line break.
        QTest::newRow("white space in values read as spaces, referred to kept")
            << QByteArray("<a x=\"1\r\n2\t3&#10;4\" t='\"q\"' name=\"&lt;&amp;\"/>")
            << u("<a t=\"q\" name=<& x=1 2 3\n4></a>");
        QTest::newRow("UTF-8 with a byte order mark")
            << QByteArray("\xEF\xBB\xBF<a>я</a>") << u("<a>[я]</a>");
        {
            const QString text =
                u("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a t=\"я\">Код</a>");
            // UTF-16 is built by hand with a byte order mark each way; each character here is one
            // UTF-16 unit, so one QChar gives two bytes.
            QByteArray le("\xFF\xFE");
            QByteArray be("\xFE\xFF");
            for (const QChar c : text) {
                le += static_cast<char>(c.unicode() & 0xFF);
                le += static_cast<char>(c.unicode() >> 8);
                be += static_cast<char>(c.unicode() >> 8);
                be += static_cast<char>(c.unicode() & 0xFF);
            }
            QTest::newRow("UTF-16 little-endian") << le << u("<a t=я>[Код]</a>");
            QTest::newRow("UTF-16 big-endian") << be << u("<a t=я>[Код]</a>");
        }
        // Inside CDATA, line ends are still turned into \n, but &amp; stays as written.
        QTest::newRow("line ends in CDATA")
            << QByteArray("<a><![CDATA[x\r\ny\rz&amp;]]></a>") << u("<a>[x\ny\nz&amp;]</a>");
        QTest::newRow("text in pieces")
            << QByteArray("<a>1<![CDATA[]]>2<!-- -->3<?p?>4</a>") << u("<a>[1234]</a>");
    }
    void wellFormed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, tokens);
        QCOMPARE(scanned(archiveOf(scratch(), xml)), tokens);
    }

    // What is not well formed is refused with the part and the line.
    void notWellFormed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("end tag of another element")
            << QByteArray("<a>\n\n<b>\n</a>")
            << u("строка 4: закрывающий тег </a> там, где должен быть </b>");
        QTest::newRow("end tag without a start")
            << QByteArray("</a>") << u("закрывающий тег </a> без открывающего");
        QTest::newRow("cut short") << QByteArray("<a><b>text") << u("часть обрывается");
        QTest::newRow("comment not closed") << QByteArray("<a><!-- x</a>") << u("часть обрывается");
        QTest::newRow("nothing") << QByteArray("  \n") << u("в части нет корневого элемента");
        QTest::newRow("text before the root")
            << QByteArray("text<a/>") << u("текст до корневого элемента");
        QTest::newRow("text after the root")
            << QByteArray("<a/>\ntext") << u("строка 2: текст после корневого элемента");
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << u("второй корневой элемент <b>");
        QTest::newRow("value without quotes")
            << QByteArray("<a x=1/>") << u("значение атрибута x в теге <a> не в кавычках");
        QTest::newRow("attribute without value")
            << QByteArray("<a x/>") << u("у атрибута x в теге <a> нет значения");
        QTest::newRow("attributes not apart")
            << QByteArray("<a x='1'y='2'/>") << u("неверный атрибут в теге <a>");
        QTest::newRow("less-than in a value")
            << QByteArray("<a x='<'/>") << u("знак < в значении атрибута x");
        QTest::newRow("slash without end")
            << QByteArray("<a/ >") << u("в теге <a> после знака / нет знака >");
        QTest::newRow("no name") << QByteArray("< a/>") << u("после знака < нет имени элемента");
        QTest::newRow("unknown entity")
            << QByteArray("<a>&nbsp;</a>") << u("ссылка на неизвестную сущность «&nbsp;»");
        QTest::newRow("character not allowed")
            << QByteArray("<a>&#0;</a>") << u("неверная ссылка на символ «&#0;»");
        QTest::newRow("surrogate referred to")
            << QByteArray("<a>&#xD800;</a>") << u("неверная ссылка на символ «&#xD800;»");
        QTest::newRow("ampersand alone")
            << QByteArray("<a>fish & chips</a>") << u("знак & без ссылки на символ");
        QTest::newRow("not UTF-8")
            << QByteArray("<a>\xCF\xF0\xEE</a>") << u("текст не в кодировке UTF-8");
        QTest::newRow("document type") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")
                                       << u("описание типа документа (DTD) не допускается");
        QTest::newRow("another encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><a/>")
            << u("кодировка «windows-1251» не поддерживается");
        // 300 start tags are never closed, so the depth error is expected before the part runs
        // out.
        QTest::newRow("nested too deep")
            << QByteArray("<a>").repeated(300) << u("элементы вложены глубже 256 уровней");
    }
    void notWellFormed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, fragment);
        QString message;
        // If nothing is thrown, `message` stays empty and the first check fails.
        try {
            scanned(archiveOf(scratch(), xml));
        } catch (const XlsxError& e) {
            message = e.message();
        }
        // Every error must start with the book name, the part name and the word for line, followed
        // by its number.
        QVERIFY2(
            message.startsWith(QStringLiteral("book.xlsx: ошибка XML в части part.xml, строка ")),
            qPrintable(message));
        QVERIFY2(message.contains(fragment), qPrintable(message));
    }
};

// The moc include below provides the Q_OBJECT code for the test class declared in this file.
QTEST_GUILESS_MAIN(TestXmlScanner)
#include "tst_xmlscanner.moc"
