/*
 * Small file helpers for tests: whole-file byte writes and reads, CRLF line splitting of text read
 * through readTextFile, a builder of long code set texts, and a guard that makes a temporary
 * folder the current directory and goes back on destruction.
 */
#include "testfiles.h"

#include "platform/config/textfile.h"

#include <QDir>
#include <QFile>

namespace ravk::test
{

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList fileLines(const QString& path)
{
    QString text;
    if (!readTextFile(path, text))
        return {};
    // A final CRLF leaves one empty piece after the split, which is dropped, so "a\r\nb\r\n" gives
    // two lines.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString longSet(int n, const QString& prefix)
{
    QStringList items;
    // Each code is quoted and zero-padded to five digits, e.g. prefix "X" and i = 7 give 'X00007'.
    for (int i = 0; i < n; ++i)
        items << QStringLiteral("'%1%2'").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

TemporaryCurrentDir::TemporaryCurrentDir() : m_old(QDir::currentPath())
{
    m_valid = m_dir.isValid() && QDir::setCurrent(m_dir.path());
}

TemporaryCurrentDir::~TemporaryCurrentDir()
{
    QDir::setCurrent(m_old);
}

} // namespace ravk::test
