#pragma once

#include "platform/db/recordset.h"

#include <QAbstractListModel>
#include <functional>
#include <unordered_map>
#include <vector>

namespace ravk
{

// How many codes the quick mode shows: the lines that fit (client height over line height,
// rounded half to even) make half as many codes, and no more than the rows from the current one
// to the end of the list.
int quickNamesCount(int clientHeight, int lineHeight, int currentRow, int rowCount);

// The text of the names panel: for each listed code two lines, the code line "  •  " + code
// (drawn red) and the name line "   " + name. The lines are made from the rows of the working
// list when asked for, so filling the panel with a long list copies no text.
class NamesModel : public QAbstractListModel
{
    Q_OBJECT

  public:
    enum Role { CodeLineRole = Qt::UserRole + 1 };

    explicit NamesModel(QObject* parent = nullptr);

    // Shows `count` rows of `rows` from row `first` on. `progress`, when given, is told after
    // each code the share done, (codes done + 1) * 100 / count, each value once.
    void fill(const RecordSet& rows, int first, int count,
              const std::function<void(int percent)>& progress = {});
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString lineText(int line) const;
    int lineCount() const { return static_cast<int>(m_entries.size()) * 2; }
    // The index of the code line of `code`, or -1.
    int codeLine(const QString& code) const;
    // Deletes the lines from the code line of `deleted` up to the code line of `current` (or to
    // the end when that line is missing or comes first); nothing when `deleted` is not shown.
    void removeCode(const QString& deleted, const QString& current);
    // The whole text, one line per line.
    QString text() const;

    static QString codeLinePrefix() { return QStringLiteral("  \u2022  "); }
    static QString nameLinePrefix() { return QStringLiteral("   "); }

  private:
    QString codeOf(int entry) const;
    void indexCodes() const;

    RecordSet m_rows;
    int m_codeColumn = 0;
    int m_nameColumn = -1;
    std::vector<int> m_entries; // rows of m_rows, in panel order

    struct Hash {
        size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };
    mutable std::unordered_map<QString, int, Hash> m_entryOfCode; // first entry of each code
    mutable bool m_indexed = false;
};

} // namespace ravk
