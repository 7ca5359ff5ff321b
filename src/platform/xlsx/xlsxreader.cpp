#include "platform/xlsx/xlsxreader.h"

#include "platform/xlsx/xlsxerror.h"
#include "platform/xlsx/ziparchive.h"

#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <exception>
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

// The bytes `text` takes in UTF-8 (a lone surrogate counts as three, as its replacement would).
qint64 utf8Size(QStringView text)
{
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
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

// "A" for column 0, "AB" for column 27.
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// The column of a cell reference ("C5" -> 2); -1 when it is not a reference within the sheet.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 4; ++i) {
        const char16_t c = reference[i].unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else
            break;
    }
    if (i == 0 || column > kMaxColumn)
        return -1;
    for (qsizetype k = i; k < reference.size(); ++k) {
        if (reference[k] < u'0' || reference[k] > u'9')
            return -1;
    }
    return column - 1;
}

// The start of a value for a message.
QString shown(QStringView text)
{
    return text.first(std::min<qsizetype>(text.size(), 40)).toString();
}

// A number of decimal digits alone; -1 for anything else, or for one beyond `max`.
qint64 numberOf(QStringView text, qint64 max)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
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

// What the XML reader's message `said` has in place of %1 when it is the message whose source
// text is `source` (compared as the reader gives it: translated when a translation of Qt's texts
// is loaded); empty for a message without an argument, none for another message.
std::optional<QString> argumentOf(const QString& said, const char* source)
{
    const QString pattern = QCoreApplication::translate("QXmlStream", source);
    const qsizetype at = pattern.indexOf(QLatin1String("%1"));
    if (at < 0)
        return said == pattern ? std::optional<QString>(QString()) : std::nullopt;
    const QStringView before = QStringView(pattern).first(at);
    const QStringView after = QStringView(pattern).sliced(at + 2);
    if (said.size() < before.size() + after.size() || !said.startsWith(before) ||
        !said.endsWith(after))
        return std::nullopt;
    return said.sliced(before.size(), said.size() - before.size() - after.size());
}

// Text gathered from one or more pieces of character data into a buffer kept from one element to
// the next, within a bound on its UTF-8 size that is checked as it grows. The size is counted only
// once the text may be near the bound, and each character once; over the bound nothing more is
// kept.
class TextCollector
{
  public:
    explicit TextCollector(qint64 limit) : m_limit(limit) {}

    void clear()
    {
        m_text.truncate(0); // the room stays for the next text
        m_counted = 0;
        m_bytes = 0;
        m_over = false;
    }
    void add(QStringView piece)
    {
        if (m_over)
            return;
        m_text.append(piece);
        if (m_text.size() * 3 <= m_limit)
            return;
        m_bytes += utf8Size(QStringView(m_text).sliced(m_counted));
        m_counted = m_text.size();
        if (m_bytes > m_limit) {
            m_over = true;
            m_text = QString();
        }
    }
    bool over() const { return m_over; }
    QStringView view() const { return m_text; }
    // The text as a string of its own, the format's escapes decoded.
    QString text() const
    {
        QString out(m_text.constData(), m_text.size());
        decodeEscapes(out);
        return out;
    }

  private:
    qint64 m_limit;
    QString m_text;
    qsizetype m_counted = 0;
    qint64 m_bytes = 0;
    bool m_over = false;
};

// One entry of the archive as a device the XML reader pulls its input from, unpacked as the
// reader asks for more. A failure of the archive (a wrong checksum, the bound on unpacked bytes)
// is not thrown through the XML reader: it is kept, the reader sees the input end, and the part
// throws it again.
class EntryDevice : public QIODevice
{
  public:
    EntryDevice(ZipArchive& zip, const QString& entry) : m_entry(zip, entry)
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

    // Throws what the archive failed with, if it did.
    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
    // Unpacks what the XML reader left of the entry, so that its checksum is checked.
    void drain()
    {
        rethrow();
        char rest[4096];
        while (m_entry.read(rest, sizeof rest) > 0) {
        }
    }

  protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_failure)
            return -1;
        try {
            return m_entry.read(data, static_cast<qsizetype>(maxSize));
        } catch (...) {
            m_failure = std::current_exception();
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    ZipArchive::EntryReader m_entry;
    std::exception_ptr m_failure;
};

// One XML part of the workbook read token by token as it is unpacked. Workbook parts never
// declare a document type: one is refused, and with it any entity beyond the predefined ones;
// external entities are never resolved (the reader is given no resolver). The reader gives a text
// only once it has it whole, so that one text can hold up to the part's unpacked size in memory
// before the bound on a cell's text stops it: the bound on unpacked bytes keeps that in check.
class XmlPart
{
  public:
    XmlPart(ZipArchive& zip, const QString& part) : m_zip(zip), m_device(zip, part), m_part(part)
    {
        m_xml.setDevice(&m_device);
    }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    QXmlStreamReader& xml() { return m_xml; }

    // The next token; XML that is not well formed, the part's end before its root element
    // closed, and a failure of the archive throw.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::Invalid:
            m_device.rethrow();
            failOnError();
        case QXmlStreamReader::EndDocument:
            m_device.rethrow();
            break;
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("описание типа документа (DTD) не допускается"));
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("ссылка на неизвестную сущность «&%1;»")
                     .arg(m_xml.name().toString()));
        default:
            break;
        }
        return token;
    }

    // Reads up to the start of the root element; false when its name is not `root`.
    bool openRoot(QStringView root)
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                return m_xml.name() == root;
            if (token == QXmlStreamReader::EndDocument)
                fail(QStringLiteral("в части нет корневого элемента"));
        }
    }

    // Reads what is left of the part after its root element, so that it is all checked: well
    // formed to its end, and unpacked against its checksum.
    void finish()
    {
        while (next() != QXmlStreamReader::EndDocument) {
        }
        m_device.drain();
    }

    [[noreturn]] void fail(const QString& reason) const
    {
        throw XlsxError(QStringLiteral("%1: ошибка XML в части %2, строка %3: %4")
                            .arg(m_zip.name(), m_part)
                            .arg(m_xml.lineNumber())
                            .arg(reason),
                        reason);
    }

  private:
    // The XML reader's error, in the program's words where it is one a damaged workbook is likely
    // to show; the reader's own text otherwise.
    [[noreturn]] void failOnError() const
    {
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("часть обрывается"));
        const QString said = m_xml.errorString();
        if (argumentOf(said, "Opening and ending tag mismatch."))
            fail(QStringLiteral("закрывающий тег не совпадает с открывающим"));
        if (const auto entity = argumentOf(said, "Entity '%1' not declared."))
            fail(QStringLiteral("ссылка на неизвестную сущность «&%1;»").arg(*entity));
        if (argumentOf(said, "Invalid character reference."))
            fail(QStringLiteral("неверная ссылка на символ"));
        if (argumentOf(said, "Encountered incorrectly encoded content.")) {
            // The reader converts the part ahead of where it reads: it knows no line for this.
            const QStringView encoding = m_xml.documentEncoding();
            const QString reason =
                QStringLiteral("текст не в кодировке %1")
                    .arg(encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding.toString());
            throw XlsxError(
                QStringLiteral("%1: ошибка XML в части %2: %3").arg(m_zip.name(), m_part, reason),
                reason);
        }
        if (const auto encoding = argumentOf(said, "Encoding %1 is unsupported"))
            fail(QStringLiteral("кодировка «%1» не поддерживается").arg(*encoding));
        fail(said);
    }

    ZipArchive& m_zip;
    EntryDevice m_device;
    QString m_part;
    QXmlStreamReader m_xml;
};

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
    XmlPart xml(zip, rels);
    if (!xml.openRoot(u"Relationships"))
        xml.fail(QStringLiteral("это не список связей частей"));
    const QString folder = folderOf(part);
    for (int depth = 1; depth > 0;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth != 2 || xml.xml().name() != u"Relationship")
                continue;
            const QXmlStreamAttributes attributes = xml.xml().attributes();
            if (attributes.value(QLatin1String("TargetMode")) == u"External")
                continue;
            out.insert(
                attributes.value(QLatin1String("Id")).toString(),
                {attributes.value(QLatin1String("Type")).toString(),
                 resolveTarget(folder, attributes.value(QLatin1String("Target")).toString())});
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
    XmlPart xml(*m_zip, workbook);
    if (!xml.openRoot(u"workbook"))
        throw XlsxError(QStringLiteral("%1: не книга в формате .xlsx: часть %2 — не описание книги")
                            .arg(m_zip->name(), workbook));
    QStringList ids;
    for (int depth = 1, sheetsDepth = -1; depth > 0;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == sheetsDepth)
                sheetsDepth = -1;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = xml.xml().name();
            if (depth == 2 && name == u"sheets") {
                sheetsDepth = depth;
            } else if (sheetsDepth > 0 && depth == sheetsDepth + 1 && name == u"sheet") {
                // The id is the one attribute of that name in the relationships' namespace.
                QString id;
                const QXmlStreamAttributes attributes = xml.xml().attributes();
                for (const QXmlStreamAttribute& a : attributes) {
                    if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
                        id = a.value().toString();
                }
                QString sheetName = attributes.value(QLatin1String("name")).toString();
                decodeEscapes(sheetName);
                m_names << sheetName;
                ids << id;
            }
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
        XmlPart xml(*m_zip, m_sharedStringsPart);
        if (!xml.openRoot(u"sst"))
            xml.fail(QStringLiteral("это не таблица общих строк"));
        // The count the part declares, within reason: a false one only costs a reallocation.
        const qint64 declared = numberOf(xml.xml().attributes().value(QLatin1String("uniqueCount")),
                                         std::min<qint64>(m_limits.sheetCells, qint64{1} << 20));
        shared->texts.reserve(static_cast<qsizetype>(std::max<qint64>(declared, 0)));
        shared->oversized.reserve(static_cast<size_t>(std::max<qint64>(declared, 0)));
        TextCollector text(m_limits.cellBytes);
        int itemDepth = -1;     // inside <si>
        int textDepth = -1;     // inside a <t> that counts
        int phoneticDepth = -1; // inside <rPh>, the phonetic guide, whose text is left out
        for (int depth = 1; depth > 0;) {
            switch (xml.next()) {
            case QXmlStreamReader::StartElement: {
                ++depth;
                const QStringView name = xml.xml().name();
                if (depth == 2) {
                    if (name == u"si") {
                        itemDepth = depth;
                        text.clear();
                    }
                } else if (itemDepth > 0) {
                    if (name == u"rPh" && phoneticDepth < 0)
                        phoneticDepth = depth;
                    else if (name == u"t" && phoneticDepth < 0 && textDepth < 0)
                        textDepth = depth;
                }
                break;
            }
            case QXmlStreamReader::EndElement:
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
                    shared->texts << text.text();
                    shared->oversized.push_back(text.over());
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (textDepth > 0)
                    text.add(xml.xml().text());
                break;
            default:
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
    XmlPart xml(*m_zip, m_parts[index]);
    xml.openRoot(u"worksheet"); // a chart sheet or another kind has no cells: no rows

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
            const QStringView v = text.view().trimmed();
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
        const TextCollector& t = kind == Kind::Inline && inlineSeen ? inlineText : text;
        return t.view().isEmpty() ? QString() : t.text();
    };

    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.xml().name();
            if (cellDepth > 0) {
                if (depth == cellDepth + 1) {
                    if (name == u"v") {
                        valueDepth = depth;
                    } else if (name == u"is") {
                        inlineDepth = depth;
                        inlineSeen = true;
                    }
                } else if (inlineDepth > 0) {
                    if (name == u"rPh" && phoneticDepth < 0)
                        phoneticDepth = depth;
                    else if (name == u"t" && phoneticDepth < 0 && textDepth < 0)
                        textDepth = depth;
                }
            } else if (rowDepth > 0) {
                if (depth == rowDepth + 1 && name == u"c") {
                    cellDepth = depth;
                    const QXmlStreamAttributes attributes = xml.xml().attributes();
                    const QStringView reference = attributes.value(QLatin1String("r"));
                    if (reference.isNull()) {
                        ++column;
                    } else {
                        column = columnOf(reference);
                        if (column < 0)
                            xml.fail(QStringLiteral("неверная ссылка на ячейку «%1»")
                                         .arg(shown(reference)));
                    }
                    if (column >= kMaxColumn)
                        xml.fail(QStringLiteral("в строке больше %1 ячеек").arg(kMaxColumn));
                    const QStringView type = attributes.value(QLatin1String("t"));
                    kind = type == u"s"           ? Kind::Shared
                           : type == u"inlineStr" ? Kind::Inline
                                                  : Kind::Other;
                    text.clear();
                    inlineText.clear();
                    inlineSeen = false;
                }
            } else if (dataDepth > 0) {
                if (depth == dataDepth + 1 && name == u"row") {
                    rowDepth = depth;
                    const QStringView r = xml.xml().attributes().value(QLatin1String("r"));
                    rowNumber = r.isNull() ? rowNumber + 1 : static_cast<int>(numberOf(r, kMaxRow));
                    if (rowNumber < 1 || rowNumber > kMaxRow)
                        xml.fail(QStringLiteral("неверный номер строки «%1»").arg(shown(r)));
                    column = -1;
                    // Rows of a table are mostly as long as the one before.
                    cells.reserve(lastRowSize);
                }
            } else if (depth == 2 && name == u"sheetData") {
                dataDepth = depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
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
        case QXmlStreamReader::Characters:
            if (valueDepth > 0) {
                text.add(xml.xml().text());
                if (text.over())
                    tooLong();
            } else if (textDepth > 0) {
                inlineText.add(xml.xml().text());
                if (inlineText.over())
                    tooLong();
            }
            break;
        default:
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
