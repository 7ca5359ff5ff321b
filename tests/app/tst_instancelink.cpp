// One run of the program per classifier: the lock, the local socket, the request that a later
// run hands over, and who is listened to.
#include "app/instancelink.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ravk;

namespace
{

// Every test uses this one key, so a link made here and one made in LaterRun share the same lock
// and socket names in a given folder.
QString key()
{
    return InstanceLink::keyFor(QStringLiteral("/config/of/test"), QStringLiteral("OKVED"));
}

// A later run, in a thread of its own so that the first run's event loop can answer it.
class LaterRun : public QThread
{
  public:
    // The object is built in the test's thread; run() executes in the new thread, passing waitMs
    // on to claim.
    LaterRun(const QString& folder, ForwardedRequest request, int waitMs)
        : m_folder(folder), m_request(std::move(request)), m_waitMs(waitMs)
    {
    }
    // Written by run() in the worker thread and read by the test only once isFinished() is true;
    // it stays Alone until run() has set it.
    InstanceLink::Role role = InstanceLink::Role::Alone;

  protected:
    void run() override
    {
        // The link is made and destroyed inside run(), so it lives wholly in the worker thread and
        // is gone by the time isFinished() is true.
        InstanceLink link(key(), m_folder);
        role = link.claim(m_request, m_waitMs);
    }

  private:
    QString m_folder;
    ForwardedRequest m_request;
    int m_waitMs;
};

// Returns the permission bits of the path itself: lstat does not follow a symbolic link. Its
// result is not checked, so on a missing path the zeroed st gives 0.
mode_t modeOf(const QString& path)
{
    // Value-initialised, so a failed lstat leaves every field zero.
    struct stat st {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits: a directory of mode 040700 gives 0700.
    return st.st_mode & 07777;
}

} // namespace

class TestInstanceLink : public QObject
{
    Q_OBJECT

  private slots:
    void requestRoundTrip_data();
    void requestRoundTrip();
    void damagedRequestIsRefused_data();
    void damagedRequestIsRefused();
    void privateFolder_data();
    void privateFolder();
    void laterRunHandsItsRequestOver();
    void classifiersAndInstallationsDoNotMeet();
    void silentHolderGivesNoAnswer();
    void lockOfADeadRunIsTakenOver();
    void anotherUserIsNotListenedTo();
};

// Rows cover an empty list, plain ASCII arguments, and non-ASCII text with inner and outer blanks
// and an empty string, all of which must come back unchanged.
void TestInstanceLink::requestRoundTrip_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("a code") << QStringList{u("--code"), u("01.11.11")};
    QTest::newRow("cyrillic, blanks, empty")
        << QStringList{u("-c"), u("ОКПД"), u("--code= A 01 "), QString()};
}

void TestInstanceLink::requestRoundTrip()
{
    QFETCH(QStringList, arguments);
    // The working directory holds non-ASCII letters too, so both fields are checked for a lossless
    // round trip.
    const ForwardedRequest sent{arguments, u("/home/пользователь/списки")};
    ForwardedRequest got;
    QVERIFY(InstanceLink::decode(InstanceLink::encode(sent), got));
    QCOMPARE(got.arguments, sent.arguments);
    QCOMPARE(got.workingDirectory, sent.workingDirectory);
}

void TestInstanceLink::damagedRequestIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every damaged row below starts from this valid encoding, so each differs from a request that
    // decodes only by the change its row name gives.
    const QByteArray good = InstanceLink::encode({{u("--code"), u("A")}, u("/tmp")});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("length only") << good.left(4);
    // Both a request one byte short and one with a byte added must be refused, so decode accepts
    // only the exact length.
    QTest::newRow("cut") << good.left(good.size() - 1);
    QTest::newRow("a byte more") << good + 'x';
    QByteArray magic = good;
    magic[4] = 'X';
    QTest::newRow("another program's") << magic;
    QByteArray version = good;
    version[11] = 9;
    QTest::newRow("another version") << version;
    QByteArray huge = good;
    huge[0] = 0x7F;
    QTest::newRow("length beyond the limit") << huge;
    // Text of another protocol reaching the socket must be refused as well.
    QTest::newRow("text") << QByteArray("GET / HTTP/1.0\r\n\r\n");
}

void TestInstanceLink::damagedRequestIsRefused()
{
    QFETCH(QByteArray, bytes);
    ForwardedRequest got;
    QVERIFY(!InstanceLink::decode(bytes, got));
}

void TestInstanceLink::privateFolder_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("made with 0700") << u("none") << true;
    QTest::newRow("there already, 0700") << u("private") << true;
    QTest::newRow("there, readable by others") << u("open") << false;
    QTest::newRow("a link to a private folder") << u("link") << false;
    QTest::newRow("a file") << u("file") << false;
}

void TestInstanceLink::privateFolder()
{
    QFETCH(QString, setUp);
    QFETCH(bool, trusted);
    QTemporaryDir runtime; // 0700, as a runtime folder is
    QVERIFY(runtime.isValid());
    // The scope guard puts the variable back on any exit, including an early return from a failed
    // QVERIFY, so later tests see the old value.
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&old] { qputenv("XDG_RUNTIME_DIR", old); });
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // When trusted, runtimeFolder() must return exactly this path, the "ravk" folder under
    // XDG_RUNTIME_DIR.
    const QString folder = runtime.filePath(QStringLiteral("ravk"));
    // With "none" nothing is made here, so runtimeFolder() has to create the folder itself.
    if (setUp == QLatin1String("private") || setUp == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(),
                         setUp == QLatin1String("open") ? 0755 : 0700),
                 0);
    } else if (setUp == QLatin1String("link")) {
        QVERIFY(QDir().mkdir(runtime.filePath(QStringLiteral("elsewhere"))));
        // A symbolic link by the folder's name, pointing to a real folder; it must not be
        // accepted.
        QVERIFY(QFile::link(runtime.filePath(QStringLiteral("elsewhere")), folder));
    } else if (setUp == QLatin1String("file")) {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(InstanceLink::runtimeFolder(), trusted ? folder : QString());
    // In the trusted rows, including "none" where runtimeFolder() made the folder, its mode must
    // be 0700 exactly.
    if (trusted)
        QCOMPARE(static_cast<int>(modeOf(folder)), 0700);
    // No place to trust: the run goes on alone and says why.
    if (!trusted) {
        // Made without a folder, so the link relies on runtimeFolder(), which is empty here; claim
        // must return Alone with a problem text.
        InstanceLink link(key());
        QCOMPARE(link.claim({}, 100), InstanceLink::Role::Alone);
        QVERIFY(!link.problem().isEmpty());
    }
}

void TestInstanceLink::laterRunHandsItsRequestOver()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    InstanceLink first(key(), folder.path());
    QCOMPARE(first.claim({}), InstanceLink::Role::First);
    // A First claim must have created the socket file in the given folder.
    QVERIFY(QFileInfo(first.socketPath()).exists());
    // The spy is set up before the later run starts, so its one request is recorded.
    QSignalSpy received(&first, &InstanceLink::requestReceived);

    LaterRun later(folder.path(), {{u("--code"), u("A 01")}, u("/home/user")}, 5000);
    later.start();
    // QTRY_VERIFY spins this thread's event loop, which lets the first link accept and answer
    // while the later run waits inside claim; blocking on the thread would leave it unanswered.
    QTRY_VERIFY(later.isFinished());
    QCOMPARE(later.role, InstanceLink::Role::Forwarded);
    QCOMPARE(received.size(), 1);
    // The signal's first argument is the decoded request, which must match what the later run
    // sent.
    const auto request = received.at(0).at(0).value<ForwardedRequest>();
    QCOMPARE(request.arguments, (QStringList{u("--code"), u("A 01")}));
    QCOMPARE(request.workingDirectory, u("/home/user"));

    // The socket is readable and writable by its owner alone.
    QCOMPARE(static_cast<int>(modeOf(first.socketPath()) & 077), 0);
}

void TestInstanceLink::classifiersAndInstallationsDoNotMeet()
{
    const QString okved = InstanceLink::keyFor(u("/a"), u("OKVED"));
    // A trailing slash on the installation path gives the same key; another classifier or
    // installation gives another.
    QCOMPARE(InstanceLink::keyFor(u("/a/"), u("OKVED")), okved);
    QVERIFY(InstanceLink::keyFor(u("/a"), u("OKPD")) != okved);
    QVERIFY(InstanceLink::keyFor(u("/b"), u("OKVED")) != okved);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    InstanceLink first(okved, folder.path());
    QCOMPARE(first.claim({}), InstanceLink::Role::First);
    InstanceLink other(InstanceLink::keyFor(u("/a"), u("OKPD")), folder.path());
    // Same folder, another key: the second link gets its own lock and socket and is First too.
    QCOMPARE(other.claim({}, 100), InstanceLink::Role::First);
}

// A run that holds the classifier but never answers (its lock is there, its socket is not):
// the later run waits its time and gives up.
void TestInstanceLink::silentHolderGivesNoAnswer()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // With the lock taken under this name and no socket beside it, the later link can neither
    // become First nor reach a listener.
    QLockFile held(folder.filePath(key() + QStringLiteral(".lock")));
    QVERIFY(held.tryLock(0));
    InstanceLink later(key(), folder.path());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(later.claim({{u("--code"), u("A")}, QString()}, 600), InstanceLink::Role::NoAnswer);
    // The 600 ms wait must really be spent; 500 leaves a margin for timer granularity.
    QVERIFY(timer.elapsed() >= 500);
    QVERIFY(!later.problem().isEmpty());
}

void TestInstanceLink::lockOfADeadRunIsTakenOver()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The lock file of a run that has ended without removing it, with its socket file.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    QVERIFY(dead > 0);
    ::waitpid(dead, nullptr, 0);
    QFile lock(folder.filePath(key() + QStringLiteral(".lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Written by hand with the dead pid and this machine's host name, one per line, so the lock
    // looks held by a run on this host that no longer exists.
    lock.write(QByteArray::number(dead) + "\nravk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // An empty regular file is left at the socket's name; the forwarded run below shows the next
    // link listens there anyway.
    QFile socket(folder.filePath(key() + QStringLiteral(".socket")));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    InstanceLink next(key(), folder.path());
    // claim must take the lock of the ended run over within 2000 ms.
    QCOMPARE(next.claim({}, 2000), InstanceLink::Role::First);
    LaterRun later(folder.path(), {{u("--code"), u("B")}, QString()}, 5000);
    QSignalSpy received(&next, &InstanceLink::requestReceived);
    later.start();
    QTRY_VERIFY(later.isFinished());
    QCOMPARE(later.role, InstanceLink::Role::Forwarded);
    QCOMPARE(received.size(), 1);
}

// A process of another user that reaches the socket is not listened to: no request, no answer.
void TestInstanceLink::anotherUserIsNotListenedTo()
{
    // Switching to another user id with setuid needs the superuser; without it the test is
    // skipped.
    if (::geteuid() != 0)
        QSKIP("a process of another user needs the superuser to start it");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder is opened to 0755 and the socket to 0777 below, so the other user can connect and
    // only the link's own check can keep the request out.
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    InstanceLink first(key(), folder.path());
    QCOMPARE(first.claim({}), InstanceLink::Role::First);
    // Opened to everyone here, to reach the check behind the folder and the socket's own
    // permissions.
    QCOMPARE(::chmod(QFile::encodeName(first.socketPath()).constData(), 0777), 0);
    QSignalSpy received(&first, &InstanceLink::requestReceived);

    const QByteArray request = InstanceLink::encode({{u("--code"), u("A")}, QString()});
    const QByteArray path = QFile::encodeName(first.socketPath());
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit codes: 0 no answer, 1 answered, 2 could not try.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // The child uses only POSIX calls and leaves with _exit, which runs no exit handlers and
        // flushes no buffers of the parent's copy.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path is cut to leave room for a final zero byte; the address was zero-filled, so it
        // stays terminated.
        std::memcpy(
            address.sun_path, path.constData(),
            std::min<size_t>(static_cast<size_t>(path.size()), sizeof address.sun_path - 1));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(2);
        // A failed or short write ends with 0, as no answer can have come.
        if (::write(fd, request.constData(), static_cast<size_t>(request.size())) != request.size())
            ::_exit(0);
        // Exit 1 only when a byte comes back; a closed connection or a read error gives 0.
        char answer = 0;
        ::_exit(::read(fd, &answer, 1) == 1 ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = -1;
    bool ended = false; // reaped once: the check is made again after the wait
    // WNOHANG polls without blocking the event loop; once the child is reaped, ended keeps the
    // condition true, as a second waitpid on it would fail.
    QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(child, &status, WNOHANG) == child), 10000);
    QVERIFY(WIFEXITED(status));
    // 0 means it connected, wrote and got no answer; 2 would mean it could not switch user or
    // connect.
    QCOMPARE(WEXITSTATUS(status), 0);
    // Gives the event loop a moment to deliver any late requestReceived before checking that none
    // came.
    QTest::qWait(100);
    QCOMPARE(received.size(), 0);
}

QTEST_GUILESS_MAIN(TestInstanceLink)
#include "tst_instancelink.moc"
