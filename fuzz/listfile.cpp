// The list-file reader and writer. The input is read as a list file as it stands: whatever it
// holds, the sets that come back are code set texts or empty. Then a list is written into a new
// file from parts of the input (a comment and codes) and read back: the same two sets.
#include "catalog/listfile.h"

#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace ravk;

namespace
{

// Codes for a set from the input's words: whatever can stand in a set, each once.
QString setOf(const QStringList& words)
{
    CodeSetBuilder builder;
    QStringList seen;
    for (const QString& word : words) {
        if (isValidCode(word) && !seen.contains(word)) {
            seen << word;
            builder.append(word);
        }
    }
    return builder.take();
}

// The reader writes what it drops into the error log of the current folder: a temporary one while
// an input runs (the fuzzer's own paths stay relative to the folder it was started in).
class InTemporaryFolder
{
  public:
    InTemporaryFolder() : m_old(QDir::currentPath())
    {
        static QTemporaryDir dir;
        QDir::setCurrent(dir.path());
    }
    ~InTemporaryFolder() { QDir::setCurrent(m_old); }
    InTemporaryFolder(const InTemporaryFolder&) = delete;
    InTemporaryFolder& operator=(const InTemporaryFolder&) = delete;

  private:
    QString m_old;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.lst"));
    static const QString written = dir.filePath(QStringLiteral("written.lst"));
    const InTemporaryFolder folder;
    static int runs = 0;
    if (++runs % 1000 == 0)
        QFile::remove(QStringLiteral("Error.log"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    const ListFileSets read = ReadListFile(path, QStringLiteral("OKVED"));
    // Nothing but code set texts leaves the reader.
    if (!isValidCodeSet(read.unmarked) || !isValidCodeSet(read.marked))
        std::abort();
    if (read.status != ListFileStatus::Read && read.status != ListFileStatus::Damaged &&
        (!read.unmarked.isEmpty() || !read.marked.isEmpty()))
        std::abort();

    // A list written from the input: its first line is the comment, the words of the second and
    // third lines the codes. Read back, it gives the very sets.
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString comment = lines.value(0);
    const QString unmarked = setOf(lines.value(1).split(QLatin1Char(' ')));
    const QString marked = setOf(lines.value(2).split(QLatin1Char(' ')));
    QFile::remove(written);
    if (!WriteListFile(written, QStringLiteral("OKVED"), comment, unmarked, marked))
        std::abort();
    const ListFileSets back = ReadListFile(written, QStringLiteral("OKVED"));
    if (back.unmarked != unmarked || back.marked != marked)
        std::abort();
    if (ReadListFile(written, QStringLiteral("OKPD")).unmarked.size() > 0)
        std::abort();
    return 0;
}
