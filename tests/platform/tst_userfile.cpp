// Files named from outside the program: whatever the name leads to (a FIFO, a device, a folder, a
// link, a file too large or one that grows while it is read), every reader answers at once with a
// message that names the file as it was named, and leaves the file as it was.
#include "platform/config/textfile.h"
#include "platform/config/userfile.h"
#include "platform/rtf/rtfreader.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ravk;
using namespace ravk::test;
using Problem = UserFileError::Problem;

namespace
{

// What stands at the name the reader is given.
enum class Shape {
    Regular,        // a file of 100 bytes
    Empty,          // a file of no bytes
    LinkToRegular,  // a link to that file
    Fifo,           // a FIFO no one writes to
    LinkToFifo,     // a link to it
    Device,         // /dev/zero: never ends
    Socket,         // a socket bound to the name
    Folder,         // a folder
    Missing,        // nothing
    DanglingLink,   // a link to nothing
    TooLarge,       // a file of 1001 bytes, with a bound of 1000
    GrowsPastBound, // a file that reports no size and holds more than the bound (/proc)
};

// The readers of user-named files.
enum class Reader {
    Whole,     // UserFile::readAll
    Streaming, // UserFile::open, then read() in small pieces
    Later,     // UserFile::readLater, waited for
    Text,      // readTextFile (settings, list and code files)
    Rtf,       // readRtfFileBytes (documents: any size, read up to a cut)
};

constexpr qint64 kBound = 1000;

// What a reader came to: the bytes, or the problem and the message.
struct Outcome {
    bool ok = false;
    QByteArray bytes;
    Problem problem = Problem::None;
    QString message;
};

Outcome readWith(Reader reader, const QString& path)
{
    Outcome out;
    const auto fromError = [&out](const UserFileError& error) {
        out.problem = error.problem;
        out.message = error.message;
    };
    switch (reader) {
    case Reader::Whole: {
        const UserFileRead read = UserFile::readAll(path, kBound);
        out.ok = read.ok();
        out.bytes = read.bytes;
        fromError(read.error);
        break;
    }
    case Reader::Streaming: {
        UserFile file(path, kBound);
        out.ok = file.open();
        char piece[7];
        for (qint64 n = 0; out.ok && (n = file.read(piece, sizeof piece)) != 0;) {
            if (n < 0)
                out.ok = false;
            else
                out.bytes.append(piece, static_cast<qsizetype>(n));
        }
        if (!out.ok)
            out.bytes.clear();
        fromError(file.error());
        break;
    }
    case Reader::Later: {
        QFuture<UserFileRead> future = UserFile::readLater(path, kBound);
        future.waitForFinished();
        const UserFileRead read = future.result();
        out.ok = read.ok();
        out.bytes = read.bytes;
        fromError(read.error);
        break;
    }
    case Reader::Text: {
        QString text;
        UserFileError error;
        out.ok = readTextFile(path, text, kBound, &error);
        out.bytes = text.toUtf8();
        fromError(error);
        break;
    }
    case Reader::Rtf: {
        RtfLimits limits;
        limits.fileBytes = 4096; // what a document shows of a longer file
        bool cut = false;
        out.ok = readRtfFileBytes(path, limits, out.bytes, cut, out.message);
        break;
    }
    }
    return out;
}

QByteArray hundredBytes()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 100; ++i)
        bytes += "line " + QByteArray::number(i) + '\n';
    return bytes.left(100);
}

// The kind of what stands at `path` (the link itself, not its target), and its bytes when it is a
// regular file: what "left as it was" compares.
QString stateOf(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file ") + QString::fromLatin1(readBytes(path).toHex());
    return QStringLiteral("kind %1").arg(st.st_mode & S_IFMT);
}

} // namespace

class TestUserFile : public QObject
{
    Q_OBJECT

  private slots:
    void hostileFiles_data();
    void hostileFiles();
    void linkRefusedWhereLinksAreNone();
    void readLaterAnswersOnTheCallersThread();
    void deviceReadsTheFile();
    void documentLongerThanItsCutIsCut();
};

void TestUserFile::hostileFiles_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("reader");
    QTest::addColumn<int>("problem");   // Problem::None: read
    QTest::addColumn<QString>("words"); // words the message holds

    const std::pair<Reader, const char*> readers[] = {
        {Reader::Whole, "whole"}, {Reader::Streaming, "streaming"},
        {Reader::Later, "later"}, {Reader::Text, "text"},
        {Reader::Rtf, "rtf"},
    };
    struct Case {
        Shape shape;
        const char* name;
        Problem problem;
        const char* words;
    };
    const Case cases[] = {
        {Shape::Regular, "regular file", Problem::None, ""},
        {Shape::Empty, "empty file", Problem::None, ""},
        {Shape::LinkToRegular, "link to a regular file", Problem::None, ""},
        {Shape::Fifo, "FIFO", Problem::NotRegular, "не обычный файл, а канал"},
        {Shape::LinkToFifo, "link to a FIFO", Problem::NotRegular, "не обычный файл, а канал"},
        {Shape::Device, "device", Problem::NotRegular, "не обычный файл, а устройство"},
        {Shape::Socket, "socket", Problem::NotRegular, "не обычный файл, а сокет"},
        {Shape::Folder, "folder", Problem::Directory, "это папка"},
        {Shape::Missing, "missing", Problem::Missing, "не найден"},
        {Shape::DanglingLink, "link to nothing", Problem::Missing, "не найден"},
        {Shape::TooLarge, "too large", Problem::TooLarge, "больше 1000 байт"},
        {Shape::GrowsPastBound, "grows past its bound", Problem::TooLarge, "больше 1000 байт"},
    };
    for (const Case& c : cases) {
        for (const auto& [reader, readerName] : readers) {
            Problem problem = c.problem;
            // A document has no bound: it is read up to its cut.
            if (reader == Reader::Rtf && problem == Problem::TooLarge)
                problem = Problem::None;
            QTest::addRow("%s: %s", c.name, readerName)
                << int(c.shape) << int(reader) << int(problem) << u(c.words);
        }
    }
}

void TestUserFile::hostileFiles()
{
    QFETCH(int, shape);
    QFETCH(int, reader);
    QFETCH(int, problem);
    QFETCH(QString, words);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString regular = dir.filePath(u("codes.txt"));
    QVERIFY(writeBytes(regular, hundredBytes()));
    const QString fifo = dir.filePath(u("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QString path = dir.filePath(u("named.txt"));
    QByteArray content;
    int socketFd = -1;
    const auto closeSocket = qScopeGuard([&] {
        if (socketFd >= 0)
            ::close(socketFd);
    });
    switch (Shape(shape)) {
    case Shape::Regular:
        path = regular;
        content = hundredBytes();
        break;
    case Shape::Empty:
        QVERIFY(writeBytes(path, QByteArray()));
        break;
    case Shape::LinkToRegular:
        QVERIFY(QFile::link(regular, path));
        content = hundredBytes();
        break;
    case Shape::Fifo:
        path = fifo;
        break;
    case Shape::LinkToFifo:
        QVERIFY(QFile::link(fifo, path));
        break;
    case Shape::Device:
        path = u("/dev/zero");
        break;
    case Shape::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(name.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        break;
    }
    case Shape::Folder:
        QVERIFY(QDir(dir.path()).mkdir(u("named.txt")));
        break;
    case Shape::Missing:
        break;
    case Shape::DanglingLink:
        QVERIFY(QFile::link(dir.filePath(u("gone.txt")), path));
        break;
    case Shape::TooLarge:
        content = QByteArray(kBound + 1, 'x');
        QVERIFY(writeBytes(path, content));
        break;
    case Shape::GrowsPastBound:
        path = u("/proc/self/mountinfo");
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() != 0)
            QSKIP("no file of the system that reports no size");
        content = readBytes(path); // the RTF reader's cut is far beyond it
        if (content.size() <= kBound)
            QSKIP("the system's file is not larger than the bound here");
        break;
    }
    const QString before = stateOf(path);

    // On a thread of its own, so that a reader that waits for a FIFO fails here instead of
    // holding the test; the FIFO is then opened for writing to let it go.
    Outcome outcome;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { outcome = readWith(Reader(reader), path); }));
    thread->start();
    if (!thread->wait(10000)) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        thread->wait();
        ::close(writer);
        QFAIL("the reader waited for the file");
    }

    if (Problem(problem) == Problem::None) {
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        if (Shape(shape) !=
            Shape::GrowsPastBound) // its content differs from one reading to the next
            QCOMPARE(outcome.bytes, content);
        QVERIFY(outcome.message.isEmpty());
    } else {
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.bytes.isEmpty());
        if (Reader(reader) != Reader::Rtf)
            QCOMPARE(int(outcome.problem), problem);
        // The file as it was named, never what a link leads to.
        QVERIFY2(outcome.message.contains(u("«") + path + u("»")), qPrintable(outcome.message));
        QVERIFY2(outcome.message.contains(words), qPrintable(outcome.message));
        if (Shape(shape) == Shape::LinkToFifo)
            QVERIFY(!outcome.message.contains(fifo));
    }
    QCOMPARE(stateOf(path), before);
}

// Files of the program's own folders are read with links refused: a link there is not followed,
// even to a regular file.
void TestUserFile::linkRefusedWhereLinksAreNone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u("private.txt"));
    QVERIFY(writeBytes(target, "secret"));
    const QString link = dir.filePath(u("index"));
    QVERIFY(QFile::link(target, link));

    const UserFileRead refused = UserFile::readAll(link, kBound, Links::Refuse);
    QCOMPARE(refused.error.problem, Problem::Link);
    QVERIFY(refused.bytes.isEmpty());
    QVERIFY(refused.error.message.contains(u("«") + link + u("»")));
    QVERIFY(!refused.error.message.contains(target));
    QVERIFY(refused.error.logText.startsWith(link));

    const UserFileRead regular = UserFile::readAll(target, kBound, Links::Refuse);
    QVERIFY(regular.ok());
    QCOMPARE(regular.bytes, QByteArray("secret"));
}

void TestUserFile::readLaterAnswersOnTheCallersThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u("codes.txt"));
    QVERIFY(writeBytes(path, hundredBytes()));
    QObject window;
    QThread* answeredOn = nullptr;
    UserFileRead answer;
    UserFile::readLater(path, kBound, &window, [&](const UserFileRead& read) {
        answeredOn = QThread::currentThread();
        answer = read;
    });
    QTRY_VERIFY(answeredOn != nullptr);
    QCOMPARE(answeredOn, QThread::currentThread());
    QVERIFY(answer.ok());
    QCOMPARE(answer.bytes, hundredBytes());

    // A window gone before the answer: nothing runs.
    bool ran = false;
    {
        QObject gone;
        UserFile::readLater(path, kBound, &gone, [&](const UserFileRead&) { ran = true; });
    }
    QTest::qWait(100);
    QVERIFY(!ran);
}

void TestUserFile::deviceReadsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u("list.lst"));
    QVERIFY(writeBytes(path, "[List]\r\nBase=OKVED\r\n"));
    UserFile file(path, kListFileBytes);
    QVERIFY(file.open());
    QCOMPARE(file.size(), qint64(20));
    QCOMPARE(file.device().readLine(), QByteArray("[List]\r\n"));
    QCOMPARE(file.device().readAll(), QByteArray("Base=OKVED\r\n"));
}

// A document is read up to its cut and said to be cut; the cut is not a refusal.
void TestUserFile::documentLongerThanItsCutIsCut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u("report.rtf"));
    const QByteArray rtf = "{\\rtf1 " + QByteArray(5000, 'a') + "}";
    QVERIFY(writeBytes(path, rtf));
    for (const qint64 cutAt : {qint64(100), rtf.size(), rtf.size() + qint64(1)}) {
        RtfLimits limits;
        limits.fileBytes = cutAt;
        QByteArray data;
        bool cut = false;
        QString error;
        QVERIFY(readRtfFileBytes(path, limits, data, cut, error));
        QCOMPARE(data, rtf.left(cutAt));
        QCOMPARE(cut, cutAt < rtf.size());
    }
}

QTEST_MAIN(TestUserFile)
#include "tst_userfile.moc"
