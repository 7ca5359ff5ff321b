/*
 * Reads and writes the Catalogue table, which records saved list and report files per classifier,
 * each row keyed by keyword, folder, name and extension. Every statement binds its values as
 * parameters. Reads let DatabaseError pass; each write goes through write(), which turns a
 * DatabaseError into a CatalogueWriteError carrying the user message for that kind of change.
 * Listing drops, and logs, rows whose name or extension would leave their folder. The register
 * functions look a row up and then insert or update it, and moveCatalogueRow puts its delete and
 * update under one savepoint so both apply or neither does.
 */
#include "catalogue.h"

#include "platform/config/errorlog.h"
#include "platform/utf8.h"

#include <QLocale>

namespace ravk
{

namespace
{

// This order must match rowOf's indices 0–9 and the ten insert parameters; a change to one needs
// the same change in all three.
const QString kColumns = QStringLiteral(
    "Keyword, Name, Ext, Path, CreateDate, CreateTime, Comment, CodeNum, SelCodeNum, Type");

CatalogueRow rowOf(const Statement& st)
{
    CatalogueRow r;
    r.Keyword = st.value(0).toString();
    r.Name = st.value(1).toString();
    r.Ext = st.value(2).toString();
    r.Path = st.value(3).toString();
    r.CreateDate = st.value(4).toString();
    r.CreateTime = st.value(5).toString();
    r.Comment = st.value(6).toString();
    r.CodeNum = st.value(7).toLongLong();
    r.SelCodeNum = st.value(8).toLongLong();
    r.Type = st.value(9).toString();
    return r;
}

// Assigning the equal string makes both QStrings share one implicitly shared buffer, freeing the
// row's own duplicate.
void shareRepeated(const QString& before, QString& text)
{
    if (text == before)
        text = before;
}

// Only keyword, extension, folder, date and type are shared; name, time, comment and counts stay
// per row.
void shareRepeatedTexts(const CatalogueRow& before, CatalogueRow& row)
{
    shareRepeated(before.Keyword, row.Keyword);
    shareRepeated(before.Ext, row.Ext);
    shareRepeated(before.Path, row.Path);
    shareRepeated(before.CreateDate, row.CreateDate);
    shareRepeated(before.Type, row.Type);
}

// Runs a write; a refusal becomes a CatalogueWriteError with the message for that kind of write,
// also when the refusal came from a write that this one is made of.
template <typename Work> void write(const QString& userMessage, Work work)
{
    try {
        work();
    } catch (const DatabaseError& e) {
        // The engine's text from e.message() is kept; only the user message is set by this write.
        throw CatalogueWriteError(userMessage, e.message());
    }
}

// Makes several statements one change: rolled back unless committed.
class Transaction
{
  public:
    explicit Transaction(Database& db) : m_db(db)
    {
        // Outside a transaction a savepoint starts one, and inside a caller's transaction it
        // nests.
        m_db.exec(QStringLiteral("SAVEPOINT catalogue_change"));
    }
    ~Transaction()
    {
        // Reached without commit when a statement threw. ROLLBACK TO undoes the work but leaves
        // the savepoint open, so RELEASE is still needed to close it.
        if (m_open) {
            try {
                m_db.exec(QStringLiteral("ROLLBACK TO catalogue_change"));
                m_db.exec(QStringLiteral("RELEASE catalogue_change"));
            } catch (const DatabaseError&) { // nothing more to do: the change was not made
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        // If RELEASE throws, m_open stays true, and the destructor still rolls the change back.
        m_db.exec(QStringLiteral("RELEASE catalogue_change"));
        m_open = false;
    }

  private:
    Database& m_db;
    bool m_open = true;
};

} // namespace

QString catalogueTypeText(CatalogueKind kind)
{
    // Any kind other than List gives "Report".
    return kind == CatalogueKind::List ? QStringLiteral("List") : QStringLiteral("Report");
}

QString CatalogueFilePath(const QString& path, const QString& name, const QString& ext)
{
    // Only all three empty give an empty result. For example, path "lists", name "a", ext "lst"
    // give "lists/a.lst", while an empty path alone gives "/a.lst".
    if (path.isEmpty() && name.isEmpty() && ext.isEmpty())
        return QString();
    QString file = path;
    if (!file.endsWith(QLatin1Char('/')))
        file += QLatin1Char('/');
    file += name;
    // A file saved without an extension has none here either: "name." would be another file.
    if (!ext.isEmpty())
        file += QLatin1Char('.') + ext;
    return file;
}

QString CatalogueFilePath(const CatalogueRow& row)
{
    return CatalogueFilePath(row.Path, row.Name, row.Ext);
}

QString catalogueDate(const QDateTime& moment)
{
    return QLocale::system().toString(moment.date(), QLocale::ShortFormat);
}

QString catalogueTime(const QDateTime& moment)
{
    return QLocale::system().toString(moment.time(), QLocale::LongFormat);
}

QString catalogueInsertFailedMessage()
{
    return u("Добавить запись в каталог не удалось :(");
}

QString catalogueUpdateFailedMessage()
{
    return u("Изменить запись в каталоге не удалось :(");
}

QString catalogueDeleteFailedMessage()
{
    return u("Удалить запись из каталога не удалось :(");
}

bool namesFileInItsFolder(const CatalogueRow& row)
{
    // A NUL is refused along with both separators, in the name and in the extension.
    const auto separated = [](const QString& text) {
        return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) ||
               text.contains(QChar(0));
    };
    if (separated(row.Name) || separated(row.Ext))
        return false;
    // A row without folder, name and extension names no file at all, and harms nothing.
    if (CatalogueFilePath(row).isEmpty())
        return true;
    // For example, name ".." with no extension fails, name "" with ext "lst" gives ".lst" and
    // passes, and a row with a folder but empty name and extension gives "" and fails.
    const QString file = row.Ext.isEmpty() ? row.Name : row.Name + QLatin1Char('.') + row.Ext;
    return !file.isEmpty() && file != QStringLiteral(".") && file != QStringLiteral("..");
}

std::vector<CatalogueRow> catalogueListing(const Database& db, const QString& keyword,
                                           CatalogueKind kind)
{
    // The query filters only on keyword and type, with no ORDER BY.
    Statement st(db, QStringLiteral("SELECT ") + kColumns +
                         QStringLiteral(" FROM Catalogue WHERE Keyword = ?1 AND Type = ?2"));
    st.bind(1, keyword);
    st.bind(2, catalogueTypeText(kind));
    std::vector<CatalogueRow> rows;
    while (st.step()) {
        rows.push_back(rowOf(st));
        // The row is pushed first so the log can quote it, then popped; the previous row remains
        // the sharing source for the next one.
        if (!namesFileInItsFolder(rows.back())) {
            const CatalogueRow& r = rows.back();
            appendErrorLog(QStringLiteral("Catalogue: the row of \"%1\" in \"%2\" (name \"%3\", "
                                          "extension \"%4\") names no file of its folder and was "
                                          "left out")
                               .arg(r.Keyword, r.Path, r.Name, r.Ext));
            rows.pop_back();
            continue;
        }
        // Texts that repeat the row before (the classifier, the type, mostly the folder, the
        // extension and the date) share that row's copy: a long catalogue then holds, and later
        // frees, a few strings per row instead of eight.
        if (rows.size() > 1)
            shareRepeatedTexts(rows[rows.size() - 2], rows.back());
    }
    return rows;
}

bool catalogueRowExists(const Database& db, const QString& keyword, const QString& path,
                        const QString& name, const QString& ext)
{
    Statement st(db, QStringLiteral("SELECT 1 FROM Catalogue WHERE Keyword = ?1 AND Path = ?2 "
                                    "AND Name = ?3 AND Ext = ?4"));
    st.bind(1, keyword);
    st.bind(2, path);
    st.bind(3, name);
    st.bind(4, ext);
    // The first result row is enough: several matching rows give the same answer.
    return st.step();
}

void insertCatalogueRow(Database& db, const CatalogueRow& row)
{
    write(catalogueInsertFailedMessage(), [&] {
        Statement st(db, QStringLiteral("INSERT INTO Catalogue (") + kColumns +
                             QStringLiteral(") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
        st.bind(1, row.Keyword);
        st.bind(2, row.Name);
        st.bind(3, row.Ext);
        st.bind(4, row.Path);
        st.bind(5, row.CreateDate);
        st.bind(6, row.CreateTime);
        st.bind(7, row.Comment);
        st.bind(8, row.CodeNum);
        st.bind(9, row.SelCodeNum);
        st.bind(10, row.Type);
        st.step();
    });
}

void updateCatalogueRow(Database& db, const QString& keyword, const QString& path,
                        const QString& name, const QString& ext, const QString& date,
                        const QString& time, const QString& comment)
{
    write(catalogueUpdateFailedMessage(), [&] {
        Statement st(db, QStringLiteral("UPDATE Catalogue SET CreateDate = ?1, CreateTime = ?2, "
                                        "Comment = ?3 WHERE Keyword = ?4 AND Path = ?5 AND "
                                        "Name = ?6 AND Ext = ?7"));
        st.bind(1, date);
        st.bind(2, time);
        // Only the comment is trimmed; the key values must match the stored ones exactly.
        st.bind(3, comment.trimmed());
        st.bind(4, keyword);
        st.bind(5, path);
        st.bind(6, name);
        st.bind(7, ext);
        st.step();
    });
}

void moveCatalogueRow(Database& db, const QString& keyword, const QString& name, const QString& ext,
                      const QString& oldPath, const QString& newPath)
{
    write(catalogueUpdateFailedMessage(), [&] {
        Transaction change(db);
        // Dropping the target folder's row first leaves a single row for the key after the update.
        // With equal paths nothing is deleted, since that would remove the very row being moved.
        if (newPath != oldPath)
            deleteCatalogueRow(db, keyword, name, ext, newPath);
        {
            Statement st(db, QStringLiteral("UPDATE Catalogue SET Path = ?1 WHERE Keyword = ?2 AND "
                                            "Name = ?3 AND Ext = ?4 AND Path = ?5"));
            st.bind(1, newPath);
            st.bind(2, keyword);
            st.bind(3, name);
            st.bind(4, ext);
            st.bind(5, oldPath);
            st.step();
        }
        // Without this commit, the Transaction destructor undoes both the delete and the update.
        change.commit();
    });
}

void deleteCatalogueRow(Database& db, const QString& keyword, const QString& name,
                        const QString& ext, const QString& path)
{
    write(catalogueDeleteFailedMessage(), [&] {
        Statement st(db, QStringLiteral("DELETE FROM Catalogue WHERE Keyword = ?1 AND Name = ?2 "
                                        "AND Ext = ?3 AND Path = ?4"));
        st.bind(1, keyword);
        st.bind(2, name);
        st.bind(3, ext);
        st.bind(4, path);
        st.step();
    });
}

CatalogueChange registerCatalogueEntry(Database& db, const CatalogueRow& entry,
                                       const QDateTime& moment)
{
    const QString date = catalogueDate(moment);
    const QString time = catalogueTime(moment);
    // An existing row keeps its counts and type; only date, time and comment are refreshed.
    if (catalogueRowExists(db, entry.Keyword, entry.Path, entry.Name, entry.Ext)) {
        updateCatalogueRow(db, entry.Keyword, entry.Path, entry.Name, entry.Ext, date, time,
                           entry.Comment);
        return CatalogueChange::Updated;
    }
    // A new row takes its counts and type from entry, while any date and time in entry are
    // replaced.
    CatalogueRow row = entry;
    row.CreateDate = date;
    row.CreateTime = time;
    row.Comment = entry.Comment.trimmed();
    insertCatalogueRow(db, row);
    return CatalogueChange::Inserted;
}

CatalogueChange registerCatalogueCopy(Database& db, const CatalogueRow& row, const QString& folder,
                                      const QDateTime& moment)
{
    // The copy keeps the source row's keyword, name, extension, comment, counts and type; only the
    // folder, date and time change.
    CatalogueRow copy = row;
    copy.Path = folder;
    copy.CreateDate = catalogueDate(moment);
    copy.CreateTime = catalogueTime(moment);
    // The lookup is made in the target folder, not the source row's own.
    if (!catalogueRowExists(db, row.Keyword, folder, row.Name, row.Ext)) {
        insertCatalogueRow(db, copy);
        return CatalogueChange::Inserted;
    }
    // Unlike registerCatalogueEntry, an existing row here gets every non-key column from the copy.
    // The comment is stored as the source row holds it, without trimming.
    write(catalogueUpdateFailedMessage(), [&] {
        Statement st(db, QStringLiteral("UPDATE Catalogue SET CreateDate = ?1, CreateTime = ?2, "
                                        "Comment = ?3, CodeNum = ?4, SelCodeNum = ?5, Type = ?6 "
                                        "WHERE Keyword = ?7 AND Path = ?8 AND Name = ?9 AND "
                                        "Ext = ?10"));
        st.bind(1, copy.CreateDate);
        st.bind(2, copy.CreateTime);
        st.bind(3, copy.Comment);
        st.bind(4, copy.CodeNum);
        st.bind(5, copy.SelCodeNum);
        st.bind(6, copy.Type);
        st.bind(7, copy.Keyword);
        st.bind(8, copy.Path);
        st.bind(9, copy.Name);
        st.bind(10, copy.Ext);
        st.step();
    });
    return CatalogueChange::Updated;
}

} // namespace ravk
