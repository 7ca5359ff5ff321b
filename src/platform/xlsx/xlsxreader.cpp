#include "platform/xlsx/xlsxreader.h"

#include "platform/xlsx/xlsxerror.h"
#include "platform/xlsx/xmlscanner.h"
#include "platform/xlsx/ziparchive.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <optional>

namespace ravk
{

namespace
{

// The most rows and columns a sheet can have.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// The workbook part when the archive's relationships do not name it.
const QString& defaultWorkbookPart()
{
    static const QString part = QStringLiteral("xl/workbook.xml");
    return part;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Decodes the format's escapes "_xHHHH_" (the UTF-16 unit HHHH: control characters, and "_x005F_"
// for an underscore that would otherwise start an escape), left to right in one pass.
void decodeEscapes(QString& text)
{
    const QLatin1String start("_x");
    qsizetype i = text.indexOf(start);
    if (i < 0)
        return;
    QString out;
    qsizetype copied = 0;
    while (i >= 0) {
        int value = 0;
        bool escape = i + 7 <= text.size() && text[i + 6] == QLatin1Char('_');
        for (qsizetype k = i + 2; escape && k < i + 6; ++k) {
            const int digit = hexValue(text[k]);
            escape = digit >= 0;
            value = value * 16 + digit;
        }
        if (!escape) {
            i = text.indexOf(start, i + 1);
            continue;
        }
        if (out.isNull())
            out.reserve(text.size());
        out.append(QStringView(text).sliced(copied, i - copied));
        out.append(QChar(static_cast<char16_t>(value)));
        copied = i + 7;
        i = text.indexOf(start, copied);
    }
    if (out.isNull())
        return;
    out.append(QStringView(text).sliced(copied));
    text = std::move(out);
}

// The text of UTF-8 bytes of a cell or a shared string, escapes decoded.
QString cellTextOf(XmlScanner& xml, QByteArrayView utf8)
{
    QString text = xml.decode(utf8);
    if (utf8.contains('_'))
        decodeEscapes(text);
    return text;
}

// "A" for column 0, "AB" for column 27.
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// The column of a cell reference ("C5" -> 2); -1 when it is not a reference within the sheet.
int columnOf(QByteArrayView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 4; ++i) {
        const char c = reference[i];
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else
            break;
    }
    if (i == 0 || column > kMaxColumn)
        return -1;
    for (qsizetype k = i; k < reference.size(); ++k) {
        if (reference[k] < '0' || reference[k] > '9')
            return -1;
    }
    return column - 1;
}

// The start of a value for a message, whatever its bytes.
QString shown(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 40)));
}

// A number of decimal digits alone; -1 for anything else, or for one beyond `max`.
qint64 numberOf(QByteArrayView text, qint64 max)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n <= max ? n : -1;
}

// The folder of a part, with its closing slash ("xl/" for "xl/workbook.xml").
QString folderOf(const QString& part)
{
    return part.left(part.lastIndexOf(QLatin1Char('/')) + 1);
}

// The relationships part that belongs to `part`: "xl/_rels/workbook.xml.rels".
QString relationshipsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.sliced(slash + 1) +
           QStringLiteral(".rels");
}

// The part a relationship's target names: relative to the folder of its source part, or from the
// archive's root when it starts with "/"; percent escapes decoded, "." and ".." resolved.
QString resolveTarget(const QString& sourceFolder, const QString& target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QString path = decoded.startsWith(QLatin1Char('/')) ? decoded : sourceFolder + decoded;
    QStringList parts;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << piece;
    }
    return parts.join(QLatin1Char('/'));
}

// The UTF-8 text of an element gathered from its pieces, within a bound on its size: over the
// bound it keeps nothing more and says so. Short texts, the most of a sheet, stay in a buffer of
// its own.
class TextCollector
{
  public:
    explicit TextCollector(qint64 limit) : m_limit(limit) {}

    void clear()
    {
        m_size = 0;
        m_long.truncate(0); // the room stays for the next long text
        m_over = false;
    }
    void add(QByteArrayView piece)
    {
        if (m_over)
            return;
        if (m_size + piece.size() > m_limit) {
            m_over = true;
            m_size = 0;
            m_long.clear();
            return;
        }
        if (m_size + piece.size() <= kShort) {
            std::memcpy(m_short + m_size, piece.data(), static_cast<size_t>(piece.size()));
        } else {
            if (m_size <= kShort)
                m_long = QByteArray(m_short, m_size);
            m_long.append(piece);
        }
        m_size += piece.size();
    }
    bool over() const { return m_over; }
    QByteArrayView bytes() const
    {
        return m_size <= kShort ? QByteArrayView(m_short, m_size) : QByteArrayView(m_long);
    }

  private:
    static constexpr qsizetype kShort = 64;
    qint64 m_limit;
    char m_short[kShort] = {};
    QByteArray m_long;
    qsizetype m_size = 0;
    bool m_over = false;
};

// Reads up to the root element's start; false when its name is not `root`.
bool openRoot(XmlScanner& xml, QByteArrayView root)
{
    for (;;) {
        if (xml.next() == XmlScanner::Token::StartElement)
            return xml.name() == root;
    }
}

struct Relationship {
    QString type;
    QString target; // the part, resolved
};

// The relationships of `part` by their ids; none when it has no relationships part.
QHash<QString, Relationship> readRelationships(ZipArchive& zip, const QString& part)
{
    QHash<QString, Relationship> out;
    const QString rels = relationshipsOf(part);
    if (!zip.contains(rels))
        return out;
    XmlScanner xml(zip, rels);
    if (!openRoot(xml, "Relationships"))
        xml.fail(QStringLiteral("это не список связей частей"));
    const QString folder = folderOf(part);
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::Token::StartElement:
            ++depth;
            if (depth == 2 && xmlNameIs(xml.name(), "Relationship") &&
                !xmlNameIs(xml.attribute("TargetMode"), "External"))
                out.insert(xml.attributeText("Id"),
                           {xml.attributeText("Type"),
                            resolveTarget(folder, xml.attributeText("Target"))});
            break;
        case XmlScanner::Token::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    xml.finish();
    return out;
}

// The target of the first relationship whose type ends in `/kind` (the transitional and the
// strict form of the format differ in what comes before).
std::optional<QString> targetOfKind(const QHash<QString, Relationship>& relationships,
                                    QStringView kind)
{
    for (const Relationship& r : relationships) {
        if (r.type.endsWith(kind) && r.type.size() > kind.size() &&
            r.type[r.type.size() - kind.size() - 1] == QLatin1Char('/'))
            return r.target;
    }
    return std::nullopt;
}

} // namespace

struct XlsxReader::SharedStrings {
    QStringList texts;
    std::vector<bool> oversized; // by index: the text was over the bound and is not kept
};

XlsxReader::XlsxReader(const QString& path, const XlsxLimits& limits)
    : m_zip(std::make_unique<ZipArchive>(path, limits.unpackedBytes)), m_limits(limits)
{
    readWorkbook();
}

XlsxReader::XlsxReader(const QByteArray& bytes, const QString& name, const XlsxLimits& limits)
    : m_zip(std::make_unique<ZipArchive>(bytes, name, limits.unpackedBytes)), m_limits(limits)
{
    readWorkbook();
}

XlsxReader::~XlsxReader() = default;

const QString& XlsxReader::fileName() const
{
    return m_zip->name();
}

void XlsxReader::readWorkbook()
{
    const QHash<QString, Relationship> root = readRelationships(*m_zip, QString());
    const QString workbook = targetOfKind(root, u"officeDocument").value_or(defaultWorkbookPart());
    if (!m_zip->contains(workbook))
        throw XlsxError(QStringLiteral("%1: не книга в формате .xlsx: в архиве нет части %2")
                            .arg(m_zip->name(), workbook));
    XmlScanner xml(*m_zip, workbook);
    if (!openRoot(xml, "workbook"))
        throw XlsxError(QStringLiteral("%1: не книга в формате .xlsx: часть %2 — не описание книги")
                            .arg(m_zip->name(), workbook));
    QStringList ids;
    for (int depth = 1, sheetsDepth = -1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::Token::StartElement:
            ++depth;
            if (depth == 2 && xmlNameIs(xml.name(), "sheets")) {
                sheetsDepth = depth;
            } else if (sheetsDepth > 0 && depth == sheetsDepth + 1 &&
                       xmlNameIs(xml.name(), "sheet")) {
                QString sheetName = xml.attributeText("name");
                decodeEscapes(sheetName);
                m_names << sheetName;
                // The relationship's id, "r:id": the sheet has no other attribute of that name.
                ids << xml.attributeText("id");
            }
            break;
        case XmlScanner::Token::EndElement:
            if (depth == sheetsDepth)
                sheetsDepth = -1;
            --depth;
            break;
        default:
            break;
        }
    }
    xml.finish();
    const QHash<QString, Relationship> relationships = readRelationships(*m_zip, workbook);
    for (const QString& id : ids) {
        const auto found = relationships.constFind(id);
        m_parts << (found == relationships.cend() ? QString() : found->target);
    }
    m_sharedStringsPart = targetOfKind(relationships, u"sharedStrings").value_or(QString());
}

int XlsxReader::sheetIndex(const QString& name) const
{
    const qsizetype exact = m_names.indexOf(name);
    if (exact >= 0)
        return static_cast<int>(exact);
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    QStringList quoted;
    for (const QString& n : m_names)
        quoted << QStringLiteral("«%1»").arg(n);
    throw XlsxError(m_names.isEmpty()
                        ? QStringLiteral("%1: в книге нет листа «%2»: в ней нет ни одного листа")
                              .arg(m_zip->name(), name)
                        : QStringLiteral("%1: в книге нет листа «%2»; ее листы: %3")
                              .arg(m_zip->name(), name, quoted.join(QStringLiteral(", "))));
}

void XlsxReader::checkIndex(int index) const
{
    if (index < 0 || index >= m_names.size())
        throw XlsxError(m_names.isEmpty()
                            ? QStringLiteral("%1: в книге нет ни одного листа").arg(m_zip->name())
                            : QStringLiteral("%1: в книге нет листа %2: листов в ней %3")
                                  .arg(m_zip->name())
                                  .arg(index + 1)
                                  .arg(m_names.size()));
    if (m_parts[index].isEmpty() || !m_zip->contains(m_parts[index]))
        throw XlsxError(QStringLiteral("%1: книга повреждена: нет части листа «%2»%3")
                            .arg(m_zip->name(), m_names[index],
                                 m_parts[index].isEmpty()
                                     ? QString()
                                     : QStringLiteral(" (%1)").arg(m_parts[index])));
}

void XlsxReader::loadSharedStrings()
{
    if (m_shared)
        return;
    auto shared = std::make_unique<SharedStrings>();
    if (!m_sharedStringsPart.isEmpty() && m_zip->contains(m_sharedStringsPart)) {
        XmlScanner xml(*m_zip, m_sharedStringsPart);
        if (!openRoot(xml, "sst"))
            xml.fail(QStringLiteral("это не таблица общих строк"));
        // The count the part declares, within reason: a false one only costs a reallocation.
        const qint64 declared = numberOf(xml.attribute("uniqueCount"), 1 << 20);
        shared->texts.reserve(static_cast<qsizetype>(std::max<qint64>(declared, 0)));
        TextCollector text(m_limits.cellBytes);
        int itemDepth = -1;     // inside <si>
        int textDepth = -1;     // inside a <t> that counts
        int phoneticDepth = -1; // inside <rPh>, the phonetic guide, whose text is left out
        for (int depth = 1; depth > 0;) {
            switch (xml.next()) {
            case XmlScanner::Token::StartElement: {
                ++depth;
                const QByteArrayView name = xml.name();
                if (depth == 2) {
                    if (xmlNameIs(name, "si")) {
                        itemDepth = depth;
                        text.clear();
                    }
                } else if (itemDepth > 0) {
                    if (xmlNameIs(name, "rPh") && phoneticDepth < 0)
                        phoneticDepth = depth;
                    else if (xmlNameIs(name, "t") && phoneticDepth < 0 && textDepth < 0)
                        textDepth = depth;
                }
                break;
            }
            case XmlScanner::Token::EndElement:
                if (depth == textDepth) {
                    textDepth = -1;
                } else if (depth == phoneticDepth) {
                    phoneticDepth = -1;
                } else if (depth == itemDepth) {
                    itemDepth = -1;
                    if (shared->texts.size() >= m_limits.sheetCells)
                        throw XlsxError(
                            QStringLiteral("%1: в книге больше %2 общих строк (часть %3)")
                                .arg(m_zip->name())
                                .arg(m_limits.sheetCells)
                                .arg(m_sharedStringsPart));
                    shared->texts << cellTextOf(xml, text.bytes());
                    shared->oversized.push_back(text.over());
                }
                --depth;
                break;
            case XmlScanner::Token::Text:
                if (textDepth > 0)
                    text.add(xml.text());
                break;
            case XmlScanner::Token::EndDocument:
                break;
            }
        }
        xml.finish();
    }
    m_shared = std::move(shared);
}

void XlsxReader::readRows(int index, const RowHandler& handler)
{
    checkIndex(index);
    loadSharedStrings();
    const QString& sheetName = m_names[index];
    XmlScanner xml(*m_zip, m_parts[index]);
    openRoot(xml, "worksheet"); // a chart sheet or another kind has no cells: no rows

    int rowNumber = 0;
    int column = -1;
    enum class Kind { Other, Shared, Inline };
    Kind kind = Kind::Other;
    QStringList cells;
    qsizetype lastRowSize = 1;
    qint64 cellsGiven = 0;
    TextCollector text(m_limits.cellBytes);
    TextCollector inlineText(m_limits.cellBytes);
    bool inlineSeen = false;
    int dataDepth = -1;     // inside <sheetData>
    int rowDepth = -1;      // inside <row>
    int cellDepth = -1;     // inside <c>
    int valueDepth = -1;    // inside the cell's <v>
    int inlineDepth = -1;   // inside the cell's <is>
    int phoneticDepth = -1; // inside <rPh> of an inline string
    int textDepth = -1;     // inside a <t> of an inline string that counts

    const auto failCell = [&](const QString& reason) {
        throw XlsxError(QStringLiteral("%1: лист «%2», строка %3, столбец %4: %5")
                            .arg(m_zip->name(), sheetName)
                            .arg(rowNumber)
                            .arg(columnName(column), reason));
    };
    const auto tooLong = [&] {
        failCell(QStringLiteral("текст ячейки длиннее %1").arg(byteAmountText(m_limits.cellBytes)));
    };
    // The cell's text by its type, once the cell has ended.
    const auto cellText = [&]() -> QString {
        if (kind == Kind::Shared) {
            const QByteArrayView v = text.bytes().trimmed();
            if (v.isEmpty())
                return {};
            const qint64 i = numberOf(v, m_shared->texts.size() - 1);
            if (i < 0)
                failCell(QStringLiteral("ссылка на общую строку «%1», которой в книге нет")
                             .arg(shown(v)));
            if (m_shared->oversized[static_cast<size_t>(i)])
                tooLong();
            return m_shared->texts[i];
        }
        const QByteArrayView bytes =
            kind == Kind::Inline && inlineSeen ? inlineText.bytes() : text.bytes();
        if (bytes.isEmpty())
            return {};
        return cellTextOf(xml, bytes);
    };

    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::Token::StartElement: {
            ++depth;
            const QByteArrayView name = xml.name();
            if (cellDepth > 0) {
                if (depth == cellDepth + 1) {
                    if (xmlNameIs(name, "v")) {
                        valueDepth = depth;
                    } else if (xmlNameIs(name, "is")) {
                        inlineDepth = depth;
                        inlineSeen = true;
                    }
                } else if (inlineDepth > 0) {
                    if (xmlNameIs(name, "rPh") && phoneticDepth < 0)
                        phoneticDepth = depth;
                    else if (xmlNameIs(name, "t") && phoneticDepth < 0 && textDepth < 0)
                        textDepth = depth;
                }
            } else if (rowDepth > 0) {
                if (depth == rowDepth + 1 && xmlNameIs(name, "c")) {
                    cellDepth = depth;
                    bool hasReference = false;
                    const QByteArrayView reference = xml.attribute("r", &hasReference);
                    if (!hasReference) {
                        ++column;
                    } else {
                        column = columnOf(reference);
                        if (column < 0)
                            xml.fail(QStringLiteral("неверная ссылка на ячейку «%1»")
                                         .arg(shown(reference)));
                    }
                    if (column >= kMaxColumn)
                        xml.fail(QStringLiteral("в строке больше %1 ячеек").arg(kMaxColumn));
                    const QByteArrayView type = xml.attribute("t");
                    kind = xmlNameIs(type, "s")           ? Kind::Shared
                           : xmlNameIs(type, "inlineStr") ? Kind::Inline
                                                          : Kind::Other;
                    text.clear();
                    inlineText.clear();
                    inlineSeen = false;
                }
            } else if (dataDepth > 0) {
                if (depth == dataDepth + 1 && xmlNameIs(name, "row")) {
                    rowDepth = depth;
                    bool hasNumber = false;
                    const QByteArrayView r = xml.attribute("r", &hasNumber);
                    rowNumber = hasNumber ? static_cast<int>(numberOf(r, kMaxRow)) : rowNumber + 1;
                    if (rowNumber < 1 || rowNumber > kMaxRow)
                        xml.fail(QStringLiteral("неверный номер строки «%1»").arg(shown(r)));
                    column = -1;
                    // Rows of a table are mostly as long as the one before.
                    cells.reserve(lastRowSize);
                }
            } else if (depth == 2 && xmlNameIs(name, "sheetData")) {
                dataDepth = depth;
            }
            break;
        }
        case XmlScanner::Token::EndElement:
            if (depth == valueDepth) {
                valueDepth = -1;
            } else if (depth == textDepth) {
                textDepth = -1;
            } else if (depth == phoneticDepth) {
                phoneticDepth = -1;
            } else if (depth == inlineDepth) {
                inlineDepth = -1;
            } else if (depth == cellDepth) {
                cellDepth = -1;
                QString value = cellText();
                if (!value.isEmpty()) {
                    if (column >= cells.size()) {
                        cellsGiven += column + 1 - cells.size();
                        if (cellsGiven > m_limits.sheetCells)
                            failCell(QStringLiteral("на листе больше %1 ячеек (пустые между "
                                                    "ячейками с текстом тоже считаются)")
                                         .arg(m_limits.sheetCells));
                        cells.resize(column); // the gap before the cell
                        cells.append(std::move(value));
                    } else {
                        cells[column] = std::move(value);
                    }
                }
            } else if (depth == rowDepth) {
                rowDepth = -1;
                lastRowSize = std::max<qsizetype>(cells.size(), 1);
                if (!cells.isEmpty() && !handler(rowNumber, cells))
                    return;
                cells = QStringList();
            } else if (depth == dataDepth) {
                dataDepth = -1;
            }
            --depth;
            break;
        case XmlScanner::Token::Text:
            if (valueDepth > 0) {
                text.add(xml.text());
                if (text.over())
                    tooLong();
            } else if (textDepth > 0) {
                inlineText.add(xml.text());
                if (inlineText.over())
                    tooLong();
            }
            break;
        case XmlScanner::Token::EndDocument:
            break;
        }
    }
    xml.finish();
}

XlsxTable XlsxReader::readTable(int index)
{
    XlsxTable table;
    checkIndex(index);
    table.sheet = m_names[index];
    readRows(index, [&table](int rowNumber, QStringList& cells) {
        table.rows.push_back(std::move(cells));
        table.rowNumbers.push_back(rowNumber);
        return true;
    });
    return table;
}

XlsxTable XlsxReader::readTable(const QString& sheetName)
{
    return readTable(sheetIndex(sheetName));
}

} // namespace ravk
