/*
 * Reads back a report workbook for tests. readZip unpacks every archive entry through ZipArchive,
 * and readXlsx then streams four parts with QXmlStreamReader in a fixed order: shared strings
 * first, because the sheet's "s" cells hold indexes into them, then the first worksheet, the
 * workbook and the styles. The sheet pass places cells by their references and collects column
 * widths, page setup and the footer. The styles pass fills the per-style lists that numberFormatOf
 * and thinBorderOf look up. A part that is absent reads as empty data and leaves its fields empty.
 */
#include "xlsxfile.h"

#include "platform/xlsx/xlsxerror.h"
#include "platform/xlsx/ziparchive.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace ravk::test
{

namespace
{

QString decodeEscapes(const QString& text)
{
    // Matches the "_xHHHH_" form; four hex digits make one UTF-16 unit, e.g. "_x000D_" becomes a
    // carriage return.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between the previous match and this one is copied unchanged.
        out += QStringView(text).sliced(from, m.capturedStart() - from);
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    // Whatever follows the last escape, or the whole text when there is none.
    out += QStringView(text).sliced(from);
    return out;
}

// The text of an <is> or <si> element: its <t> parts, in order.
QString readStringItem(QXmlStreamReader& xml)
{
    // The element's own name, so the loop stops at its matching end tag; nested elements with
    // other names are walked through, and only their <t> texts are kept.
    const QString endName = xml.name().toString();
    QString text;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == endName)
            break;
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
    }
    // Escapes are decoded once, over the joined text.
    return decodeEscapes(text);
}

// "B12" -> column 1 (from 0).
int columnOf(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        // Letters are read as base 26 with A = 1: "B12" gives 2 and "AA1" gives 27, and the final
        // -1 makes them 1 and 26; the first digit ends the loop.
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    // A reference with no leading letter gives -1, which readXlsx reports as a bad cell reference.
    return col - 1;
}

} // namespace

QMap<QString, QByteArray> readZip(const QString& path, QString* error)
{
    // Reports are far smaller than this; the bound only keeps a broken file from filling memory.
    constexpr qint64 kUnpackedBound = qint64{1} << 30;
    QMap<QString, QByteArray> entries;
    try {
        // Any XlsxError discards every entry read so far, so a caller gets either the whole
        // archive or nothing.
        ZipArchive zip(path, kUnpackedBound);
        for (const QString& name : zip.entryNames())
            entries.insert(name, zip.read(name));
    } catch (const XlsxError& e) {
        if (error)
            *error = e.message();
        return {};
    }
    return entries;
}

QString XlsxSheet::text() const
{
    QString out;
    for (const auto& row : rows) {
        QStringList cells;
        for (const XlsxCell& c : row)
            cells << c.text;
        // Every row, gap rows included, gives one line; a gap row gives just CR LF.
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

int XlsxSheet::numberFormatOf(const XlsxCell& cell) const
{
    // An absent style (-1) or an index past the list gives number format 0.
    return cell.style >= 0 && cell.style < static_cast<int>(numberFormats.size())
               ? numberFormats[static_cast<size_t>(cell.style)]
               : 0;
}

bool XlsxSheet::thinBorderOf(const XlsxCell& cell) const
{
    // Two lookups: the style index gives a border id, and the border id gives the all-sides-thin
    // flag; an out-of-range value at either step gives false.
    if (cell.style < 0 || cell.style >= static_cast<int>(borderIds.size()))
        return false;
    const int border = borderIds[static_cast<size_t>(cell.style)];
    return border >= 0 && border < static_cast<int>(thinBorders.size()) &&
           thinBorders[static_cast<size_t>(border)];
}

XlsxSheet readXlsx(const QString& path)
{
    XlsxSheet s;
    const QMap<QString, QByteArray> zip = readZip(path, &s.error);
    // readZip failed: the sheet is returned with only the error set.
    if (!s.error.isEmpty())
        return s;
    s.entries = zip.keys();
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.contains(sheetPart)) {
        s.error = QStringLiteral("no first sheet");
        return s;
    }

    QStringList shared;
    {
        // Read before the sheet because cells of type "s" hold an index into this list.
        QXmlStreamReader xml(zip.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                shared << readStringItem(xml);
        }
    }
    {
        QXmlStreamReader xml(zip.value(sheetPart));
        std::vector<XlsxCell>* row = nullptr;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"row") {
                // The file's r is 1-based and is stored 0-based; 1048575 is the last 0-based row
                // of a sheet with 1,048,576 rows.
                const int r = a.value(QLatin1String("r")).toInt() - 1;
                if (r < 0 || r > 1048575) {
                    s.error = QStringLiteral("bad row number");
                    return s;
                }
                // Rows the file skips become empty gap rows: r="3" right after r="1" leaves index
                // 1 as an empty vector.
                s.rows.resize(static_cast<size_t>(r) + 1);
                row = &s.rows[static_cast<size_t>(r)];
            } else if (xml.name() == u"c" && row) {
                const int col = columnOf(a.value(QLatin1String("r")));
                if (col < 0) {
                    s.error = QStringLiteral("bad cell reference");
                    return s;
                }
                if (row->size() <= static_cast<size_t>(col))
                    row->resize(static_cast<size_t>(col) + 1);
                XlsxCell& cell = (*row)[static_cast<size_t>(col)];
                cell.type = a.value(QLatin1String("t")).toString();
                cell.style =
                    a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;
                // Reads the cell's children up to its own end tag, so its <v> and <is> are handled
                // here and never reach the outer loop.
                while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"c") &&
                       !xml.atEnd()) {
                    if (!xml.isStartElement())
                        continue;
                    if (xml.name() == u"is") {
                        cell.text = readStringItem(xml);
                    } else if (xml.name() == u"v") {
                        const QString v = xml.readElementText();
                        // A shared-string cell looks up its index; an index outside the list gives
                        // an empty text through QStringList::value.
                        cell.text = cell.type == u"s" ? shared.value(v.toInt()) : v;
                    }
                }
            } else if (xml.name() == u"col") {
                // min and max are 1-based and inclusive: min=2, max=3, width=10 sets columns 1 and
                // 2 to 10.
                for (int c = a.value(QLatin1String("min")).toInt();
                     c <= a.value(QLatin1String("max")).toInt(); ++c)
                    s.widths.insert(c - 1, a.value(QLatin1String("width")).toDouble());
            } else if (xml.name() == u"pageMargins") {
                // Every attribute is kept under its own name, so the keys are whatever the file
                // writes.
                for (const QXmlStreamAttribute& m : a)
                    s.margins.insert(m.name().toString(), m.value().toDouble());
            } else if (xml.name() == u"pageSetup") {
                s.paperSize = a.value(QLatin1String("paperSize")).toString();
                s.orientation = a.value(QLatin1String("orientation")).toString();
            } else if (xml.name() == u"oddFooter") {
                s.oddFooter = xml.readElementText();
            }
        }
        // A malformed sheet part ends the read with the reader's message.
        if (xml.hasError()) {
            s.error = xml.errorString();
            return s;
        }
    }
    {
        QXmlStreamReader xml(zip.value(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Only the first <sheet> sets the name.
            if (xml.name() == u"sheet" && s.sheetName.isEmpty())
                s.sheetName = xml.attributes().value(QLatin1String("name")).toString();
            else if (xml.name() == u"definedName" &&
                     xml.attributes().value(QLatin1String("name")) == u"_xlnm.Print_Titles")
                s.printTitles = xml.readElementText();
        }
    }
    {
        QXmlStreamReader xml(zip.value(QStringLiteral("xl/styles.xml")));
        bool inCellXfs = false;
        bool inBorder = false;
        int thinSides = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            // End tags are handled before the start-element filter below, which skips everything
            // that is not a start tag.
            if (xml.isEndElement() && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (xml.isEndElement() && xml.name() == u"border") {
                // Pushed in file order, so the index equals a border id; true only with all four
                // sides thin, so three thin sides and one medium give false.
                s.thinBorders.push_back(thinSides == 4);
                inBorder = false;
            }
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (xml.name() == u"xf" && inCellXfs) {
                s.numberFormats.push_back(a.value(QLatin1String("numFmtId")).toInt());
                s.borderIds.push_back(a.value(QLatin1String("borderId")).toInt());
            } else if (xml.name() == u"border") {
                inBorder = true;
                thinSides = 0;
            } else if (inBorder && (xml.name() == u"left" || xml.name() == u"right" ||
                                    xml.name() == u"top" || xml.name() == u"bottom")) {
                if (a.value(QLatin1String("style")) == u"thin")
                    ++thinSides;
            }
        }
    }
    return s;
}

} // namespace ravk::test
