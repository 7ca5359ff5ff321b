#include "catalog/codesfromtext.h"

#include "classifier/nameindex.h"
#include "classifier/typedcode.h"
#include "platform/config/textfile.h"
#include "platform/utf8.h"
#include "worklist/codeset.h"

#include <QSet>
#include <QStringDecoder>

namespace ravk
{

namespace
{

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == u'\u00a0';
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (isBlank(s[b]) || s[b] == QLatin1Char('\r')))
        ++b;
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == QLatin1Char('\r')))
        --e;
    return s.sliced(b, e - b);
}

bool isFieldSeparator(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char(';') || c == QLatin1Char(',');
}

// The fields of a line: cut at tabs, semicolons and commas. Quotes around a field stay: the typed
// code drops them.
QList<QStringView> fieldsOf(QStringView line)
{
    QList<QStringView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool end = i == line.size();
        if (end || isFieldSeparator(line[i])) {
            fields << trimmed(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

QStringView firstField(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && !isFieldSeparator(line[i]))
        ++i;
    return trimmed(line.first(i));
}

// What the first field of a list's line holds.
struct FieldCode {
    int id = -1;         // the code it names
    bool shaped = false; // written like a code (of this classifier or any), naming none here
    QStringView written; // the words taken for the code
};

bool hasLetter(QStringView word)
{
    for (QChar c : word) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// A word of digits and the separators codes are written with (the first word may also be a
// section letter): what a column of codes of any classifier looks like.
bool isNumberWord(QStringView word, bool first, int& digits)
{
    if (first && word.size() == 1 && word[0].isLetter())
        return true;
    for (QChar c : word) {
        if (c.isDigit())
            ++digits;
        else if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/'))
            return false;
    }
    return true;
}

// The ends of the blank-separated words of a field, at most `most` of them: the first word, then
// the following ones that hold no letter (a name after the code ends the code).
QList<qsizetype> leadingWordEnds(QStringView field, int most)
{
    QList<qsizetype> ends;
    qsizetype i = 0;
    while (i < field.size() && ends.size() < most) {
        while (i < field.size() && isBlank(field[i]))
            ++i;
        const qsizetype start = i;
        while (i < field.size() && !isBlank(field[i]))
            ++i;
        if (i == start)
            break;
        if (!ends.isEmpty() && hasLetter(field.sliced(start, i - start)))
            break;
        ends << i;
    }
    return ends;
}

// A code followed by ")" or by "." and more words is the number of a paragraph ("1. Предмет
// договора", "2) поставка"), not a code with its name.
bool isNumbering(QStringView field, qsizetype end)
{
    const QStringView taken = field.first(end);
    if (taken.endsWith(QLatin1Char(')')) && !taken.contains(QLatin1Char('(')))
        return true;
    return taken.endsWith(QLatin1Char('.')) && end < field.size();
}

FieldCode fieldCode(const NameIndex& index, QStringView field)
{
    FieldCode out;
    if (field.isEmpty())
        return out;
    // The whole field, then the words at its start, longest first.
    if (const int id = index.idOfTypedCode(field); id >= 0) {
        out.id = id;
        out.written = field;
        return out;
    }
    // The words at the start, longest first: the first that is a code is taken; one written like
    // a code of this classifier that names none ends the search ("0302 99 999 9" is not the
    // heading 0302 followed by other numbers).
    const QList<qsizetype> ends = leadingWordEnds(field, 5);
    for (qsizetype k = ends.size(); k-- > 0;) {
        const qsizetype end = ends[k];
        const QStringView prefix = field.first(end);
        const int id = end == field.size() ? -1 : index.idOfTypedCode(prefix);
        // A lone section letter is a code only before a name ("A Растениеводство"), not before
        // a number ("A 01.11" of another classifier).
        const bool loneLetter = k == 0 && ends.size() > 1 && prefix.trimmed().size() == 1;
        if (id >= 0 && !loneLetter) {
            if (isNumbering(field, end))
                return FieldCode();
            out.id = id;
            out.written = prefix;
            return out;
        }
        if (id < 0 && typedCodeShaped(index.finder(), prefix)) {
            if (isNumbering(field, end))
                return FieldCode();
            out.shaped = true;
            out.written = prefix;
            return out;
        }
    }
    int digits = 0;
    qsizetype numberEnd = 0;
    qsizetype start = 0;
    for (qsizetype k = 0; k < ends.size(); ++k) {
        QStringView word = trimmed(field.sliced(start, ends[k] - start));
        // Quotes around a cell of a file of comma-separated values.
        while (!word.isEmpty() && word.front() == QLatin1Char('"'))
            word = word.sliced(1);
        while (!word.isEmpty() && word.back() == QLatin1Char('"'))
            word.chop(1);
        if (word.isEmpty() || !isNumberWord(word, k == 0, digits))
            break;
        numberEnd = ends[k];
        start = ends[k];
    }
    if (digits >= 2 && numberEnd > 0 && !isNumbering(field, numberEnd)) {
        QStringView written = field.first(numberEnd);
        while (written.endsWith(QLatin1Char('.')))
            written.chop(1);
        out.shaped = true;
        out.written = trimmed(written);
    }
    return out;
}

// The words of a not-found code as the window shows them: blanks as one space, quotes dropped.
QString shownWord(QStringView written)
{
    QString out;
    bool blank = false;
    for (QChar c : written) {
        if (c == QLatin1Char('"'))
            continue;
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

// Gathers the found and the not-found codes, each once, in text order.
class Gathered
{
  public:
    Gathered(const NameIndex& index, CodesFromText& out)
        : m_out(out), m_seen(static_cast<size_t>(index.size()), 0)
    {
    }
    void found(int id)
    {
        if (id < 0 || m_seen[static_cast<size_t>(id)])
            return;
        m_seen[static_cast<size_t>(id)] = 1;
        m_out.ids.push_back(id);
    }
    void notFound(QStringView written)
    {
        QString word = shownWord(written);
        if (word.isEmpty() || m_notFound.contains(word))
            return;
        m_notFound.insert(word);
        m_out.notFound << word;
    }

  private:
    CodesFromText& m_out;
    std::vector<char> m_seen;
    QSet<QString> m_notFound;
};

QList<QStringView> nonEmptyLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r') ||
            text[i] == QChar::LineSeparator || text[i] == QChar::ParagraphSeparator) {
            const QStringView line = trimmed(text.sliced(start, i - start));
            if (!line.isEmpty())
                lines << line;
            start = i + 1;
        }
    }
    return lines;
}

// A single line is a list when every field is a code or written like one.
bool readAsRow(const NameIndex& index, QStringView line, CodesFromText& out)
{
    const QList<QStringView> fields = fieldsOf(line);
    int codes = 0;
    for (QStringView f : fields) {
        if (f.isEmpty())
            continue;
        if (!typedCodeShaped(index.finder(), f))
            return false;
        ++codes;
    }
    if (codes == 0)
        return false;
    // Each field, found or not, in the order of the line.
    out.kind = CodesTextKind::List;
    Gathered g(index, out);
    for (QStringView f : fields) {
        if (f.isEmpty())
            continue;
        const int id = index.idOfTypedCode(f);
        if (id >= 0)
            g.found(id);
        else
            g.notFound(f);
    }
    return true;
}

bool readAsList(const NameIndex& index, const QList<QStringView>& lines, CodesFromText& out)
{
    std::vector<FieldCode> firsts;
    firsts.reserve(static_cast<size_t>(lines.size()));
    qsizetype codeLines = 0;
    for (QStringView line : lines) {
        firsts.push_back(fieldCode(index, firstField(line)));
        if (firsts.back().id >= 0 || firsts.back().shaped)
            ++codeLines;
    }
    const bool header = firsts.front().id < 0 && !firsts.front().shaped;
    const qsizetype counted = lines.size() - (header ? 1 : 0);
    if (codeLines == 0 || codeLines * 3 < counted * 2)
        return false;
    out.kind = CodesTextKind::List;
    out.header = header;
    Gathered g(index, out);
    for (size_t i = header ? 1 : 0; i < firsts.size(); ++i) {
        const FieldCode& f = firsts[i];
        if (f.id >= 0)
            g.found(f.id);
        else if (f.shaped)
            g.notFound(f.written);
        else
            ++out.skippedLines;
    }
    return true;
}

} // namespace

CodesFromText findCodesInText(const NameIndex& index, QStringView text)
{
    CodesFromText out;
    if (index.isEmpty())
        return out;
    const QList<QStringView> lines = nonEmptyLines(text);
    if (lines.isEmpty())
        return out;
    if (lines.size() == 1 ? readAsRow(index, lines.front(), out) : readAsList(index, lines, out))
        return out;

    // Running text: the finder, with its rules of context, over the whole of it.
    out = CodesFromText();
    out.kind = CodesTextKind::Running;
    Gathered g(index, out);
    for (const CodeReference& r : index.finder().findCodeShaped(text)) {
        if (r.code.isEmpty())
            g.notFound(text.sliced(r.position, r.length));
        else
            g.found(index.idOf(r.code));
    }
    return out;
}

DecodedCodesFile decodeCodesFile(const QByteArray& bytes)
{
    DecodedCodesFile out;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        out.text = std::move(text);
        out.encoding = QStringLiteral("UTF-8");
        return out;
    }
    out.text = decodeCp1251(data);
    out.encoding = QStringLiteral("Windows-1251");
    return out;
}

QString foundCodesSet(const NameIndex& index, const std::vector<int>& ids)
{
    CodeSetBuilder set;
    for (int id : ids) {
        const QString& code = index.code(id);
        // A code that cannot stand in a set text never reaches a statement.
        if (isValidCode(code))
            set.append(code);
    }
    return set.take();
}

ListLoad applyFoundCodes(WindowHost& host, const NameIndex& index, const std::vector<int>& ids,
                         ListOperation mode, bool marked)
{
    const QString set = foundCodesSet(index, ids);
    const bool asMarked =
        marked && (mode == ListOperation::Replace || mode == ListOperation::Union);
    return asMarked ? combineWithList(host, QString(), set, mode)
                    : combineWithList(host, set, QString(), mode);
}

TextCodesModel::TextCodesModel(std::shared_ptr<const NameIndex> index, std::vector<int> ids,
                               QObject* parent)
    : QAbstractTableModel(parent), m_index(std::move(index)), m_ids(std::move(ids))
{
}

int TextCodesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int TextCodesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TextCodesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int id = m_ids[static_cast<size_t>(index.row())];
    if (index.column() == 0)
        return m_index->code(id);
    return m_index->name(id).toString();
}

QVariant TextCodesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? u("Код") : u("Наименование");
}

QString foundCodesSummary(const CodesFromText& found)
{
    QString how;
    if (found.kind == CodesTextKind::List) {
        how = found.header ? u("список кодов с заголовком") : u("список кодов");
    } else {
        how = u("текст");
    }
    QString out = u("Найдено кодов: %1 (прочитан %2)").arg(found.ids.size()).arg(how);
    if (found.skippedLines > 0)
        out += u("; строк без кода: %1").arg(found.skippedLines);
    return out;
}

QString notFoundText(const CodesFromText& found)
{
    return found.notFound.join(QLatin1Char('\n'));
}

QString noCodesFoundMessage(const QString& classifierTitle)
{
    return u("В тексте нет кодов классификатора «%1».").arg(classifierTitle);
}

QString emptyClipboardMessage()
{
    return u("В буфере обмена нет текста.");
}

QString codesFileUnreadableMessage(const QString& path)
{
    return u("Не удалось прочитать файл ") + path;
}

} // namespace ravk
