/*
 * Turns a SearchAnswer into the rows of the search line's table and into the count line under it.
 * show() appends the new rows of the same generation, which keeps the view's current row, and
 * resets the model for any other generation. data() serves the code, the name and the level title,
 * the last with a note on how the code matched.
 */
#include "searchresults.h"

#include "classifier/classifiers.h"
#include "platform/utf8.h"

#include <QLocale>

namespace ravk
{

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void SearchResultsModel::show(const SearchAnswer& answer)
{
    // A new generation, or fewer rows than shown (a fresh answer of the same search), replaces
    // everything.
    if (answer.generation != m_generation || answer.rows.size() < m_rows.size()) {
        beginResetModel();
        m_generation = answer.generation;
        m_rows = answer.rows;
        endResetModel();
        return;
    }
    // Equal sizes mean the batch brought only matches past the shown rows, so there is nothing to
    // insert.
    if (answer.rows.size() == m_rows.size())
        return;
    // For example, 30 rows shown and 45 arriving inserts rows 30..44.
    beginInsertRows(QModelIndex(), static_cast<int>(m_rows.size()),
                    static_cast<int>(answer.rows.size()) - 1);
    m_rows.insert(m_rows.end(), answer.rows.begin() + static_cast<std::ptrdiff_t>(m_rows.size()),
                  answer.rows.end());
    endInsertRows();
}

void SearchResultsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_generation = 0;
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SearchResultsModel::levelTitle(int level) const
{
    const QStringList& titles = levelTitles(m_classifier);
    // A level outside the classifier's titles falls back to a numbered label.
    return level >= 1 && level <= titles.size() ? titles.at(level - 1) : u("Уровень %1").arg(level);
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    // The tooltip gets the same text as the display.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const SearchRow& r = rowAt(index.row());
    switch (index.column()) {
    case CodeColumn:
        return r.code;
    case NameColumn:
        return r.name;
    case LevelColumn: {
        const QString note = matchKindNote(r.kind);
        return note.isEmpty() ? levelTitle(r.level) : levelTitle(r.level) + u(", ") + note;
    }
    default:
        return QVariant();
    }
}

QString searchCountText(const SearchAnswer& answer, SearchLineEngine::State state, int percent)
{
    if (!answer.error.isEmpty())
        return u("Поиск не удался, подробности в журнале ошибок");
    // Build progress shows only while the answer is incomplete, so a finished answer shows its own
    // result.
    if (state == SearchLineEngine::State::Building && !answer.complete)
        return u("Подготовка поиска: %1%").arg(percent);
    if (answer.matches.empty())
        return answer.complete ? u("Ничего не найдено") : u("Поиск...");
    QString text =
        u("Найдено: %1")
            .arg(QLocale(QLocale::Russian).toString(static_cast<qlonglong>(answer.matches.size())));
    // For example, 250 matches with 100 rows adds the note that the first 100 are shown.
    if (answer.matches.size() > answer.rows.size())
        text += u(", показаны первые %1").arg(answer.rows.size());
    if (!answer.complete)
        text += u(" (поиск продолжается)");
    return text;
}

} // namespace ravk
