#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace ravk
{

// What a second run of the program hands to the one already running: its arguments, and the
// folder it was started in (so that a file named in the arguments means what it meant there).
struct ForwardedRequest {
    QStringList arguments;
    QString workingDirectory;
};

// One run of the program per user, installation and classifier. The first run for a classifier
// holds a lock file and listens on a local socket, both in a private folder of the user's; a
// later run for the same classifier hands its request over that socket and ends, and the first
// run acts on it. Only a peer of the same user is listened to, and only a server of the same user
// is trusted.
class InstanceLink : public QObject
{
    Q_OBJECT

  public:
    enum class Role {
        First,     // this run holds the classifier and serves the later ones
        Forwarded, // the running copy took the request; this run ends
        NoAnswer,  // a running copy holds the classifier but did not take the request
        Alone,     // no private folder could be had: this run goes on without the link
    };

    // `key` names the classifier of this installation (see keyFor); `folder` is the private
    // folder for the lock and the socket (empty: runtimeFolder()).
    explicit InstanceLink(const QString& key, const QString& folder = QString(),
                          QObject* parent = nullptr);
    ~InstanceLink() override;

    // The key of a classifier of the installation whose configuration folder is `configDir`:
    // two installations of one user never meet.
    static QString keyFor(const QString& configDir, const QString& tableName);
    // The user's private folder for the link: "ravk" in $XDG_RUNTIME_DIR, else /tmp/ravk-<uid>;
    // made with permissions 0700 when missing. Empty when it is not a folder of the user's
    // alone (another owner, other permissions, a link), which is never trusted.
    static QString runtimeFolder();

    // Becomes the first run, or hands `request` to the running one, waiting for it up to
    // `waitMs` (it may still be starting).
    Role claim(const ForwardedRequest& request, int waitMs = 10000);
    // Why the role is Alone or NoAnswer, for the error log.
    const QString& problem() const { return m_problem; }
    const QString& socketPath() const { return m_socketPath; }

    // The bytes of a request on the socket, and back; reading refuses anything else.
    static QByteArray encode(const ForwardedRequest& request);
    static bool decode(const QByteArray& bytes, ForwardedRequest& request);

  signals:
    // A later run's request (the first run only).
    void requestReceived(const ForwardedRequest& request);

  private:
    bool listen();
    // Hands the request to the server; false when it did not take it.
    bool forward(const ForwardedRequest& request, int waitMs);
    void acceptPending();
    void readFrom(QLocalSocket* socket);

    QString m_folder;
    QString m_lockPath;
    QString m_socketPath;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket);

// What the user is told when the run that has the classifier open does not take a request.
QString runningCopyMessage(const QString& tableName);

} // namespace ravk
