#include "app/application.h"
#include "app/commandline.h"
#include "app/configstore.h"
#include "app/forwardedrequests.h"
#include "app/instancelink.h"
#include "app/mainwindow.h"
#include "app/messageprompter.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/ui/icons.h"

#include <QDir>
#include <QFont>
#include <QScreen>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ravk::CommandLine command = ravk::parseCommandLine(arguments);
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (command.action) {
    case ravk::CommandLine::Action::Help:
        out << ravk::usageText();
        return 0;
    case ravk::CommandLine::Action::Error:
        err << "ravk: " << command.error << "\n\n" << ravk::usageText();
        return 2;
    case ravk::CommandLine::Action::ListClassifiers:
        return ravk::listClassifiers(ravk::Registry(), out, err);
    case ravk::CommandLine::Action::Run:
        break;
    }
    if (!command.classifier.isEmpty()) {
        const QString problem =
            ravk::requestedClassifierProblem(ravk::Registry(), command.classifier);
        if (!problem.isEmpty()) {
            err << "ravk: " << problem << '\n';
            return 2;
        }
    }

    ravk::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RAVK"));
    QApplication::setApplicationVersion(QStringLiteral(RAVK_VERSION));
    QApplication::setWindowIcon(ravk::programIcon());
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    QApplication::setFont(font);

    // An installation without classifiers gets the first-start window, which installs some.
    if (!app.prepareInstallation())
        return 0;

    // One run per classifier: when another run has this one open, it gets the request and this
    // run ends.
    const QString classifier = ravk::startClassifier(ravk::Registry(), command.classifier);
    ravk::InstanceLink link(ravk::InstanceLink::keyFor(ravk::configDir(), classifier));
    switch (link.claim({arguments, QDir::currentPath()})) {
    case ravk::InstanceLink::Role::Forwarded:
        return 0;
    case ravk::InstanceLink::Role::NoAnswer:
        ravk::appendErrorLog(link.problem());
        ravk::MessagePrompter(nullptr).error(ravk::runningCopyMessage(classifier));
        return 1;
    case ravk::InstanceLink::Role::Alone:
        ravk::appendErrorLog(link.problem());
        break;
    case ravk::InstanceLink::Role::First:
        break;
    }

    // The main window creates the windows that live as long as the program.
    ravk::MainWindow mainWindow;
    mainWindow.setStartClassifier(classifier);
    ravk::ForwardedRequests requests(mainWindow);
    QObject::connect(&link, &ravk::InstanceLink::requestReceived, &requests,
                     &ravk::ForwardedRequests::addForwarded);
    if (!mainWindow.FormCreate())
        return 1; // the classifier could not be opened; the user has been told
    app.holdClassifier(mainWindow.session().classifier.table());
    // Maximised; the geometry is set first for desktops without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    mainWindow.raiseSplash();
    requests.add(command);
    requests.setReady();
    return QApplication::exec();
}
