/*
 * Keeps one running copy per key, the configuration folder plus a classifier, and lets a later run
 * hand its command line to that copy. claim takes a lock file in a private runtime folder. The
 * holder listens on a socket beside the lock; any other run forwards its request there and waits
 * for a one-byte acceptance, retrying until its deadline. A request travels as a 4-byte length
 * followed by a QDataStream body with a fixed magic and version. On the listening side, readFrom
 * gathers bytes until the frame is whole, decodes it, answers and emits requestReceived. Both ends
 * check through SO_PEERCRED that the peer is the same user.
 */
#include "instancelink.h"

#include "classifier/classifiers.h"
#include "platform/utf8.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk
{

namespace
{

constexpr quint32 kMagic = 0x5241564B; // "RAVK"
constexpr quint32 kVersion = 1;
// A request is a few arguments; anything longer is not one.
constexpr qint64 kMaxRequest = 1 << 20;
// The one byte the listener writes back after a request decodes; forward counts the hand-over as
// done only on reading it.
constexpr char kAccepted = 'A';
// A connection that has not delivered its request in this time is dropped.
constexpr int kReadTimeoutMs = 5000;

// Whether `path` is a folder of this user's that no one else can enter or change.
bool privateFolder(const QString& path)
{
    struct stat st {
    };
    // lstat does not follow a symbolic link, so a link pointing at a private folder fails the
    // S_ISDIR test.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // No group or other permission bits may be set: mode 0700 passes, 0750 fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Whether no one else can replace an entry of `path`: it belongs to this user or to the system,
// and others may not write in it, or only under the sticky bit (as in /tmp).
bool safeParent(const QString& path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return false;
    // For example, /tmp with mode 1777 passes thanks to the sticky bit, while a folder with mode
    // 0775 and no sticky bit fails.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

} // namespace

// A socket without a descriptor, or whose credentials cannot be read, counts as someone else.
bool peerIsThisUser(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    struct ucred cred {
    };
    socklen_t length = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::geteuid();
}

QString runningCopyMessage(const QString& tableName)
{
    return u("Программа уже работает с классификатором «%1», но не отвечает.\n"
             "Дождитесь, пока она освободится, или закройте её и запустите программу снова.")
        .arg(shortTitleOf(tableName));
}

// With no usable folder, the paths stay empty and claim answers Role::Alone without touching the
// filesystem.
InstanceLink::InstanceLink(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? runtimeFolder() : folder)
{
    if (!m_folder.isEmpty()) {
        m_lockPath = m_folder + QLatin1Char('/') + key + QStringLiteral(".lock");
        m_socketPath = m_folder + QLatin1Char('/') + key + QStringLiteral(".socket");
    }
}

InstanceLink::~InstanceLink()
{
    if (m_server)
        m_server->close(); // removes the socket file before the lock goes
}

// The folder is made absolute and cleaned so that different spellings of one path give the same
// key. The result is the first 16 hex characters of its SHA-256, a dash and the table name.
QString InstanceLink::keyFor(const QString& configDir, const QString& tableName)
{
    const QString folder = QDir::cleanPath(QFileInfo(configDir).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash.left(16)) + QLatin1Char('-') + tableName;
}

// XDG_RUNTIME_DIR is used only when it is this user's private folder; otherwise
// /tmp/ravk-<effective uid> is used. An empty result means no folder passed the checks.
QString InstanceLink::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString parent;
    QString folder;
    if (!runtime.isEmpty() && privateFolder(runtime)) {
        parent = runtime;
        folder = runtime + QStringLiteral("/ravk");
    } else {
        parent = QStringLiteral("/tmp");
        folder = QStringLiteral("/tmp/ravk-%1").arg(::geteuid());
    }
    // A parent where others could swap entries is refused before anything is created in it.
    if (!safeParent(parent))
        return QString();
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // The result of mkdir is not checked. A folder that already exists is accepted only if
    // privateFolder holds, so one made by another user is rejected by the owner check.
    return privateFolder(folder) ? folder : QString();
}

// The 4-byte length in front counts only the body. decode and readFrom rely on this to know when a
// frame is complete.
QByteArray InstanceLink::encode(const ForwardedRequest& request)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // A fixed stream version keeps both runs writing and reading the body the same way.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << request.arguments << request.workingDirectory;
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << static_cast<quint32>(body.size());
    return framed + body;
}

// The length must match the bytes exactly, and the body must end right after the working
// directory. The output request is written only when every check passes.
bool InstanceLink::decode(const QByteArray& bytes, ForwardedRequest& request)
{
    if (bytes.size() < 4 || bytes.size() > kMaxRequest + 4)
        return false;
    QDataStream frame(bytes);
    quint32 size = 0;
    frame >> size;
    // The length must equal the rest exactly, so a short or over-long buffer is refused before the
    // body is read.
    if (static_cast<qint64>(size) != bytes.size() - 4)
        return false;
    QDataStream in(bytes.mid(4));
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    ForwardedRequest r;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return false;
    in >> r.arguments >> r.workingDirectory;
    // atEnd refuses trailing bytes after the last field, and a status other than Ok catches a
    // truncated field.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    request = std::move(r);
    return true;
}

// Returns First when the lock is taken and the socket listens, and Alone when no lock or no socket
// can be had. It returns Forwarded when a running copy accepted the request, and NoAnswer once
// waitMs has passed without an acceptance.
InstanceLink::Role InstanceLink::claim(const ForwardedRequest& request, int waitMs)
{
    if (m_folder.isEmpty()) {
        m_problem = QStringLiteral("no private folder for the lock of the classifier");
        return Role::Alone;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Held for the whole run, however long: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    QDeadlineTimer deadline(waitMs);
    while (true) {
        // A lock taken while the socket cannot listen still gives Alone: the run goes on without
        // receiving requests.
        if (m_lock->tryLock(0))
            return listen() ? Role::First : Role::Alone;
        // Any error other than "held by someone else" means the lock file cannot be used at all,
        // so there is nothing to wait for.
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_problem = QStringLiteral("cannot make the lock file ") + m_lockPath;
            return Role::Alone;
        }
        // Another run holds the classifier; it listens as soon as it has the lock.
        if (forward(request, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            return Role::Forwarded;
        // A problem set by forward, such as a socket owned by another user, is kept over the
        // generic message.
        if (deadline.hasExpired()) {
            if (m_problem.isEmpty())
                m_problem = QStringLiteral("the running copy did not answer on ") + m_socketPath;
            return Role::NoAnswer;
        }
        // A pause between rounds, so a holder that has not yet listened does not face a busy loop
        // of connection attempts.
        QThread::msleep(100);
    }
}

// Called only after this run holds the lock, so no live run can own the socket path being removed.
bool InstanceLink::listen()
{
    // The lock is ours: a socket file left by a run that died goes.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    // Lets only this user connect through the socket file. peerIsThisUser still checks each peer
    // after that.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_problem = QStringLiteral("cannot listen on ") + m_socketPath + QStringLiteral(": ") +
                    m_server->errorString();
        // On failure the server is deleted and set to null, so the destructor does not close it.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceLink::acceptPending);
    return true;
}

// Returns true only when the running copy wrote the acceptance byte back. Every other outcome lets
// claim try again until its deadline.
bool InstanceLink::forward(const ForwardedRequest& request, int waitMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // The wait is capped at 500 ms, so a socket that is not there yet returns quickly to claim's
    // retry loop.
    if (!socket.waitForConnected(std::min(waitMs, 500)))
        return false;
    // The request is not sent to a socket served by another user.
    if (!peerIsThisUser(socket)) {
        m_problem = QStringLiteral("the socket is served by another user: ") + m_socketPath;
        return false;
    }
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    // The answer comes when the running copy's event loop has taken the request: it may be busy
    // for a moment.
    QDeadlineTimer deadline(waitMs);
    // The loop ends on its deadline, on a dropped connection or on a failed wait; the read below
    // then fails and gives false.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAccepted;
}

// Drains every queued connection. Peers of other users are aborted at once; the rest are read as
// data arrives.
void InstanceLink::acceptPending()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Aborted before anything is read from it.
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The timer is a child of the socket, so it goes away with the socket; a peer that stalls
        // is cut off after 5 seconds.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket); // what came before the connection was taken
    }
}

// The bytes received so far live in the socket's "request" property between readyRead calls, so a
// frame split across reads is joined.
void InstanceLink::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    // More than the largest possible frame is cut off without being read further.
    if (buffer.size() > kMaxRequest + 4) {
        socket->abort();
        return;
    }
    if (buffer.size() >= 4) {
        QDataStream frame(buffer);
        quint32 size = 0;
        frame >> size;
        // A length header above the limit is refused as soon as the first 4 bytes are here,
        // without waiting for the body.
        if (size > kMaxRequest) {
            socket->abort();
            return;
        }
        // A buffer shorter than length plus 4 falls through and is stored to wait for more bytes.
        if (buffer.size() >= static_cast<qint64>(size) + 4) {
            ForwardedRequest request;
            // Bytes beyond the frame make the request invalid. No acceptance is written then, so
            // the sender reads no answer.
            const bool ok =
                buffer.size() == static_cast<qint64>(size) + 4 && decode(buffer, request);
            if (ok) {
                socket->write(&kAccepted, 1);
                socket->flush();
            }
            // Each connection carries one request; it is closed whether or not the request
            // decoded.
            socket->disconnectFromServer();
            socket->setProperty("request", QByteArray());
            // The signal comes after the answer has been flushed, so the sending run is not kept
            // waiting while this copy acts on the request.
            if (ok)
                emit requestReceived(request);
            return;
        }
    }
    // Incomplete: the bytes are kept for the next readyRead.
    socket->setProperty("request", buffer);
}

} // namespace ravk
