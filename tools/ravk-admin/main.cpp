// ravk-admin: prepares an installation of the program and its classifier databases.

#include "install/adminerror.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "install/installation.h"
#include "platform/database.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTextStream>
#include <cstdio>

using namespace ravk::admin;

namespace
{

const char kUsage[] =
    "Usage:\n"
    "  ravk-admin init\n"
    "      Create the configuration, the registry entries, the empty catalogue, the work folder\n"
    "      and the help file. An existing installation is kept.\n"
    "  ravk-admin import --table NAME --from DIR --output FILE [--encoding utf-8|windows-1251]\n"
    "      Build an encrypted classifier database from DIR/NAME.csv and its side-table CSV files\n"
    "      (UTF-8 unless told otherwise; cp1251 names Windows-1251 too). A side table without a\n"
    "      file is created empty. Every rule violation is reported as FILE:LINE: reason; nothing\n"
    "      is written then.\n"
    "  ravk-admin install --table NAME --db FILE [--help FILE]\n"
    "      Register a classifier database (it must open with this installation's key).\n"
    "  ravk-admin demo [--codes N]\n"
    "      Build and register all fourteen classifiers from demonstration data (about N codes "
    "each).\n"
    "  ravk-admin status\n"
    "      Show what is installed and where; exits with 3 when there is no installation.\n"
    "  ravk-admin --help\n";

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString& message)
{
    err() << "ravk-admin: " << message << Qt::endl;
    return 1;
}

// Options of the form "--name value"; anything else is an error.
bool parseOptions(const QStringList& args, const QStringList& allowed,
                  QMap<QString, QString>& options, QString& error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QStringLiteral("--")) || !allowed.contains(arg.mid(2))) {
            error = QStringLiteral("unexpected argument \"%1\"").arg(arg);
            return false;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(arg);
            return false;
        }
        options.insert(arg.mid(2), args[++i]);
    }
    return true;
}

int run(const QStringList& args)
{
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h") ||
        args[0] == QLatin1String("help")) {
        out() << kUsage;
        out().flush();
        return args.isEmpty() ? 1 : 0;
    }
    const QString command = args[0];
    const QStringList rest = args.mid(1);
    QMap<QString, QString> options;
    QString error;

    if (command == QLatin1String("init")) {
        if (!parseOptions(rest, {}, options, error))
            return fail(error);
        initInstallation();
        out() << statusText();
        return 0;
    }
    if (command == QLatin1String("import")) {
        if (!parseOptions(rest,
                          {QStringLiteral("table"), QStringLiteral("from"),
                           QStringLiteral("output"), QStringLiteral("encoding")},
                          options, error))
            return fail(error);
        for (const char* name : {"table", "from", "output"}) {
            if (options.value(QString::fromLatin1(name)).isEmpty())
                return fail(QStringLiteral("import needs --%1").arg(QString::fromLatin1(name)));
        }
        const std::optional<CsvEncoding> encoding =
            csvEncodingFromName(options.value(QStringLiteral("encoding"), QStringLiteral("utf-8")));
        if (!encoding)
            return fail(QStringLiteral("unknown encoding \"%1\"; use utf-8 or windows-1251")
                            .arg(options[QStringLiteral("encoding")]));
        const QByteArray key = installedDatabaseKey();
        QElapsedTimer timer;
        timer.start();
        const ImportSummary summary =
            importClassifier(options[QStringLiteral("table")], options[QStringLiteral("from")],
                             options[QStringLiteral("output")], key, *encoding);
        out() << QStringLiteral("%1: %2 codes written to %3 in %4 ms (%5-byte pages)")
                     .arg(options[QStringLiteral("table")])
                     .arg(summary.codes)
                     .arg(options[QStringLiteral("output")])
                     .arg(timer.elapsed())
                     .arg(summary.pageSize);
        if (!summary.sideTables.isEmpty())
            out() << QStringLiteral(" (side tables: %1)")
                         .arg(summary.sideTables.join(QStringLiteral(", ")));
        out() << Qt::endl;
        for (const QString& side : summary.emptySideTables)
            out() << QStringLiteral("%1: no %1.csv, the table is created empty").arg(side)
                  << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("install")) {
        if (!parseOptions(rest,
                          {QStringLiteral("table"), QStringLiteral("db"), QStringLiteral("help")},
                          options, error))
            return fail(error);
        if (options.value(QStringLiteral("table")).isEmpty() ||
            options.value(QStringLiteral("db")).isEmpty())
            return fail(QStringLiteral("install needs --table and --db"));
        installClassifier(options[QStringLiteral("table")], options[QStringLiteral("db")],
                          options.value(QStringLiteral("help")));
        const QString table = options[QStringLiteral("table")];
        out() << QStringLiteral("%1 registered (%2-byte pages)")
                     .arg(table)
                     .arg(ravk::Registry().readString(ravk::classifierKey(table),
                                                      QStringLiteral("PageSize")))
              << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("demo")) {
        if (!parseOptions(rest, {QStringLiteral("codes")}, options, error))
            return fail(error);
        int codes = kDefaultDemoCodes;
        if (options.contains(QStringLiteral("codes"))) {
            bool ok = false;
            codes = options[QStringLiteral("codes")].toInt(&ok);
            if (!ok || codes < 1)
                return fail(QStringLiteral("--codes needs a positive number"));
        }
        QElapsedTimer timer;
        timer.start();
        installDemo(codes);
        out() << QStringLiteral("Demonstration classifiers built in %1 ms.").arg(timer.elapsed())
              << Qt::endl;
        out() << statusText();
        return 0;
    }
    if (command == QLatin1String("status")) {
        if (!parseOptions(rest, {}, options, error))
            return fail(error);
        out() << statusText();
        return isInstalled() ? 0 : 3;
    }
    err() << kUsage;
    return fail(QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    try {
        return run(args);
    } catch (const AdminError& e) {
        out().flush();
        for (const QString& message : e.messages())
            err() << message << '\n';
        err().flush();
        return 1;
    } catch (const ravk::DatabaseError& e) {
        out().flush();
        return fail(e.message());
    } catch (const std::exception& e) {
        out().flush();
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
