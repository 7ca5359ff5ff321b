#include "app/Application.h"
#include "app/QelMain.h"
#include "platform/Icons.h"

#include <QFont>
#include <QScreen>

int main(int argc, char** argv)
{
    ravk::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RAVK"));
    QApplication::setApplicationVersion(QStringLiteral(RAVK_VERSION));
    QApplication::setWindowIcon(ravk::programIcon());
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    QApplication::setFont(font);

    // The main window creates the windows that live as long as the program.
    ravk::TQelForm mainWindow;
    if (!mainWindow.FormCreate())
        return 1; // the classifier could not be opened; the user has been told
    // Maximised; the geometry is set first for desktops without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    mainWindow.raiseSplash();
    return QApplication::exec();
}
