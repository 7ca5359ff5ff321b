/*
 * Wraps an SQLite connection and its prepared statements so that every engine failure becomes a
 * thrown DatabaseError. Database owns the connection handle: open() closes any earlier one, checks
 * its arguments, opens the file, applies a key and page size when given, reads the schema and
 * registers the Unicode like(). Statement holds a Database by reference, prepares one SQL text,
 * binds parameters, steps through rows and turns cells into QVariant values. query(), scalar() and
 * tableExists() each build a short-lived Statement. A Statement must not outlive the Database it
 * was made from, and each one adds to the connection's statement count.
 */
#include "platform/db/database.h"

#include "platform/db/unicodelike.h"

#include <QFile>
#include <sqlite3.h>

namespace ravk
{

Database::~Database()
{
    close();
}

// The moved-from object is left with a null handle, so its destructor's close() does nothing and
// the connection is closed only once.
Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_statements(other.m_statements)
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // This object's own connection is released before it takes the other's; the self-check
        // keeps a self-move from closing the handle it would then take over.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_statements = other.m_statements;
    }
    return *this;
}

void Database::fail(const QString& context) const
{
    // The message is read from the connection's last error, so fail() must come straight after the
    // failing call; with no connection the text says so instead.
    QString message =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database");
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    throw DatabaseError(message);
}

bool Database::isValidPageSize(int bytes)
{
    // A power of two has a single set bit, so bytes & (bytes - 1) is zero: 4096 & 4095 is 0, but
    // 3000 & 2999 is not.
    return bytes >= 512 && bytes <= 65536 && (bytes & (bytes - 1)) == 0;
}

void Database::open(const QString& path, Mode mode, const QByteArray& key, int pageSize)
{
    close();
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("no database file given"));
    if (pageSize != 0 && !isValidPageSize(pageSize))
        throw DatabaseError(QStringLiteral("%1 bytes is not a database page size").arg(pageSize));
    // Only Mode::Create may make a new file; for the other modes a missing path is refused here
    // with a message that names it.
    if (mode != Mode::Create && !QFile::exists(path))
        throw DatabaseError(QStringLiteral("database file not found: ") + path);

    // SQLITE_OPEN_NOMUTEX leaves the connection unserialized, so it must be used by one thread at
    // a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const QByteArray file = QFile::encodeName(path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    // The handle is stored even on failure, because sqlite3_open_v2 can return one that carries
    // the error and must still be closed; close() below releases it.
    m_db = db;
    if (rc != SQLITE_OK) {
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        close();
        throw DatabaseError(message);
    }
    // Any failure from here on, a wrong key included, closes the connection before rethrowing, so
    // a failed open() leaves isOpen() false.
    try {
        if (!key.isEmpty()) {
            // The cipher guard: a plain SQLite library would ignore the key and write clear text.
            if (!scalar(QStringLiteral("PRAGMA cipher_version")).isValid())
                throw DatabaseError(
                    QStringLiteral("the database library has no encryption support"));
            // The key and the cipher page size are set before the schema query below, which is
            // where a wrong key or page size shows up as an error.
            if (sqlite3_key(m_db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
                fail();
            if (pageSize != 0)
                exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(pageSize));
        } else if (pageSize != 0 && mode != Mode::ReadOnly) {
            // Only takes effect on a file that has no pages yet.
            exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        }
        // Reading the schema checks that the file is a database and, when keyed, that the key
        // fits.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Registered last, once the file is known to be a readable database; a failure here also
        // reaches the catch and closes the connection.
        registerFunctions();
    } catch (...) {
        close();
        throw;
    }
}

void Database::openMemory()
{
    close();
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        close();
        throw DatabaseError(QStringLiteral("cannot open an in-memory database"));
    }
    registerFunctions();
}

void Database::close()
{
    if (m_db) {
        // sqlite3_close_v2 returns even while statements are still unfinalized; the engine
        // finishes the close when the last one is finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::registerFunctions()
{
    if (!registerUnicodeLike(m_db))
        fail(QStringLiteral("like()"));
}

void Database::exec(const QString& sql)
{
    if (!m_db)
        fail();
    // Counted before running, so a failing call still counts; one exec() counts once even when its
    // text holds several statements.
    ++m_statements;
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec allocates its own message, which is copied into the QString before it is
        // freed with sqlite3_free.
        const QString message = QString::fromUtf8(error ? error : "error");
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

RecordSet Database::query(const QString& sql) const
{
    Statement st(*this, sql);
    return st.fetchAll();
}

QVariant Database::scalar(const QString& sql) const
{
    Statement st(*this, sql);
    // No row gives a null QVariant, the same as a row whose first cell is NULL.
    if (!st.step())
        return QVariant();
    return st.value(0);
}

bool Database::tableExists(const QString& name) const
{
    // COLLATE NOCASE matches the name without regard to ASCII case, so "Codes" finds a table named
    // "codes".
    Statement st(*this,
                 QStringLiteral(
                     "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
    st.bind(1, name);
    return st.step();
}

Statement::Statement(const Database& db, const QString& sql) : m_db(db)
{
    if (!db.m_db)
        throw DatabaseError(QStringLiteral("the database is not open"));
    ++db.m_statements;
    const QByteArray text = sql.toUtf8();
    // Only the first statement of the text is prepared; any text after it is ignored.
    if (sqlite3_prepare_v2(db.m_db, text.constData(), static_cast<int>(text.size()), &m_stmt,
                           nullptr) != SQLITE_OK)
        db.fail();
    // Empty or comment-only SQL prepares without error but gives a null handle; it is refused here
    // so later calls never work on a null statement.
    if (!m_stmt)
        throw DatabaseError(QStringLiteral("empty statement"));
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // A null variant binds NULL; Bool binds as 0 or 1; any type not listed, QString included,
    // binds as UTF-8 text, which SQLITE_TRANSIENT makes the engine copy because `text` ends with
    // this block.
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
               value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Bool) {
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
    } else {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        m_db.fail();
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.fail();
}

void Statement::reset()
{
    // Reset rewinds for another run, and clearing the bindings sets every parameter to NULL again,
    // so a reused statement keeps no value from its last run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    // The cell's storage type in the current row decides the result: INTEGER gives qint64, FLOAT
    // double, NULL a null QVariant, and any other type is read as UTF-8 text.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    default: {
        // The text is fetched before its byte count, so the count is that of the UTF-8 form just
        // produced.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        const int bytes = sqlite3_column_bytes(m_stmt, column);
        return QVariant(QString::fromUtf8(text, bytes));
    }
    }
}

RecordSet Statement::fetchAll()
{
    // Names are taken before stepping and cells are stored row after row: a result of 3 columns
    // and 2 rows gives 6 cells, which RecordSet splits again by the column count.
    const int cols = columnCount();
    QStringList names;
    names.reserve(cols);
    for (int c = 0; c < cols; ++c)
        names << columnName(c);
    std::vector<QVariant> cells;
    while (step()) {
        for (int c = 0; c < cols; ++c)
            cells.push_back(value(c));
    }
    return RecordSet(std::move(names), std::move(cells));
}

} // namespace ravk
