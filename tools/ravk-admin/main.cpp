// ravk-admin: prepares an installation of the program and its classifier databases. The work is
// done by src/install, which the program's installer window shares; this is its command line.

#include "classifier/classifiernames.h"
#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/csvsniffer.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace ravk::admin;

namespace
{

// The top-level usage text, printed for no arguments, for -h or --help, for help without a known
// command, and for unknown commands. The literals are UTF-8 and go through text() before printing.
const char kUsage[] =
    "Использование: ravk-admin КОМАНДА [ПАРАМЕТРЫ]\n"
    "Готовит установку RAVK: настройки, каталог списков и базы данных классификаторов.\n"
    "\n"
    "Команды:\n"
    "  init      создать настройки, каталог, рабочую папку и справку\n"
    "  import    собрать базу данных классификатора из файлов CSV или из таблицы издателя\n"
    "  install   зарегистрировать базу данных классификатора\n"
    "  demo      установить все четырнадцать классификаторов с демонстрационными данными\n"
    "  status    показать, что установлено и где\n"
    "\n"
    "Справка по команде: ravk-admin КОМАНДА --help (или ravk-admin help КОМАНДА).\n";

// The help texts of the commands, looked up by commandHelp; each starts with its own usage line.
const char kInitHelp[] =
    "Использование: ravk-admin init\n"
    "Создает папку настроек и в ней реестр установки (registry.ini) с путями и ключом баз\n"
    "данных, а в папке данных ($XDG_DATA_HOME/ravk) пустой каталог списков (Catalog.db),\n"
    "рабочую папку и файл справки. Имеющаяся установка сохраняется: записанные значения\n"
    "реестра и строки каталога остаются.\n";

const char kImportHelp[] =
    "Использование: ravk-admin import --table КЛАССИФИКАТОР --from ПАПКА|ФАЙЛ --output ФАЙЛ\n"
    "                                [--encoding КОДИРОВКА] [--edition МЕТКА]\n"
    "                                [--columns СТОЛБЦЫ] [--separator ЗНАК] [--sheet ЛИСТ]\n"
    "Собирает зашифрованную базу данных классификатора.\n"
    "Из папки: файл ПАПКА/ТАБЛИЦА.csv в формате программы и файлы его вспомогательных\n"
    "таблиц (например, TNVDR_UNIT.csv); таблица без файла создается пустой.\n"
    "Из файла: таблица в том виде, в каком ее дает издатель классификатора (CSV или книга\n"
    ".xlsx): столбцы кода, наименования и, если есть, текстовых столбцов. Уровни и\n"
    "родители выводятся из кодов по правилам классификатора (ОКВЭД, ОКПД, ОКДП, ТН ВЭД РФ);\n"
    "разделы, которых нет в таблице, берутся по границам разделов редакции.\n"
    "  --table КЛАССИФИКАТОР  имя таблицы (OKVED, OKPD, TNVDR ...) или краткое название\n"
    "                         (ОКВЭД, ОКПД, \"ТН ВЭД РФ\" ...), в любом регистре\n"
    "  --from ПАПКА|ФАЙЛ      папка с файлами CSV или файл таблицы издателя\n"
    "  --output ФАЙЛ          файл базы данных, который будет записан\n"
    "  --encoding КОДИРОВКА   utf-8, windows-1251 (cp1251) или cp866; для папки по умолчанию\n"
    "                         utf-8, для файла определяется по его содержимому\n"
    "  --edition МЕТКА        метка редакции, которая записывается в базу вместе с\n"
    "                         источником и датой импорта (по умолчанию имя папки или файла)\n"
    "  --columns СТОЛБЦЫ      для файла: что в каком столбце, номера с 1, например\n"
    "                         code=1,name=2,GROUP_NAME=3 (текстовые столбцы: GROUP_NAME и ISKL\n"
    "                         в ОКВЭД, Include и Exclude в ОКПД, PRIM в ТН ВЭД РФ); без\n"
    "                         параметра столбцы определяются по содержимому и заголовкам\n"
    "  --separator ЗНАК       для файла CSV: ; , | или tab; без параметра определяется по файлу\n"
    "  --sheet ЛИСТ           для книги .xlsx: лист (по умолчанию первый)\n"
    "Файлы CSV в формате программы: поля через запятую, первая строка - имена столбцов:\n"
    "K_O_D, NUM_UR, REL_KOD, INTERPRET, затем текстовые столбцы классификатора. Каждое\n"
    "нарушение правил выводится как ФАЙЛ:СТРОКА: причина; тогда ничего не записывается.\n"
    "На терминале импорт дольше секунды показывает строку хода работы.\n";

const char kInstallHelp[] =
    "Использование: ravk-admin install --table КЛАССИФИКАТОР --db ФАЙЛ [--help-file ФАЙЛ] "
    "[--replace]\n"
    "Регистрирует базу данных классификатора (она должна открываться ключом этой установки)\n"
    "и переносит в реестр записанные в нее при импорте метку редакции, дату и папку\n"
    "источника.\n"
    "  --table КЛАССИФИКАТОР  имя таблицы или краткое название классификатора\n"
    "  --db ФАЙЛ              база данных, собранная командой import\n"
    "  --help-file ФАЙЛ       документация классификатора (команда программы «Документация»;\n"
    "                         прежнее написание --help ФАЙЛ тоже принимается)\n"
    "  --replace              заменить уже установленный классификатор; без этого параметра\n"
    "                         установленный классификатор не заменяется\n"
    "Классификатор, открытый в работающей программе, не заменяется.\n";

const char kDemoHelp[] =
    "Использование: ravk-admin demo [--codes N] [--replace]\n"
    "Собирает и регистрирует все четырнадцать классификаторов с демонстрационными данными\n"
    "(около N кодов в каждом, по умолчанию 600) и добавляет в каталог образец отчета.\n"
    "Создает установку, если ее нет.\n"
    "  --codes N    размер каждого классификатора\n"
    "  --replace    заменить уже установленные классификаторы; без этого параметра при\n"
    "               установленных классификаторах ничего не делается\n";

const char kStatusHelp[] =
    "Использование: ravk-admin status\n"
    "Показывает, что установлено и где, и для каждого классификатора его редакцию, дату\n"
    "импорта и папку источника. Код завершения 3, если установки нет.\n";

// The help literals hold Cyrillic as UTF-8 bytes, so they are converted explicitly rather than
// through the local 8-bit codec.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QTextStream& out()
{
    // A function-local static gives one stream per standard channel, created on first use, so
    // buffered text from all callers stays in order.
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
    // Standard output is flushed first so that everything already printed appears before the error
    // line; the returned 1 becomes the exit status.
    out().flush();
    err() << "ravk-admin: " << message << Qt::endl;
    return 1;
}

// The help of a command; empty for no command.
QString commandHelp(const QString& command)
{
    static const QMap<QString, const char*> help{{QStringLiteral("init"), kInitHelp},
                                                 {QStringLiteral("import"), kImportHelp},
                                                 {QStringLiteral("install"), kInstallHelp},
                                                 {QStringLiteral("demo"), kDemoHelp},
                                                 {QStringLiteral("status"), kStatusHelp}};
    // Unknown commands give an empty string, which run uses as its test for a valid command.
    const auto it = help.constFind(command);
    return it == help.constEnd() ? QString() : text(*it);
}

bool isHelp(const QString& arg)
{
    // Only exact matches count; -help or --HELP are ordinary arguments.
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// Options of the form "--name value" and flags "--name"; anything else is an error.
bool parseOptions(const QStringList& args, const QStringList& allowed, const QStringList& flags,
                  QMap<QString, QString>& options, QString& error)
{
    // Flags are tested before value options, so a name in both lists is treated as a flag. For
    // example, --table OKVED --replace inserts table=OKVED and replace with an empty value. A
    // repeated option keeps its last value, and the word after a value option becomes its value
    // even when it starts with --.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const QString name = arg.mid(2);
        if (arg.startsWith(QStringLiteral("--")) && flags.contains(name)) {
            options.insert(name, QString());
            continue;
        }
        if (!arg.startsWith(QStringLiteral("--")) || !allowed.contains(name)) {
            error = QStringLiteral("неожиданный параметр «%1»").arg(arg);
            return false;
        }
        // A value option given as the last argument is an error rather than an empty value.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("после %1 нужно значение").arg(arg);
            return false;
        }
        options.insert(name, args[++i]);
    }
    return true;
}

// The table of the classifier named by --table, or an error.
bool tableOption(const QMap<QString, QString>& options, QString& table, QString& error)
{
    const QString given = options.value(QStringLiteral("table"));
    // An empty result, which includes the case of a missing --table, marks an unknown classifier;
    // the hint lists the accepted names.
    table = ravk::classifierTableFromName(given);
    if (table.isEmpty())
        error = QStringLiteral("неизвестный классификатор «%1»; допустимы: %2")
                    .arg(given, ravk::classifierNamesHint());
    return !table.isEmpty();
}

QString titled(const QString& table)
{
    // Produces the short title followed by the table name in parentheses, used in success and
    // refusal messages.
    return QStringLiteral("%1 (%2)").arg(ravk::shortTitleOf(table), table);
}

// A line on the terminal that says how far a long operation is. It appears only when standard
// error is a terminal and the operation has taken longer than a second (RAVK_ADMIN_PROGRESS_AFTER
// sets another delay in milliseconds), is rewritten in place, and is wiped at the end.
class ProgressLine
{
  public:
    // Whether to draw at all is decided once, at construction: only when stderr is a terminal, so
    // redirected output never receives carriage returns.
    explicit ProgressLine(const QString& title)
        : m_title(title), m_enabled(isatty(fileno(stderr)) != 0)
    {
        bool ok = false;
        // A non-numeric or negative value of the variable is ignored and the one-second default
        // stays; 0 shows progress from the first callback.
        const int delay = qEnvironmentVariableIntValue("RAVK_ADMIN_PROGRESS_AFTER", &ok);
        if (ok && delay >= 0)
            m_delayMs = delay;
        m_clock.start();
    }
    // Wiping in the destructor clears the line even when the operation throws, so an error message
    // never lands after a half-drawn progress line.
    ~ProgressLine() { finish(); }

    Progress callback()
    {
        // The callback captures this, so it must not be called after the ProgressLine is
        // destroyed; callers keep the object in a scope that encloses the whole operation.
        return [this](int percent, const QString& stage) { show(percent, stage); };
    }

    void finish()
    {
        // m_width stays zero until something has been drawn, so an operation that finished before
        // the delay leaves the terminal untouched.
        if (m_width == 0)
            return;
        // Overwrites the widest line drawn with spaces and returns the cursor, leaving a blank
        // terminal line for the next output.
        err() << '\r' << QString(m_width, QLatin1Char(' ')) << '\r';
        err().flush();
        m_width = 0;
    }

  private:
    void show(int percent, const QString& stage)
    {
        if (!m_enabled || m_clock.elapsed() < m_delayMs)
            return;
        // A repeat of the same percentage within 200 ms of the last draw is dropped to limit
        // terminal writes; a new percentage is drawn at once.
        if (m_width > 0 && percent == m_percent && m_shown.elapsed() < 200)
            return;
        const QString line = QStringLiteral("%1: %2 % - %3").arg(m_title).arg(percent).arg(stage);
        err() << '\r' << line;
        // Padding covers the rest of a longer earlier line: after a 40-character line, a
        // 35-character one gets five spaces.
        if (line.size() < m_width)
            err() << QString(m_width - line.size(), QLatin1Char(' '));
        err().flush();
        // The width only grows, so finish knows how many columns to clear.
        m_width = std::max(m_width, static_cast<int>(line.size()));
        m_percent = percent;
        m_shown.start();
    }

    QString m_title;
    bool m_enabled;
    qint64 m_delayMs = 1000;
    QElapsedTimer m_clock;
    QElapsedTimer m_shown;
    int m_width = 0;
    // Starting at -1 means the first percentage always differs from the stored one, so the
    // throttle cannot skip the first draw.
    int m_percent = -1;
};

int refusedReplace(const AlreadyInstalled& e)
{
    // With one classifier the exception's own message is reused. With several, each is listed by
    // title and describeInstalled, followed by the hint to repeat the command with --replace.
    const std::vector<InstalledClassifier>& installed = e.installed();
    if (installed.size() == 1)
        return fail(e.messages().join(QString()) +
                    QStringLiteral(".\nЧтобы заменить его, повторите команду с параметром "
                                   "--replace."));
    QString text = QStringLiteral("уже установлены классификаторы:");
    for (const InstalledClassifier& c : installed)
        text += QStringLiteral("\n  %1: %2").arg(titled(c.table), describeInstalled(c));
    return fail(text +
                QStringLiteral("\nЧтобы заменить их, повторите команду с параметром --replace."));
}

// How to read a publisher's table, from the options of import; false and `error` when one of
// them is wrong.
bool tableOptions(const QMap<QString, QString>& options, const QString& table,
                  PublisherTableOptions& out, QString& error)
{
    // Each option is applied only when given; otherwise the field keeps its default, and by
    // import's help the encoding, separator and columns are then determined from the file.
    if (options.contains(QStringLiteral("encoding"))) {
        const std::optional<CsvEncoding> encoding =
            csvEncodingFromName(options[QStringLiteral("encoding")]);
        if (!encoding) {
            error = QStringLiteral("неизвестная кодировка «%1»; допустимы utf-8, windows-1251 и "
                                   "cp866")
                        .arg(options[QStringLiteral("encoding")]);
            return false;
        }
        out.read.encoding = encoding;
    }
    if (options.contains(QStringLiteral("separator"))) {
        out.read.separator = csvSeparatorFromName(options[QStringLiteral("separator")]);
        if (!out.read.separator) {
            error = QStringLiteral("неизвестный разделитель «%1»; допустимы ; , | и tab")
                        .arg(options[QStringLiteral("separator")]);
            return false;
        }
    }
    // An absent --sheet leaves an empty string, which by import's help means the first sheet.
    out.read.sheet = options.value(QStringLiteral("sheet"));
    if (options.contains(QStringLiteral("columns"))) {
        // The mapping is parsed against the classifier's index because the allowed text-column
        // names differ per classifier, for example GROUP_NAME in OKVED and PRIM in TNVDR.
        const std::optional<ravk::Classifier> classifier = ravk::findClassifier(table);
        if (!classifier) {
            error = QStringLiteral("неизвестная таблица классификатора «%1»").arg(table);
            return false;
        }
        out.columns = ColumnMapping::parse(options[QStringLiteral("columns")], classifier->index());
    }
    return true;
}

int runImport(const QStringList& rest)
{
    QMap<QString, QString> options;
    QString error;
    if (!parseOptions(rest,
                      {QStringLiteral("table"), QStringLiteral("from"), QStringLiteral("output"),
                       QStringLiteral("encoding"), QStringLiteral("edition"),
                       QStringLiteral("columns"), QStringLiteral("separator"),
                       QStringLiteral("sheet")},
                      {}, options, error))
        return fail(error);
    // Required options are checked for non-empty values, so --table given an empty string counts
    // as missing.
    for (const char* name : {"table", "from", "output"}) {
        if (options.value(QString::fromLatin1(name)).isEmpty())
            return fail(
                QStringLiteral("для import нужен параметр --%1").arg(QString::fromLatin1(name)));
    }
    QString table;
    if (!tableOption(options, table, error))
        return fail(error);
    const QString from = options[QStringLiteral("from")];
    // A folder holds the project's CSV files; anything else is taken for a publisher's table
    // (which says so when it is no table at all).
    const bool fromFolder = QFileInfo(from).isDir();
    PublisherTableOptions fileOptions;
    std::optional<CsvEncoding> encoding = CsvEncoding::Utf8;
    // A folder import reads the project's own CSV files, so options that describe a publisher's
    // layout are rejected rather than ignored.
    if (fromFolder) {
        for (const char* name : {"columns", "separator", "sheet"}) {
            if (options.contains(QString::fromLatin1(name)))
                return fail(QStringLiteral("параметр --%1 — только для импорта из файла "
                                           "таблицы, а %2 — папка")
                                .arg(QString::fromLatin1(name), from));
        }
        // For a folder the encoding defaults to UTF-8; for a file it is set in fileOptions only
        // when --encoding is given.
        encoding =
            csvEncodingFromName(options.value(QStringLiteral("encoding"), QStringLiteral("utf-8")));
        if (!encoding)
            return fail(QStringLiteral("неизвестная кодировка «%1»; допустимы utf-8, "
                                       "windows-1251 и cp866")
                            .arg(options[QStringLiteral("encoding")]));
    } else if (!tableOptions(options, table, fileOptions, error)) {
        return fail(error);
    }
    // The installation key is fetched before any work, so without an installation the import stops
    // with an AdminError before the output file is touched.
    const QByteArray key = installedDatabaseKey();
    QElapsedTimer timer;
    timer.start();
    ImportSummary summary;
    {
        // The ProgressLine lives only in this block, so its line is wiped before the summary is
        // printed.
        ProgressLine progress(QStringLiteral("Импорт %1").arg(table));
        summary =
            fromFolder
                ? importClassifier(table, from, options[QStringLiteral("output")], key, *encoding,
                                   options.value(QStringLiteral("edition")), progress.callback())
                : importClassifierTable(table, from, options[QStringLiteral("output")], key,
                                        fileOptions, options.value(QStringLiteral("edition")),
                                        progress.callback());
    }
    // The elapsed time covers the whole import; the page size and the edition come back in the
    // summary.
    out() << QStringLiteral("%1: записано кодов: %2 в %3 за %4 мс (страницы по %5 байт), "
                            "редакция «%6»")
                 .arg(titled(table))
                 .arg(summary.codes)
                 .arg(options[QStringLiteral("output")])
                 .arg(timer.elapsed())
                 .arg(summary.pageSize)
                 .arg(summary.record.edition)
          << Qt::endl;
    if (!summary.readAs.isEmpty())
        out() << QStringLiteral("Таблица: %1").arg(summary.readAs) << Qt::endl;
    if (!summary.sideTables.isEmpty())
        out() << QStringLiteral("Вспомогательные таблицы: %1")
                     .arg(summary.sideTables.join(QStringLiteral(", ")))
              << Qt::endl;
    // Side tables that had no source are still created, empty, and each is reported. For a folder
    // import the message names the expected file after the side table, for example TNVDR_UNIT.csv.
    for (const QString& side : summary.emptySideTables) {
        if (fromFolder)
            out() << QStringLiteral("%1: файла %1.csv нет, таблица создана пустой").arg(side)
                  << Qt::endl;
        else
            out() << QStringLiteral("%1: таблица создана пустой").arg(side) << Qt::endl;
    }
    return 0;
}

int runInstall(const QStringList& rest)
{
    QMap<QString, QString> options;
    QString error;
    // The documentation is --help-file; --help FILE, its older spelling, still works.
    if (!parseOptions(rest,
                      {QStringLiteral("table"), QStringLiteral("db"), QStringLiteral("help-file"),
                       QStringLiteral("help")},
                      {QStringLiteral("replace")}, options, error))
        return fail(error);
    // --help-file wins when both spellings are given; with neither, the help path is empty.
    const QString helpFile =
        options.value(QStringLiteral("help-file"), options.value(QStringLiteral("help")));
    if (options.value(QStringLiteral("table")).isEmpty() ||
        options.value(QStringLiteral("db")).isEmpty())
        return fail(QStringLiteral("для install нужны параметры --table и --db"));
    QString table;
    if (!tableOption(options, table, error))
        return fail(error);
    try {
        // --replace is passed as a boolean. Without it an already installed classifier raises
        // AlreadyInstalled, which is turned into the refusal message.
        installClassifier(table, options[QStringLiteral("db")], helpFile, 0,
                          options.contains(QStringLiteral("replace")));
    } catch (const AlreadyInstalled& e) {
        return refusedReplace(e);
    }
    // The page size is read back from the registry entry just written, not from the database file.
    out() << QStringLiteral("%1 зарегистрирован (страницы по %2 байт)")
                 .arg(titled(table), ravk::Registry().readString(ravk::classifierKey(table),
                                                                 QStringLiteral("PageSize")))
          << Qt::endl;
    if (const std::optional<InstalledClassifier> installed = installedClassifier(table))
        out() << describeInstalled(*installed) << Qt::endl;
    return 0;
}

int runDemo(const QStringList& rest)
{
    QMap<QString, QString> options;
    QString error;
    if (!parseOptions(rest, {QStringLiteral("codes")}, {QStringLiteral("replace")}, options, error))
        return fail(error);
    // --codes must parse as an integer of at least 1, so 0, -5 and 12x are all rejected.
    int codes = kDefaultDemoCodes;
    if (options.contains(QStringLiteral("codes"))) {
        bool ok = false;
        codes = options[QStringLiteral("codes")].toInt(&ok);
        if (!ok || codes < 1)
            return fail(QStringLiteral("после --codes нужно положительное число"));
    }
    QElapsedTimer timer;
    timer.start();
    try {
        // The progress line is destroyed on leaving the try block, before the catch handler or the
        // summary prints, so it never mixes with their output.
        ProgressLine progress(QStringLiteral("Демонстрационные классификаторы"));
        installDemo(codes, options.contains(QStringLiteral("replace")), progress.callback());
    } catch (const AlreadyInstalled& e) {
        return refusedReplace(e);
    }
    out()
        << QStringLiteral("Демонстрационные классификаторы собраны за %1 мс.").arg(timer.elapsed())
        << Qt::endl;
    // The status report follows so the user sees where everything was registered.
    out() << statusText();
    return 0;
}

int run(const QStringList& args)
{
    // No arguments prints the usage and exits with 1 as a usage error; an explicit -h or --help
    // exits with 0.
    if (args.isEmpty() || isHelp(args[0])) {
        out() << text(kUsage);
        return args.isEmpty() ? 1 : 0;
    }
    if (args[0] == QLatin1String("help")) {
        const QString help = commandHelp(args.value(1));
        out() << (help.isEmpty() ? text(kUsage) : help);
        // help alone exits 0 and help with a known command exits 0; help with an unknown command
        // prints the usage and exits 1.
        return args.size() < 2 || !help.isEmpty() ? 0 : 1;
    }
    const QString& command = args[0];
    const QStringList rest = args.mid(1);
    const QString help = commandHelp(command);
    if (help.isEmpty()) {
        // An unknown command prints the usage to stderr, not stdout, so scripts reading stdout get
        // nothing.
        err() << text(kUsage);
        return fail(QStringLiteral("неизвестная команда «%1»").arg(command));
    }
    // "--help" asks for the command's help unless it is install's older spelling of --help-file
    // with a file after it.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        // For install, --help followed by a word not starting with -- is the older spelling of
        // --help-file and is left to runInstall: install --help doc.html registers documentation,
        // while install --table OKVED --help prints help. Any other command shows its help for
        // --help or -h anywhere among its arguments.
        if (isHelp(rest[i]) &&
            (command != QLatin1String("install") || rest[i] == QLatin1String("-h") ||
             i + 1 >= rest.size() || rest[i + 1].startsWith(QStringLiteral("--")))) {
            out() << help;
            return 0;
        }
    }

    if (command == QLatin1String("import"))
        return runImport(rest);
    if (command == QLatin1String("install"))
        return runInstall(rest);
    if (command == QLatin1String("demo"))
        return runDemo(rest);
    QMap<QString, QString> options;
    QString error;
    // init and status take no arguments, and the empty allowed lists make any argument an error.
    if (!parseOptions(rest, {}, {}, options, error))
        return fail(error);
    if (command == QLatin1String("init")) {
        initInstallation();
        out() << statusText();
        return 0;
    }
    out() << statusText();
    // status exits 3 when there is no installation, as its help states, so scripts can test for
    // one.
    return isInstalled() ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    // QCoreApplication is created first so that arguments() gives the decoded command line; the
    // program name is then removed.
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
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
