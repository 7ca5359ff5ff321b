#include "app/Application.h"
#include "app/QelMain.h"
#include "catalog/CatList.h"
#include "report/QelReport.h"
#include "search/QelFindContext.h"

#include <QFont>
#include <QScreen>

int main(int argc, char** argv)
{
    ravk::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RAVK"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    QApplication::setFont(font);

    // The four windows that live as long as the program, in this order.
    ravk::TQelForm mainWindow;
    if (!mainWindow.FormCreate())
        return 0;
    ravk::TListCatalog catalog(&mainWindow);
    ravk::TReportClass report(&mainWindow);
    ravk::TContextFinding contextSearch(&mainWindow);
    mainWindow.setContextSearchWindow(&contextSearch);
    // Maximised; the geometry is set first for desktops without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    mainWindow.raiseSplash();
    return QApplication::exec();
}
