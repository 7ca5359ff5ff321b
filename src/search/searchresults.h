#pragma once

#include "search/searchlineengine.h"

#include <QAbstractTableModel>
#include <vector>

namespace ravk
{

// The rows the search line shows under itself: the code, its name and the title of its level
// (with a note for a code found by its description). The parts to show in bold are in each row
// (rowAt()); the view's delegate draws them.
class SearchResultsModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum Column { CodeColumn = 0, NameColumn = 1, LevelColumn = 2, ColumnCount = 3 };

    explicit SearchResultsModel(QObject* parent = nullptr);

    void setClassifier(int classifier) { m_classifier = classifier; }
    // Shows the rows of `answer`: the rows of the same search as before are kept (with the
    // view's current row) and the new ones appended; another search's replace them.
    void show(const SearchAnswer& answer);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const SearchRow& rowAt(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // The title of a level of the classifier, as the hierarchy grid names it.
    QString levelTitle(int level) const;

  private:
    int m_classifier = -1;
    quint64 m_generation = 0;
    std::vector<SearchRow> m_rows;
};

// The line under the rows: how many codes were found, while the search goes on, or why nothing
// is shown.
QString searchCountText(const SearchAnswer& answer, SearchLineEngine::State state, int percent);

} // namespace ravk
