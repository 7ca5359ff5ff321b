#pragma once

#include "platform/db/recordset.h"
#include "platform/error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace ravk
{

// A failure of the database engine, carrying the engine's own message. The database key never
// appears in it.
class DatabaseError : public Error
{
  public:
    using Error::Error;
};

// A connection to an SQLCipher database file (RAII). Every connection gets the Unicode like()
// so that LIKE compares Cyrillic text without regard to case.
class Database
{
  public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // The page size of an encrypted file written without one (the cipher's own default).
    static constexpr int kDefaultCipherPageSize = 1024;

    // Opens `path`. With a non-empty key the file is an encrypted one: the key is applied, the
    // cipher is checked to be present and the key to be right. An encrypted file must be read
    // with the page size it was written with, which its header does not tell: `pageSize` (bytes,
    // 0 for the cipher's default of 1,024). For a new file it is the page size to write with; a
    // plain file's own header rules when it exists. Throws DatabaseError, also for a page size
    // that is not a power of two from 512 to 65,536 (the cipher library would crash on one).
    void open(const QString& path, Mode mode, const QByteArray& key = QByteArray(),
              int pageSize = 0);
    static bool isValidPageSize(int bytes);
    // An in-memory database, mainly for tests.
    void openMemory();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    // Runs one or more statements without results.
    void exec(const QString& sql);
    // Runs a statement and returns all its rows.
    RecordSet query(const QString& sql) const;
    RecordSet query(const QStringList& lines) const { return query(lines.join(QLatin1Char('\n'))); }
    // The first column of the first row; null when there is none.
    QVariant scalar(const QString& sql) const;
    bool tableExists(const QString& name) const;

    // Number of statements prepared on this connection; lets tests see that a step ran none.
    int statementCount() const { return m_statements; }

  private:
    friend class Statement;
    void registerFunctions();
    [[noreturn]] void fail(const QString& context = QString()) const;

    sqlite3* m_db = nullptr;
    mutable int m_statements = 0;
};

// A prepared statement (RAII). Parameters are bound by position, counted from 1.
class Statement
{
  public:
    Statement(const Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value);
    // Advances to the next row; false at the end.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;

    // Fetches every remaining row.
    RecordSet fetchAll();

  private:
    const Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace ravk
