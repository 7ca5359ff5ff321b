#pragma once

#include "catalog/catalogueactions.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

namespace ravk
{

class NameIndex;
class WindowHost;

// How a text taken from another program was read.
enum class CodesTextKind {
    List,    // one code per line (or per cell of one line), maybe followed by other columns
    Running, // a text of sentences: the finder's rules of context decide what is a code
};

// The codes of the current classifier that a text names, as "Вставить коды" and "Коды из
// файла..." find them.
struct CodesFromText {
    CodesTextKind kind = CodesTextKind::Running;
    bool header = false;  // a list whose first line, naming no code, was taken for its header
    std::vector<int> ids; // the codes found (numbers of the name index), in text order, each once
    QStringList notFound; // words written like codes that name none here, in text order, each once
    int skippedLines = 0; // lines of a list whose first field is no code at all (header aside)
};

// Finds the codes in `text`, every decision about a single word through the name index's typed
// code (typedcode.h), the one place that says whether a text is a code.
//
// A text is read as a list when its lines (two or more) begin with a code, or a word written like
// one, in at least two lines of three; a first line that does not is its header. The first field
// of each line counts, up to a tab, a semicolon or a comma, or the words at its start that make a
// code ("0302 11 000 0 Рыба свежая"); bare numbers count, as in a column of codes. A single line is
// a list when every one of its fields is a code ("01.11; 01.12", a row of cells). Everything else
// is running text, read by the finder with its rules of context, so that quantities, dates and
// the numbers of other documents are not taken for codes.
//
// In a list, a first field made of digits and separators that is no code of this classifier is
// reported among the not found, so that a column of another classifier's codes does not vanish
// without a word.
CodesFromText findCodesInText(const NameIndex& index, QStringView text);

// A file of codes, decoded: UTF-8 when its bytes are valid UTF-8 (a byte order mark is dropped),
// otherwise Windows-1251, the code page such files were written in before.
struct DecodedCodesFile {
    QString text;
    QString encoding; // "UTF-8" or "Windows-1251", as the window shows it
};
DecodedCodesFile decodeCodesFile(const QByteArray& bytes);

// The found codes as a code set text, in text order.
QString foundCodesSet(const NameIndex& index, const std::vector<int>& ids);

// Applies the found codes to the working list by `mode` through the catalogue's own way of
// loading a list (combineWithList), so that undo works as after a loaded list. With `marked`, the
// codes come into the list marked (replace and union; intersection and exclusion keep the marks
// of the working list, as they do for a saved list).
ListLoad applyFoundCodes(WindowHost& host, const NameIndex& index, const std::vector<int>& ids,
                         ListOperation mode, bool marked);

// The found codes as the window lists them: code and name, in text order.
class TextCodesModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    TextCodesModel(std::shared_ptr<const NameIndex> index, std::vector<int> ids,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const std::vector<int>& ids() const { return m_ids; }

  private:
    std::shared_ptr<const NameIndex> m_index;
    std::vector<int> m_ids;
};

// --- the texts of the window
// "Найдено кодов: N", with how the text was read.
QString foundCodesSummary(const CodesFromText& found);
// The words that name no code, one a line, as the window shows and copies them.
QString notFoundText(const CodesFromText& found);
// The notice when the text names no code of the classifier at all.
QString noCodesFoundMessage(const QString& classifierTitle);
// The notice when the clipboard holds no text.
QString emptyClipboardMessage();
// The error box when a file of codes cannot be read.
QString codesFileUnreadableMessage(const QString& path);

} // namespace ravk
