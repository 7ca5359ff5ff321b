/*
 * Tests XlsxReader on workbooks built in three ways: written by the xlsxwriter library, assembled
 * by hand from XML parts zipped with libzip, and patched byte by byte after zipping. The helpers
 * in the anonymous namespace build the relationship, workbook, worksheet and shared-strings XML,
 * lay the parts out as zip entries and return the archive's bytes. Tests pass those bytes to the
 * reader directly, or write them to the temporary directory first. rowTexts flattens each table
 * read so a whole sheet compares at once. Failure tests catch XlsxError, lowering XlsxLimits where
 * a bound is tested, and check the message's file-path prefix and an expected fragment.
 */
#include "install/csvreader.h"
#include "platform/utf8.h"
#include "platform/xlsx/xlsxerror.h"
#include "platform/xlsx/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace ravk;

namespace
{

// Rows as one text each, "NUMBER: cell|cell|...", so that a whole sheet compares in one line and
// a difference shows where it is.
QStringList rowTexts(const XlsxTable& table)
{
    // Each row's number comes from rowNumbers at the same index, so rows and rowNumbers must have
    // equal length. For example, row number 6 with cells "", "0.5", "1" gives "6: |0.5|1".
    QStringList out;
    for (size_t i = 0; i < table.rows.size(); ++i)
        out << QStringLiteral("%1: %2").arg(table.rowNumbers[i]).arg(table.rows[i].join(u'|'));
    return out;
}

// Deflate is the usual packing. Store leaves entry bytes readable in the archive, so a test can
// find a known text in them and alter it.
enum class Packing { Deflate, Store };

// Writes a zip archive of the given entries (through the zip library's writer) and gives back
// its bytes.
QByteArray zipBytes(const QString& scratch, const QList<std::pair<QString, QByteArray>>& entries,
                    Packing packing = Packing::Deflate)
{
    // Nothing is read from the old scratch file. Each call rebuilds the same scratch path, so the
    // returned bytes are the only lasting result.
    QFile::remove(scratch);
    // libzip writes its open error code here; the function still reports failure only as an empty
    // result.
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(scratch).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // On every failure the function returns an empty array. A test that builds a bad archive this
    // way would then meet the reader's empty-file error instead of the case it meant to test.
    if (archive == nullptr)
        return {};
    for (const auto& [name, data] : entries) {
        // The final 0 means libzip does not take ownership of the bytes. The data is read when the
        // archive is closed, so every entry must stay alive until zip_close; the caller's list
        // does.
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // When adding fails, the source is still ours to free. The half-built archive is then
        // discarded so no partial file is left to read.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
        // Compression is set per entry after it is added. The whole archive uses one packing
        // method.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 packing == Packing::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // zip_close is where libzip actually compresses and writes everything. When it fails the
    // handle stays open, so it must be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The archive is read back from disk because libzip wrote it to the scratch path, not to
    // memory.
    return file.readAll();
}

const char* const kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Relationship types are this prefix plus a short name such as "worksheet". relationships()
// appends the name, so callers pass only the suffix.
const char* const kRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Each (id, type, target) becomes one Relationship element. For example, {"rId1",
// "officeDocument", "xl/workbook.xml"} gives Type ".../relationships/officeDocument". Values are
// pasted in unescaped, so they must contain no quotes or ampersands.
QByteArray relationships(const QList<std::tuple<QByteArray, QByteArray, QByteArray>>& items)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">";
    for (const auto& [id, type, target] : items)
        out += "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipType + type +
               "\" Target=\"" + target + "\"/>";
    return out + "</Relationships>";
}

QByteArray worksheet(const QByteArray& sheetData)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<worksheet xmlns=\"") +
           kMainNamespace + "\" xmlns:r=\"" + kRelationshipsNamespace + "\">\n<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// Items are pasted in as given, so callers write the si elements themselves.
QByteArray sharedStrings(const QByteArray& items)
{
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"") +
           kMainNamespace + "\">" + items + "</sst>";
}

// The parts of a workbook as a spreadsheet program lays them out: one sheet for each
// (name, sheet XML), and the shared strings when given.
QList<std::pair<QString, QByteArray>>
workbookParts(const QList<std::pair<QByteArray, QByteArray>>& sheets,
              const QByteArray& sst = QByteArray())
{
    // The content-types part is an empty Types element. It is present but lists nothing, so the
    // reader must find the parts through the relationships.
    QList<std::pair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                  "package/2006/content-types\"/>"});
    parts.append({QStringLiteral("_rels/.rels"),
                  relationships({{"rId1", "officeDocument", "xl/workbook.xml"}})});
    QByteArray book = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"") +
                      kMainNamespace + "\" xmlns:r=\"" + kRelationshipsNamespace + "\"><sheets>";
    QList<std::tuple<QByteArray, QByteArray, QByteArray>> links;
    // Sheet i (counting from 0) gets sheetId and relationship id i + 1, and the part
    // xl/worksheets/sheet{i+1}.xml. The target is relative because the workbook's relationships
    // part lives under xl/_rels.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        book +=
            "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        links.append({"rId" + n, "worksheet", "worksheets/sheet" + n + ".xml"});
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i].second});
    }
    book += "</sheets></workbook>";
    // A default-constructed QByteArray is null, so no shared-strings part is added. A non-null
    // empty array still adds a part that has no items.
    if (!sst.isNull()) {
        links.append({"rIdS", "sharedStrings", "sharedStrings.xml"});
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings(sst)});
    }
    // The workbook and its relationships are added last. Archive order differs from reading order,
    // so the reader cannot depend on entry order.
    parts.append({QStringLiteral("xl/workbook.xml"), book});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), relationships(links)});
    return parts;
}

// The position of the header of `name` in an archive: the local one (`central` false) or the
// one in the central directory; -1 when there is none.
qsizetype headerOf(const QByteArray& zip, const QByteArray& name, bool central)
{
    // These are the ZIP local-header and central-directory signatures. Their fixed parts are 30
    // and 46 bytes long, and the file name follows at those offsets.
    const QByteArray signature =
        central ? QByteArray("PK\x01\x02", 4) : QByteArray("PK\x03\x04", 4);
    const int nameAt = central ? 46 : 30;
    // Each occurrence of the signature is tried in turn, and the first whose name field matches
    // wins. Names are compared only by prefix length, so a name that is a prefix of another would
    // need care.
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
        if (zip.mid(at + nameAt, name.size()) == name)
            return at;
    }
    return -1;
}

// Writes value as four little-endian bytes at `at`, overwriting what is there. For example, 1000
// (0x3E8) becomes E8 03 00 00. The array must already hold at + 4 bytes.
void putLe32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

  private:
    // Every file the tests create, the scratch archive included, lives here and is removed with
    // the test object.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // One shared scratch path serves every zipBytes call. Archives are therefore built one at a
    // time, and their bytes must be taken before the next call.
    QString scratch() const { return path(QStringLiteral("scratch.zip")); }
    // Returns an empty string on any open or short-write failure. Callers check with isEmpty
    // before using the path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }
    // Builds a one-sheet workbook named Лист1 from raw sheetData. Shared strings are included only
    // when sst is non-null, as in workbookParts.
    QByteArray handMade(const QByteArray& sheetData, const QByteArray& sst = QByteArray()) const
    {
        return zipBytes(scratch(), workbookParts({{"Лист1", worksheet(sheetData)}}, sst));
    }

  private slots:
    // All later tests write into m_dir, so a failed temporary directory stops the run here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A workbook as the spreadsheet library writes it, the texts either shared (as spreadsheet
    // programs store them) or inline (the library's constant-memory mode): several sheets,
    // rows and cells left out, numbers, Cyrillic and long texts.
    void writtenWorkbook_data()
    {
        // The file name includes the flag (written-0 or written-1), so the two rows don't
        // overwrite each other's workbook.
        QTest::addColumn<bool>("inlineStrings");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void writtenWorkbook()
    {
        QFETCH(bool, inlineStrings);
        const QString file = path(QStringLiteral("written-%1.xlsx").arg(inlineStrings));
        // A text of 32767 characters checks that long cells arrive whole in both string modes.
        const QString longText = QString(32767, QChar(u'я'));
        // The literal escape "_x005F_x0041_" is written as text. The expected row shows it read
        // back as "_x0041_", decoded once.
        const QString escaped = u("Конец строки\nи _x005F_x0041_ как есть");
        {
            // Options are zero-initialised so only constant_memory differs between the two rows;
            // the rest keep the library defaults.
            lxw_workbook_options options = {};
            options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
            lxw_workbook* book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
            QVERIFY(book != nullptr);
            lxw_format* bold = workbook_add_format(book);
            format_set_bold(bold);
            lxw_worksheet* codes = workbook_add_worksheet(book, "Коды");
            lxw_worksheet* second = workbook_add_worksheet(book, "Второй лист");
            workbook_add_worksheet(book, "Пустой");
            worksheet_write_string(codes, 0, 0, "K_O_D", nullptr);
            worksheet_write_string(codes, 0, 1, "Наименование", bold);
            worksheet_write_string(codes, 0, 3, "Примечание", nullptr);
            worksheet_write_string(codes, 1, 0, "0101210000", nullptr);
            worksheet_write_string(codes, 1, 1, "Лошади чистопородные", nullptr);
            worksheet_write_number(codes, 1, 2, 101210000, nullptr);
            // Trailing cells with formatting but no text don't lengthen the row: row 2 ends at
            // column C in the expected text.
            worksheet_write_blank(codes, 1, 5, bold); // formatted, without text
            // Rows 3 and 4 are left out; row 5 holds only a formatted empty cell.
            worksheet_write_blank(codes, 4, 1, bold);
            worksheet_write_number(codes, 5, 1, 0.5, nullptr);
            worksheet_write_boolean(codes, 5, 2, 1, nullptr);
            // The cached result "Наименование!" is what the reader returns; the formula itself is
            // not evaluated.
            worksheet_write_formula_str(codes, 5, 3, "=B1&\"!\"", nullptr, "Наименование!");
            worksheet_write_string(codes, 6, 2, longText.toUtf8().constData(), nullptr);
            worksheet_write_string(codes, 7, 0, escaped.toUtf8().constData(), nullptr);
            // Row index 2 and column index 27 are zero-based, so the cell is AB3. The expected
            // text is row "3:" followed by 27 separators before "AB3".
            worksheet_write_string(second, 2, 27, "AB3", nullptr);
            // Closing inside the block writes the whole file before the reader opens it.
            QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        }
        // Rows 3 to 5 are absent because nothing written to them has text. Empty cells inside a
        // row stay as empty fields; trailing ones are dropped.
        const QStringList expected = {
            u("1: K_O_D|Наименование||Примечание"),
            u("2: 0101210000|Лошади чистопородные|101210000"),
            u("6: |0.5|1|Наименование!"),
            u("7: ||") + longText,
            u("8: Конец строки\nи _x0041_ как есть"),
        };

        XlsxReader reader(file);
        // Sheet names come back in workbook order, including the empty third sheet.
        QCOMPARE(reader.sheetNames(), QStringList({u("Коды"), u("Второй лист"), u("Пустой")}));
        QCOMPARE(rowTexts(reader.readTable()), expected);
        // Lookup by name ignores letter case. The table's sheet field gives the name as the
        // workbook spells it.
        const XlsxTable second = reader.readTable(u("второй ЛИСТ"));
        QCOMPARE(second.sheet, u("Второй лист"));
        QCOMPARE(rowTexts(second),
                 QStringList{QStringLiteral("3: ") + QString(27, u'|') + QStringLiteral("AB3")});
        // Index 2 is the third sheet, "Пустой". It has no rows, so the table is empty and no error
        // is raised.
        QCOMPARE(reader.readTable(2).rows.size(), size_t{0});

        // The same bytes from memory read the same.
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        // The second argument names the in-memory workbook, presumably for the reader's messages.
        XlsxReader fromMemory(bytes.readAll(), QStringLiteral("book.xlsx"));
        QCOMPARE(rowTexts(fromMemory.readTable(0)), expected);
    }

    // Cell contents a spreadsheet program may write that the library above does not.
    void cellContents_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("sst");
        QTest::addColumn<QStringList>("rows");

        // Runs in shared and inline strings are joined in order, keeping the space preserved in
        // the second run. The rPh phonetic text and phoneticPr never appear in the result.
        QTest::newRow("rich text runs, phonetic guide left out")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                          "<c r=\"B1\" t=\"inlineStr\"><is><r><t>Про</t></r><r><rPr><b/></rPr>"
                          "<t xml:space=\"preserve\">дукция </t></r><rPh sb=\"0\" eb=\"1\">"
                          "<t>ふ</t></rPh><phoneticPr fontId=\"1\"/></is></c></row>")
            << QByteArray("<si><r><t>Ко</t></r><r><rPr><i/></rPr><t>ды</t></r>"
                          "<rPh sb=\"0\" eb=\"1\"><t>コ</t></rPh></si>")
            << QStringList{u("1: Коды|Продукция ")};
        // Escapes are decoded once: "_x005F_" gives an underscore, which starts no escape.
        QTest::newRow("escapes")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                          "<c r=\"B1\" t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c>"
                          "<c r=\"C1\" t=\"str\"><f>A1</f><v>a_x000D__x000A_b</v></c></row>"
                          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>_x00e9_ _X0041_ "
                          "_x41_ _x004G_ _x0041</t></is></c></row>")
            << QByteArray("<si><t>_x005F_x0041_</t></si>")
            << QStringList{QStringLiteral("1: _x0041_|_x0041_|a\r\nb"),
                           u("2: é _X0041_ _x41_ _x004G_ _x0041")};
        // A cell without r takes the column after the previous cell, and a row without r takes the
        // number after the previous row. For example, C4 followed by an unmarked cell gives D4,
        // and the unmarked third row after row 4 is row 5. The lowercase "b5" is still read as
        // column B.
        QTest::newRow("cells and rows without references")
            << QByteArray("<row><c><v>1</v></c><c><v>2</v></c></row>"
                          "<row r=\"4\"><c r=\"C4\"><v>3</v></c><c><v>4</v></c></row>"
                          "<row><c r=\"b5\"><v>5</v></c></row>")
            << QByteArray() << QStringList{u("1: 1|2"), u("4: ||3|4"), u("5: |5")};
        // Values are given as the stored text without conversion. Boolean false is "0", the error
        // text stays as is, and "1.5E-3", "-0" and the date string are not reformatted.
        QTest::newRow("types as stored")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>0</v></c><c r=\"B1\" t=\"e\">"
                          "<v>#N/A</v></c><c r=\"C1\"><v>1.5E-3</v></c><c r=\"D1\" t=\"n\">"
                          "<v>-0</v></c><c r=\"E1\" t=\"d\"><v>2024-02-29</v></c></row>")
            << QByteArray() << QStringList{QStringLiteral("1: 0|#N/A|1.5E-3|-0|2024-02-29")};
        // In row 1 every cell is empty, including shared string 0, whose <t/> is empty, so the
        // whole row is left out. In row 2 the styled empties at A2 and C2 give a leading empty
        // field, and the trailing one is dropped.
        QTest::newRow("empty cells and a row of them")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"/><c r=\"B1\"><v></v></c>"
                          "<c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c>"
                          "<c r=\"D1\" t=\"s\"><v>0</v></c></row>"
                          "<row r=\"2\"><c r=\"A2\" s=\"1\"/><c r=\"B2\"><v>x</v></c>"
                          "<c r=\"C2\" s=\"2\"/></row>")
            << QByteArray("<si><t/></si>") << QStringList{QStringLiteral("2: |x")};
        // Character references, predefined entities and CDATA join into one text. The
        // shared-string index " 0 " is accepted despite its spaces, and the shared text keeps its
        // newlines and indentation.
        QTest::newRow("references, entities and character data in pieces")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;&#1071;&amp;"
                          "<![CDATA[<b>]]>&gt;</t></is></c><c r=\"B1\" t=\"s\"><v> 0 </v></c>"
                          "</row>")
            << QByteArray("<si><t>\n  два\n</t></si>") << QStringList{u("1: <Я&<b>>|\n  два\n")};
        // Cells are placed by reference, not by order. A3 comes first in the row, and the second
        // C3 replaces the first, so the row reads 2, empty, 3.
        QTest::newRow("a cell written again")
            << QByteArray("<row r=\"3\"><c r=\"C3\"><v>1</v></c><c r=\"A3\"><v>2</v></c>"
                          "<c r=\"C3\"><v>3</v></c></row>")
            << QByteArray() << QStringList{QStringLiteral("3: 2||3")};
    }
    void cellContents()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, sst);
        QFETCH(QStringList, rows);
        // The workbook is read from memory, so no file is written for these rows.
        XlsxReader reader(handMade(sheetData, sst), QStringLiteral("cells.xlsx"));
        QCOMPARE(rowTexts(reader.readTable()), rows);
    }

    // Parts in another encoding than UTF-8 read the same: UTF-16 with its byte order mark, and an
    // encoding the declaration names.
    void partEncodings_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        const QString text =
            u("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<worksheet><sheetData><row r=\"2\">"
              "<c r=\"B2\" t=\"inlineStr\"><is><t>Код №1</t></is></c></row></sheetData>"
              "</worksheet>");
        // Each UTF-16 stream starts with its byte order mark. The test text has only BMP
        // characters, so every QChar is one 16-bit code unit split into two bytes in the given
        // order.
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        for (const QChar c : text) {
            le += static_cast<char>(c.unicode() & 0xFF);
            le += static_cast<char>(c.unicode() >> 8);
            be += static_cast<char>(c.unicode() >> 8);
            be += static_cast<char>(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16 little-endian") << le;
        QTest::newRow("UTF-16 big-endian") << be;
        // This row has only its declaration to name the encoding, and no byte order mark. The
        // expected text is the same for every row.
        QTest::newRow("windows-1251")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<worksheet>"
                          "<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>\xCA\xEE\xE4 "
                          "\xB9\x31</t></is></c></row></sheetData></worksheet>");
        // This row has a UTF-8 byte order mark and no XML declaration. The reader must skip the
        // mark before parsing.
        QTest::newRow("UTF-8 with a byte order mark")
            << QByteArray("\xEF\xBB\xBF<worksheet><sheetData><row r=\"2\"><c r=\"B2\" "
                          "t=\"inlineStr\"><is><t>") +
                   u("Код №1").toUtf8() + "</t></is></c></row></sheetData></worksheet>";
    }
    void partEncodings()
    {
        QFETCH(QByteArray, sheet);
        // The sheet bytes are used exactly as given, without worksheet(), so each row controls its
        // own declaration and byte order mark.
        XlsxReader reader(zipBytes(scratch(), workbookParts({{"Лист1", sheet}})),
                          QStringLiteral("encoded.xlsx"));
        QCOMPARE(rowTexts(reader.readTable()), QStringList{u("2: |Код №1")});
    }

    // The parts are found through the relationships wherever they are: an absolute target, a
    // ".." and a percent escape, a namespace prefix, sheets listed in another order than their
    // parts; and with no relationships at the root, at the usual place.
    void partsThroughRelationships()
    {
        // Uses an x: prefix on the main namespace, so elements must be matched by namespace and
        // local name, not by prefix.
        const QByteArray sheetXml =
            QByteArray("<x:worksheet xmlns:x=\"") + kMainNamespace +
            "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"s\"><x:v>1</x:v></x:c></x:row>"
            "</x:sheetData></x:worksheet>";
        // The relationships namespace is bound to "rel" rather than "r". The sheet name "Б_x0031_"
        // is expected to read as "Б1", so names are unescaped too.
        const QByteArray book = QByteArray("<workbook xmlns=\"") + kMainNamespace +
                                "\" xmlns:rel=\"" + kRelationshipsNamespace +
                                "\"><sheets><sheet name=\"Б_x0031_\" rel:id=\"b\"/>"
                                "<sheet name=\"А\" rel:id=\"a\"/></sheets></workbook>";
        // Targets are resolved against the part that holds them. For example, "/book/main.xml" is
        // taken from the archive root, "../sheets/one.xml" from book/ gives sheets/one.xml, and
        // "./in%20space/two.xml" gives "book/in space/two.xml".
        const QList<std::pair<QString, QByteArray>> parts = {
            {QStringLiteral("_rels/.rels"),
             relationships({{"r", "officeDocument", "/book/main.xml"}})},
            {QStringLiteral("book/main.xml"), book},
            {QStringLiteral("book/_rels/main.xml.rels"),
             relationships({{"a", "worksheet", "../sheets/one.xml"},
                            {"b", "worksheet", "./in%20space/two.xml"},
                            {"s", "sharedStrings", "/text/strings.xml"}})},
            {QStringLiteral("sheets/one.xml"), sheetXml},
            {QStringLiteral("book/in space/two.xml"),
             worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
            {QStringLiteral("text/strings.xml"),
             sharedStrings("<si><t>ноль</t></si><si><t>один</t></si>")},
        };
        XlsxReader reader(zipBytes(scratch(), parts), QStringLiteral("moved.xlsx"));
        QCOMPARE(reader.sheetNames(), QStringList({u("Б1"), u("А")}));
        // The first listed sheet is "b", which is two.xml. Its A1 points to shared string 0,
        // "ноль". Sheet "А" is one.xml, where B2 points to string 1, "один".
        QCOMPARE(rowTexts(reader.readTable(0)), QStringList{u("1: ноль")});
        QCOMPARE(rowTexts(reader.readTable(u("А"))), QStringList{u("2: |один")});

        // Without the root's relationships the workbook is looked for where programs put it.
        QList<std::pair<QString, QByteArray>> plain =
            workbookParts({{"Лист1", worksheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")}});
        // With the root's relationships removed, only the path xl/workbook.xml can lead to the
        // workbook.
        plain.removeIf([](const auto& p) { return p.first == QLatin1String("_rels/.rels"); });
        XlsxReader fallback(zipBytes(scratch(), plain), QStringLiteral("plain.xlsx"));
        QCOMPARE(rowTexts(fallback.readTable()), QStringList{QStringLiteral("1: 7")});
    }

    // Rows come one by one; the handler can stop the reading, and a sheet can be read again.
    void rowsOneByOne()
    {
        QByteArray data;
        // Rows are 2, 4, …, 10, and each holds its own ordinal: row 2 holds 1, and row 10 holds 5.
        for (int r = 1; r <= 5; ++r)
            data += "<row r=\"" + QByteArray::number(r * 2) + "\"><c r=\"A" +
                    QByteArray::number(r * 2) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
        XlsxReader reader(handMade(data), QStringLiteral("rows.xlsx"));
        QList<int> seen;
        // The handler gets the row number and cells, and returns whether to go on. After row 2,
        // seen has 2 entries, so reading continues. After row 4 it has 4, so false stops the read
        // before row 6.
        reader.readRows(0, [&seen](int row, QStringList& cells) {
            seen << row << cells.value(0).toInt();
            return seen.size() < 4;
        });
        QCOMPARE(seen, QList<int>({2, 1, 4, 2}));
        // A later full read of the same reader still returns all five rows, so stopping early
        // leaves no state behind.
        QCOMPARE(reader.readTable().rowNumbers, std::vector<int>({2, 4, 6, 8, 10}));
    }

    // Files that are not workbooks, damaged ones, and ones beyond the reader's bounds: each gives
    // a message that names the file and says what is wrong.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sheet"); // the sheet read; empty: the first
        QTest::addColumn<qint64>("unpackedBytes");
        QTest::addColumn<qint64>("sheetCells");
        QTest::addColumn<QString>("fragment");
        const XlsxLimits defaults;
        const qint64 bytesBound = defaults.unpackedBytes;
        const qint64 cellsBound = defaults.sheetCells;
        // Zero for the limits means keep the default; only rows that test a bound pass a smaller
        // value.
        const auto row = [&](const char* name, const QByteArray& bytes, const QString& fragment,
                             const QString& sheet = QString(), qint64 unpacked = 0,
                             qint64 cells = 0) {
            QTest::newRow(name) << bytes << sheet << (unpacked > 0 ? unpacked : bytesBound)
                                << (cells > 0 ? cells : cellsBound) << fragment;
        };
        // A valid one-cell workbook, reused for the cut archive and for looking up a missing
        // sheet.
        const QByteArray good = handMade("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");

        row("text", "K_O_D,NUM_UR\r\n01,1\r\n", u("не книга в формате .xlsx: файл не архив zip"));
        row("empty file", QByteArray(), u("файл не архив zip"));
        row("older format",
            QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'),
            u("книга старого формата (.xls) или книга, защищенная паролем"));
        // Half the archive keeps the local entries but loses the central directory at the end, so
        // it is reported like a file that is not zip at all.
        row("cut archive", good.left(good.size() / 2), u("файл не архив zip"));
        row("archive without a workbook",
            zipBytes(scratch(), {{QStringLiteral("readme.txt"), "text"}}),
            u("не книга в формате .xlsx: в архиве нет части xl/workbook.xml"));
        row("another kind of document",
            zipBytes(scratch(), {{QStringLiteral("_rels/.rels"),
                                  relationships({{"rId1", "officeDocument", "word/document.xml"}})},
                                 {QStringLiteral("word/document.xml"),
                                  "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>"}}),
            u("не книга в формате .xlsx: часть word/document.xml — не описание книги"));
        row("sheet not in the workbook", good, u("в книге нет листа «Итоги»; ее листы: «Лист1»"),
            u("Итоги"));
        {
            QList<std::pair<QString, QByteArray>> parts = workbookParts({{"Коды", worksheet("")}});
            // Only the sheet part contains "sheet1" in its name. The workbook and its
            // relationships still point to it, so the sheet is listed but has no part.
            parts.removeIf([](const auto& p) { return p.first.contains(QLatin1String("sheet1")); });
            row("sheet part missing", zipBytes(scratch(), parts),
                u("книга повреждена: нет части листа «Коды» (xl/worksheets/sheet1.xml)"));
        }
        {
            QByteArray damaged = zipBytes(
                scratch(),
                workbookParts({{"Лист1", worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>"
                                                   "<t>MARKER</t></is></c></row>")}}),
                Packing::Store);
            // The archive is stored, so MARKER appears raw and its first byte can be changed
            // without touching any size. Only the CRC check can notice.
            damaged[damaged.indexOf("MARKER")] = 'N';
            row("checksum wrong", damaged,
                u("часть xl/worksheets/sheet1.xml повреждена: не сходится контрольная сумма"));
        }
        QByteArray big;
        // Four thousand rows make a sheet large enough that packed bytes 200 to 240 exist, and
        // larger than 65536 bytes when unpacked.
        for (int r = 1; r <= 4000; ++r)
            big += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                   "\"><v>" + QByteArray::number(r) + "</v></c></row>";
        const QByteArray bigBook = handMade(big);
        {
            // Packed data garbled in its middle: the inflater or the checksum finds it.
            QByteArray garbled = bigBook;
            const QByteArray name = "xl/worksheets/sheet1.xml";
            const qsizetype header = headerOf(garbled, name, false);
            QVERIFY(header >= 0);
            // Packed data starts after the 30-byte local header, the name, and the extra field.
            // The extra field's length is the little-endian 16-bit value at offsets 28 and 29.
            const qsizetype data = header + 30 + name.size() +
                                   static_cast<uchar>(garbled[header + 28]) +
                                   qsizetype{256} * static_cast<uchar>(garbled[header + 29]);
            // XOR with 0x5A changes each of the 40 bytes. The test expects only the generic
            // damaged-part text, since either the inflater or the CRC check may report it.
            for (qsizetype i = data + 200; i < data + 240; ++i)
                garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
            row("packed data garbled", garbled, u("часть xl/worksheets/sheet1.xml повреждена"));
        }
        // The unpacked bound is lowered to 65536 bytes, which this sheet's XML exceeds.
        row("entry beyond the bound", bigBook,
            u("книга в распакованном виде больше 65536 байт (часть xl/worksheets/sheet1.xml)"),
            QString(), 65536);
        {
            // The directory says the sheet is small: the bound stops it while it is inflated.
            QByteArray lying = bigBook;
            const QByteArray name = "xl/worksheets/sheet1.xml";
            const qsizetype local = headerOf(lying, name, false);
            const qsizetype central = headerOf(lying, name, true);
            QVERIFY(local >= 0 && central >= 0);
            // Offsets 22 and 24 hold the uncompressed size in the local and central headers.
            // Setting both to 1000 means the bound must be enforced on bytes actually inflated,
            // not on the declared size.
            putLe32(lying, local + 22, 1000);
            putLe32(lying, central + 24, 1000);
            row("entry lying about its size", lying,
                u("книга в распакованном виде больше 65536 байт (часть xl/worksheets/sheet1.xml)"),
                QString(), 65536);
        }
        // Row 1 is valid, so the error comes while row 3 is being read and names that cell.
        row("inline text over 1 MB",
            handMade("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"B3\" "
                     "t=\"inlineStr\"><is><t>" +
                     QByteArray(1100000, 'x') + "</t></is></c></row>"),
            u("лист «Лист1», строка 3, столбец B: текст ячейки длиннее 1 МБ"));
        // 600000 Cyrillic letters are 1200000 bytes in UTF-8. The row expects the error, so the
        // bound counts encoded bytes, not characters.
        row("Cyrillic text over 1 MB in UTF-8",
            handMade("<row r=\"7\"><c r=\"AC7\" t=\"str\"><v>" +
                     QString(600000, QChar(u'я')).toUtf8() + "</v></c></row>"),
            u("строка 7, столбец AC: текст ячейки длиннее 1 МБ"));
        // Each run holds 600000 bytes, under the bound; only the joined item is over. The error
        // names B2, the cell that uses the item, after A2's short string was read fine.
        row("shared string over 1 MB",
            handMade("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v>"
                     "</c></row>",
                     "<si><t>короткая</t></si><si><r><t>" + QByteArray(600000, 'y') +
                         "</t></r><r><t>" + QByteArray(600000, 'z') + "</t></r></si>"),
            u("строка 2, столбец B: текст ячейки длиннее 1 МБ"));
        row("unclosed element in a sheet", handMade("\n<row r=\"1\"><c r=\"A1\"><v>1</v>\n</row>"),
            u("ошибка XML в части xl/worksheets/sheet1.xml, строка 5: закрывающий тег не "
              "совпадает с открывающим"));
        {
            QList<std::pair<QString, QByteArray>> parts = workbookParts({{"Лист1", worksheet("")}});
            for (auto& [name, data] : parts) {
                if (name == QLatin1String("xl/workbook.xml"))
                    data.replace("</sheets>", "</sheet>");
            }
            row("workbook not well formed", zipBytes(scratch(), parts),
                u("ошибка XML в части xl/workbook.xml, строка 2:"));
        }
        {
            QList<std::pair<QString, QByteArray>> parts = workbookParts(
                {{"Лист1", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}});
            for (auto& [name, data] : parts) {
                if (name.contains(QLatin1String("sheet1")))
                    data.chop(30);
            }
            row("sheet cut short", zipBytes(scratch(), parts),
                u("ошибка XML в части xl/worksheets/sheet1.xml, строка 3: часть обрывается"));
        }
        {
            QList<std::pair<QString, QByteArray>> parts = workbookParts(
                {{"Лист1", "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">]>\n<worksheet>"
                           "<sheetData><row><c t=\"str\"><v>&a;&a;</v></c></row></sheetData>"
                           "</worksheet>"}});
            row("document type", zipBytes(scratch(), parts),
                u("строка 1: описание типа документа (DTD) не допускается"));
        }
        {
            // An external entity is never fetched: the document type that declares it is refused.
            const QString secret = writeFile(QStringLiteral("secret.txt"), "SECRET");
            QList<std::pair<QString, QByteArray>> parts = workbookParts(
                {{"Лист1", "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file://" +
                               QFile::encodeName(secret) +
                               "\">]>\n<worksheet><sheetData><row><c t=\"str\"><v>&x;</v></c>"
                               "</row></sheetData></worksheet>"}});
            row("external entity", zipBytes(scratch(), parts),
                u("строка 1: описание типа документа (DTD) не допускается"));
        }
        // XML has no predefined "nbsp" entity, and without a document type none can be declared.
        row("unknown entity",
            handMade("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a&nbsp;b</v></c></row>"),
            u("ошибка XML в части xl/worksheets/sheet1.xml, строка 3: ссылка на неизвестную "
              "сущность «&nbsp;»"));
        // With no declaration the part is taken as UTF-8, and these high bytes do not form valid
        // UTF-8 sequences.
        row("text not in UTF-8",
            handMade("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xCF\xF0\xEE</v></c></row>"),
            u("ошибка XML в части xl/worksheets/sheet1.xml: текст не в кодировке UTF-8"));
        row("unknown encoding",
            zipBytes(scratch(),
                     workbookParts({{"Лист1", "<?xml version=\"1.0\" encoding=\"x-unknown\"?>\n"
                                              "<worksheet><sheetData/></worksheet>"}})),
            u("ошибка XML в части xl/worksheets/sheet1.xml, строка 1: кодировка «x-unknown» не "
              "поддерживается"));
        // The shared strings have only index 0, so index 5 is out of range. The message names the
        // cell as row 4, column D.
        row("shared string that is not there",
            handMade("<row r=\"4\"><c r=\"D4\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"),
            u("строка 4, столбец D: ссылка на общую строку «5», которой в книге нет"));
        // No shared-strings part is added, so every shared index is missing; the message is the
        // same as for one out of range.
        row("shared strings missing",
            handMade("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
            u("строка 1, столбец A: ссылка на общую строку «0», которой в книге нет"));
        row("cell reference wrong", handMade("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"),
            u("неверная ссылка на ячейку «1A»"));
        // XFD is accepted (the wide rows below use it), and XFE is one column past it.
        row("column beyond the sheet", handMade("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
            u("неверная ссылка на ячейку «XFE1»"));
        // Row numbers start at 1. Row 0 is refused even though its cell reference is valid.
        row("row number wrong", handMade("<row r=\"0\"><c r=\"A1\"><v>1</v></c></row>"),
            u("неверный номер строки «0»"));
        QByteArray wide;
        // Ten rows with one cell each at column XFD. The expected error at row 4 fits a count that
        // grows by the cell's column position, 16384 per row: 49152 after row 3, 65536 after row
        // 4.
        for (int r = 1; r <= 10; ++r)
            wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
                    "\"><v>1</v></c></row>";
        // The cells bound is set to 10, and eleven shared strings exceed it. The same limit also
        // caps the number of shared strings.
        row("shared strings beyond the bound",
            handMade("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                     QByteArray("<si><t>a</t></si>").repeated(11)),
            u("в книге больше 10 общих строк (часть xl/sharedStrings.xml)"), QString(), 0, 10);
        row("cells beyond the bound", handMade(wide),
            u("лист «Лист1», строка 4, столбец XFD: на листе больше 50000 ячеек"), QString(), 0,
            50000);
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sheet);
        QFETCH(qint64, unpackedBytes);
        QFETCH(qint64, sheetCells);
        QFETCH(QString, fragment);
        // The name has Cyrillic letters and a space, checking that the message carries the path as
        // given.
        const QString file = writeFile(u("плохая книга.xlsx"), bytes);
        QVERIFY(!file.isEmpty());
        XlsxLimits limits;
        limits.unpackedBytes = unpackedBytes;
        limits.sheetCells = sheetCells;
        QString message;
        // Both the constructor and readTable may throw. If nothing throws, message stays empty and
        // the prefix check fails with an empty text.
        try {
            XlsxReader reader(file, limits);
            if (sheet.isEmpty())
                reader.readTable();
            else
                reader.readTable(sheet);
        } catch (const XlsxError& e) {
            message = e.message();
        }
        // Every message must begin with the full path and a colon; the fragment may appear
        // anywhere after it.
        QVERIFY2(message.startsWith(file + QStringLiteral(": ")), qPrintable(message));
        QVERIFY2(message.contains(fragment), qPrintable(message));
    }

    // Only regular files are opened: a FIFO is refused without waiting for a writer.
    void onlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("missing") << QStringLiteral("missing") << u("файл не найден");
        QTest::newRow("folder") << QStringLiteral("folder") << u("это папка, а не файл книги");
        QTest::newRow("fifo") << QStringLiteral("fifo") << u("не обычный файл");
        QTest::newRow("device") << QStringLiteral("device") << u("не обычный файл");
    }
    void onlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fragment);
        // "missing" creates nothing, so its path does not exist when the reader opens it.
        QString file = path(kind + QStringLiteral(".xlsx"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(file));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            file = QStringLiteral("/dev/null");
        QString message;
        try {
            // Only construction is tested, so each refusal must happen when the reader opens the
            // file.
            XlsxReader reader(file);
        } catch (const XlsxError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(file + QStringLiteral(": ")), qPrintable(message));
        QVERIFY2(message.contains(fragment), qPrintable(message));
    }

    // The real ОКПД, written as a workbook by the spreadsheet library, reads back as the CSV it
    // came from: every row and cell, the long texts with their line breaks included.
    void realClassifierRoundTrip()
    {
        const QString csv = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
        // The CSV comes from a shared data folder fixed at build time; without it the test is
        // skipped, not failed.
        if (!QFileInfo::exists(csv))
            QSKIP("no shared data");
        const admin::CsvTable table = admin::readCsvFile(csv);
        const QString file = path(QStringLiteral("okpd.xlsx"));
        {
            lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
            QVERIFY(book != nullptr);
            lxw_worksheet* sheet = workbook_add_worksheet(book, "ОКПД");
            const auto writeRow = [&](int r, const QStringList& cells) {
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    // Empty fields are not written, so the sheet has gaps. The reader must give
                    // gaps inside a row as empty strings.
                    if (!cells[c].isEmpty())
                        worksheet_write_string(sheet, static_cast<lxw_row_t>(r),
                                               static_cast<lxw_col_t>(c),
                                               cells[c].toUtf8().constData(), nullptr);
                }
            };
            // The header goes to row index 0, which is sheet row 1. Record i goes to row i + 2.
            writeRow(0, table.header);
            for (size_t i = 0; i < table.records.size(); ++i)
                writeRow(static_cast<int>(i) + 1, table.records[i]);
            QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        }
        XlsxReader reader(file);
        const XlsxTable read = reader.readTable(u("ОКПД"));
        QCOMPARE(read.rows.size(), table.records.size() + 1);
        // The header is compared without trimming, so it is expected to have no trailing empty
        // fields.
        QCOMPARE(read.rows[0], table.header);
        for (size_t i = 0; i < table.records.size(); ++i) {
            QStringList expected = table.records[i];
            // Trailing empty fields were never written, and the reader drops trailing empties, so
            // they are trimmed from the expected row too.
            while (!expected.isEmpty() && expected.last().isEmpty())
                expected.removeLast();
            QCOMPARE(read.rowNumbers[i + 1], static_cast<int>(i) + 2);
            QCOMPARE(read.rows[i + 1], expected);
        }
    }
};

// The test needs no GUI application object. The moc include is required because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
