#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ravk::test
{

// Writes `bytes` as the whole file.
bool writeBytes(const QString& path, const QByteArray& bytes);
// The whole file; empty when it cannot be read.
QByteArray readBytes(const QString& path);
// The lines of a text file written with CRLF line ends (settings and list files).
QStringList fileLines(const QString& path);
// A code set text of `n` codes: `prefix` followed by a five-digit number.
QString longSet(int n, const QString& prefix);

// Makes a temporary folder the current directory (so that Error.log lands there) for its
// lifetime.
class TemporaryCurrentDir
{
  public:
    TemporaryCurrentDir();
    ~TemporaryCurrentDir();
    TemporaryCurrentDir(const TemporaryCurrentDir&) = delete;
    TemporaryCurrentDir& operator=(const TemporaryCurrentDir&) = delete;
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
    QString m_old;
    bool m_valid = false;
};

} // namespace ravk::test
