// The main window does no work while the user does nothing: once started on a real classifier it
// paints nothing but the status bar's clock.
#include "app/mainwindow.h"
#include "card/codecard.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/listgrid.h"

#include <QFile>
#include <QMap>
#include <QtTest>
#include <memory>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Counts the paint events of the widgets inside the watched ones, per widget.
class PaintCounter : public QObject
{
  public:
    explicit PaintCounter(QList<const QWidget*> watched) : m_watched(std::move(watched)) {}

    QMap<QString, int> perWidget;
    int total = 0;
    int inside = 0;

    QString seen() const
    {
        QString out;
        for (auto it = perWidget.cbegin(); it != perWidget.cend(); ++it)
            out += QStringLiteral("%1: %2; ").arg(it.key()).arg(it.value());
        return out;
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        ++total;
        const auto* widget = static_cast<const QWidget*>(object);
        QString name = QString::fromLatin1(object->metaObject()->className());
        for (const QObject* o = object; o; o = o->parent()) {
            if (!o->objectName().isEmpty()) {
                name += QLatin1Char(' ') + o->objectName();
                break;
            }
        }
        ++perWidget[name];
        for (const QWidget* w : m_watched) {
            if (w == widget || w->isAncestorOf(widget)) {
                ++inside;
                break;
            }
        }
        return false;
    }

  private:
    QList<const QWidget*> m_watched;
};

} // namespace

class TestIdlePaints : public QObject
{
    Q_OBJECT

  private slots:
    void idleWindowPaintsOnlyTheClock_data();
    void idleWindowPaintsOnlyTheClock();
};

void TestIdlePaints::idleWindowPaintsOnlyTheClock_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // At these sizes the last of the top-level names that fit the names panel is wider than it.
    QTest::newRow("OKPD 640x480") << u("OKPD") << u("okpd2014/OKPD.csv") << QSize(640, 480);
    QTest::newRow("OKPD 700x900") << u("OKPD") << u("okpd2014/OKPD.csv") << QSize(700, 900);
    QTest::newRow("TNVDR 640x480") << u("TNVDR") << u("tnved2022/TNVDR.csv") << QSize(640, 480);
}

void TestIdlePaints::idleWindowPaintsOnlyTheClock()
{
    QFETCH(QString, table);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/") + file;
    if (!QFile::exists(path))
        QSKIP("the real classifier data is not there");
    TestInstallation install(table, rowsFromCsv(path));
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    MainWindow form;
    form.setPrompter(std::make_unique<RecordingPrompter>());
    QVERIFY(form.FormCreate());
    form.resize(size);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Start-up done: what was asked for is painted.
    QTest::qWait(300);

    PaintCounter counter({form.card(), form.listGrid()});
    qApp->installEventFilter(&counter);
    QTest::qWait(1000);
    qApp->removeEventFilter(&counter);

    // The clock repaints the status bar once a second, at most twice in this second.
    QVERIFY2(counter.inside == 0, qPrintable(counter.seen()));
    QVERIFY2(counter.total <= 20, qPrintable(counter.seen()));
}

QTEST_MAIN(TestIdlePaints)
#include "tst_idlepaints.moc"
