/*
 * Checks that the demo classifier generator produces well-formed data for every classifier index,
 * and that it stays well-formed at much larger sizes. The helpers in the anonymous namespace
 * describe what correct output looks like. `codePatterns` gives the code form expected at each
 * level, and `significantPrefix` gives the part of a parent code that a child must start with.
 * `treeOf` indexes generated rows by code and by parent. `side` finds a side table by name. Each
 * test generates data, indexes it with `treeOf`, and compares the result with those expectations.
 * `bigSizes` also times generation and writing, then reads the keyed database back to confirm it
 * holds the same rows.
 */
#include "classifier/classifiers.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace ravk;
using namespace ravk::admin;

namespace
{

// The code forms of the conventions table, one pattern per level.
QStringList codePatterns(int index)
{
    // Builds a list of n copies of one pattern, for classifiers whose levels all share one code
    // form. For example, OKDP gets six copies of `[A-Z] \d{7}`.
    auto repeat = [](const QString& p, int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << p;
        return l;
    };
    // The list must have exactly one entry per level title, because `followsRules` compares its
    // size with `levelTitles` and indexes it by level minus one. An index missing from the switch
    // gets an empty list.
    switch (index) {
    case OKDP_VD:
        return {QStringLiteral("[A-Z]"), QStringLiteral("[A-Z] \\d\\d"),
                QStringLiteral("[A-Z] \\d{3}"), QStringLiteral("[A-Z] \\d{4}")};
    case OKDP:
        return repeat(QStringLiteral("[A-Z] \\d{7}"), 6);
    case OKP:
        return repeat(QStringLiteral("\\d\\d \\d{4}"), 4);
    case OKONX:
        return repeat(QStringLiteral("\\d{5}"), 2);
    case OKVED:
        return {QStringLiteral("[A-Z]"),
                QStringLiteral("[A-Z] \\d\\d"),
                QStringLiteral("[A-Z] \\d\\d\\.\\d"),
                QStringLiteral("[A-Z] \\d\\d\\.\\d\\d"),
                QStringLiteral("[A-Z] \\d\\d\\.\\d\\d\\.\\d"),
                QStringLiteral("[A-Z] \\d\\d\\.\\d\\d\\.\\d\\d")};
    case OKOF:
        return repeat(QStringLiteral("\\d\\d \\d{7}"), 5);
    case OKZ:
        return {QStringLiteral("\\d"), QStringLiteral("\\d{2}"), QStringLiteral("\\d{3}"),
                QStringLiteral("\\d{4}")};
    case OK_P:
        return {QStringLiteral("\\d{5} \\d \\d\\d")};
    case OK_D:
        return {QStringLiteral("\\d{5} \\d \\d")};
    case TNVD:
        return {QStringLiteral("\\d\\d"), QStringLiteral("\\d{4}"), QStringLiteral("\\d{6}"),
                QStringLiteral("\\d{10}")};
    case ENAO:
        return {QStringLiteral("[1-9]\\d?"), QStringLiteral("\\d{3,4}"),
                QStringLiteral("\\d{5,6}")};
    case TNVDR:
        // Two short levels followed by four levels of ten digits, six levels in all.
        return QStringList{QStringLiteral("\\d\\d"), QStringLiteral("\\d{4}")} +
               repeat(QStringLiteral("\\d{10}"), 4);
    case EKPS:
        return {QStringLiteral("\\d\\d"), QStringLiteral("\\d{4}")};
    // The last two OKPD levels have the same form, so only their position in the tree tells them
    // apart.
    case OKPD:
        return {QStringLiteral("[A-Z]"),
                QStringLiteral("[A-Z]{2}"),
                QStringLiteral("\\d\\d"),
                QStringLiteral("\\d\\d\\.\\d"),
                QStringLiteral("\\d\\d\\.\\d\\d"),
                QStringLiteral("\\d\\d\\.\\d\\d\\.\\d"),
                QStringLiteral("\\d\\d\\.\\d\\d\\.\\d\\d"),
                QStringLiteral("\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}"),
                QStringLiteral("\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}")};
    default:
        return {};
    }
}

// The part of a code that its descendants repeat: the code without its trailing zeros and
// separators (`A 0110000` -> `A 011`, `10 0000000` -> `1`, `01.11.11.110` -> `01.11.11.11`).
QString significantPrefix(int index, const QString& code)
{
    // ENAO children must start with the whole parent code, trailing zeros included. For example,
    // `1000` sits under `10`, and both `100` and `101` sit under `1`.
    if (index == ENAO)
        return code;
    QString p = code;
    while (p.endsWith(QLatin1Char('0')) || p.endsWith(QLatin1Char(' ')))
        p.chop(1);
    return p;
}

// `level` maps each code to its NUM_UR value. `children` maps each REL_KOD value to the codes that
// name it as their parent, in row order. Top-level rows collect under their own REL_KOD value,
// which `bigSizes` leaves out as the empty key.
struct Tree {
    QHash<QString, int> level;
    QHash<QString, QStringList> children;
};

Tree treeOf(const ClassifierData& data)
{
    Tree t;
    for (const QStringList& row : data.rows) {
        // A repeated code overwrites its entry, so `level.size()` comes out smaller than the row
        // count. Callers compare the two to detect duplicate codes.
        t.level.insert(row[0], row[1].toInt());
        t.children[row[2]] << row[0];
    }
    return t;
}

// Returns a pointer into `data.sideTables`, valid only while `data` lives, or nullptr when no
// table has that name.
const SideTableData* side(const ClassifierData& data, const QString& name)
{
    for (const SideTableData& s : data.sideTables)
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

class TestDemoGenerator : public QObject
{
    Q_OBJECT

  private slots:
    void followsRules_data();
    void followsRules();
    void isDeterministic();
    void enaoSpecialSubtrees();
    void okpdSkipsLevelTwoInSomeSections();
    void sideTables();
    void bigSizes_data();
    void bigSizes();
};

void TestDemoGenerator::followsRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("codes");
    // Two rows per classifier, one at the default demo size and one at 5000 codes, so every rule
    // is checked at both sizes.
    for (int i = 0; i < kClassifierCount; ++i) {
        QTest::newRow(qPrintable(tableNameAt(i) + QStringLiteral(" default")))
            << i << kDefaultDemoCodes;
        QTest::newRow(qPrintable(tableNameAt(i) + QStringLiteral(" 5000"))) << i << 5000;
    }
}

void TestDemoGenerator::followsRules()
{
    QFETCH(int, index);
    QFETCH(int, codes);

    const ClassifierData data = generateDemoClassifier(index, codes);
    QCOMPARE(data.table, tableNameAt(index));
    // The first four columns have a fixed name and order. After them comes one column per text
    // column of the classifier.
    QCOMPARE(data.columns.mid(0, 4),
             (QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                          QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")}));
    QCOMPARE(data.columns.size(), qsizetype(4 + textColumns(index).size()));
    for (int c = 0; c < static_cast<int>(textColumns(index).size()); ++c) {
        const QString name = textColumns(index)[static_cast<size_t>(c)].name;
        // Text columns with an empty name only need to occupy their position. Only named ones are
        // compared.
        if (!name.isEmpty())
            QCOMPARE(data.columns[4 + c], name);
    }
    QCOMPARE(int(data.rows.size()), codes);

    const std::vector<Violation> violations = validateClassifierData(data);
    // The conditional keeps `front()` from being called on an empty vector. The `qPrintable`
    // temporary lives until the whole statement ends.
    QVERIFY2(violations.empty(),
             violations.empty() ? "" : qPrintable(violations.front().toString()));

    const Tree tree = treeOf(data);
    QCOMPARE(int(tree.level.size()), codes); // unique codes
    const int deepest = static_cast<int>(levelTitles(index).size());
    const QStringList patterns = codePatterns(index);
    // The check on `level` below keeps `patterns[level - 1]` within this list, which holds exactly
    // `deepest` entries.
    QCOMPARE(int(patterns.size()), deepest);
    QSet<int> levelsSeen;
    bool longName = false;
    bool textWithBreak = false;
    for (const QStringList& row : data.rows) {
        const QString& code = row[0];
        const int level = row[1].toInt();
        QVERIFY2(level >= 1 && level <= deepest, qPrintable(code));
        levelsSeen.insert(level);
        // Anchoring makes the pattern match the whole code, so `A 01x` fails `[A-Z] \d\d` instead
        // of matching on its prefix.
        const QRegularExpression form(QRegularExpression::anchoredPattern(patterns[level - 1]));
        QVERIFY2(form.match(code).hasMatch(),
                 qPrintable(code + QStringLiteral(" at level ") + row[1]));
        const QString& parent = row[2];
        // OKPD level-3 codes are digits, while their parent can be a letter section or subsection,
        // as `okpdSkipsLevelTwoInSomeSections` shows. Those rows are therefore exempt from the
        // prefix rule.
        if (level > 1 && !(index == OKPD && level == 3)) {
            QVERIFY2(code.startsWith(significantPrefix(index, parent)),
                     qPrintable(code + QStringLiteral(" under ") + parent));
        }
        QVERIFY(row[3].endsWith(QStringLiteral(" (демо)")));
        // At least one name of 100 characters or more must appear, so long names get exercised.
        longName = longName || row[3].size() >= 100;
        for (qsizetype c = 4; c < row.size(); ++c)
            textWithBreak = textWithBreak || row[c].contains(QLatin1Char('\n'));
    }
    QVERIFY(data.rows.front()[3].startsWith(QStringLiteral("ДЕМОНСТРАЦИОННЫЕ ДАННЫЕ")));
    QCOMPARE(levelsSeen.size(), qsizetype(deepest));
    QVERIFY(longName);
    // A classifier with text columns must put a line break into at least one text cell.
    if (data.columns.size() > 4)
        QVERIFY(textWithBreak);
    // OK_P and OK_D codes have exactly two spaces. `sideTables` relies on this when it takes the
    // part after the second space.
    if (index == OK_P || index == OK_D) {
        for (const QStringList& row : data.rows)
            QCOMPARE(row[0].count(QLatin1Char(' ')), qsizetype(2));
    }
}

void TestDemoGenerator::isDeterministic()
{
    // Three classifiers with different shapes are each generated twice at 800 codes. Their main
    // and side rows must be identical between the two runs.
    for (int index : {int(OKVED), int(TNVDR), int(OK_P)}) {
        const ClassifierData a = generateDemoClassifier(index, 800);
        const ClassifierData b = generateDemoClassifier(index, 800);
        QVERIFY(a.rows == b.rows);
        QCOMPARE(a.sideTables.size(), b.sideTables.size());
        for (size_t i = 0; i < a.sideTables.size(); ++i)
            QVERIFY(a.sideTables[i].rows == b.sideTables[i].rows);
    }
}

void TestDemoGenerator::enaoSpecialSubtrees()
{
    // The special subtrees must exist both at the default size and at 20000 codes.
    for (int codes : {kDefaultDemoCodes, 20000}) {
        const Tree tree = treeOf(generateDemoClassifier(ENAO, codes));
        QStringList one = tree.children.value(QStringLiteral("1"));
        one.sort();
        // Sorting removes the dependence on row order, which is the order `treeOf` appends
        // children.
        QCOMPARE(one, (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
        QCOMPARE(tree.children.value(QStringLiteral("10")), QStringList{QStringLiteral("1000")});
        QVERIFY(!tree.children.value(QStringLiteral("100")).isEmpty());
        QVERIFY(!tree.children.value(QStringLiteral("101")).isEmpty());
        QVERIFY(!tree.children.value(QStringLiteral("1000")).isEmpty());
        QCOMPARE(tree.level.value(QStringLiteral("1")), 1);
        // Both `1` and `10` are top-level codes, because the first ENAO form `[1-9]\d?` allows one
        // or two digits.
        QCOMPARE(tree.level.value(QStringLiteral("10")), 1);
    }
}

void TestDemoGenerator::okpdSkipsLevelTwoInSomeSections()
{
    const ClassifierData data = generateDemoClassifier(OKPD, kDefaultDemoCodes);
    const Tree tree = treeOf(data);
    int underSection = 0;
    int underSubsection = 0;
    for (const QStringList& row : data.rows) {
        // Only level-3 rows count. Each must have a section parent in some places and a subsection
        // parent in others.
        if (row[1] != QLatin1String("3"))
            continue;
        const int parentLevel = tree.level.value(row[2]);
        underSection += parentLevel == 1 ? 1 : 0;
        underSubsection += parentLevel == 2 ? 1 : 0;
        QVERIFY2(row[0].at(0).isDigit(), qPrintable(row[0]));
    }
    QVERIFY(underSection > 0);
    QVERIFY(underSubsection > 0);
    // Subsections are named after their section: `DA` under `D`.
    for (const QStringList& row : data.rows) {
        if (row[1] == QLatin1String("2"))
            QVERIFY2(row[0].startsWith(row[2]) && row[0].size() == 2, qPrintable(row[0]));
    }
}

void TestDemoGenerator::sideTables()
{
    // `expected.value` returns an empty list for indexes not listed here, so every other
    // classifier must produce no side tables.
    const QHash<int, QStringList> expected{
        {TNVD, {QStringLiteral("TNVD_UNIT")}},
        {TNVDR, {QStringLiteral("TNVDR_UNIT")}},
        {OK_P, {QStringLiteral("OK_P_ETKC"), QStringLiteral("OK_P_OKZ")}},
        {OK_D, {QStringLiteral("OK_D_KT"), QStringLiteral("OK_D_OKZ")}},
    };
    for (int index = 0; index < kClassifierCount; ++index) {
        const ClassifierData data = generateDemoClassifier(index, kDefaultDemoCodes);
        QStringList names;
        for (const SideTableData& s : data.sideTables) {
            names << s.name;
            QVERIFY(!s.rows.empty());
            for (const QStringList& row : s.rows)
                QCOMPARE(row.size(), s.columns.size());
        }
        QCOMPARE(names, expected.value(index));
        const Tree tree = treeOf(data);

        if (index == TNVD || index == TNVDR) {
            const SideTableData* unit = side(data, names[0]);
            QCOMPARE(unit->columns.value(0), QStringLiteral("K_O_D"));
            // Unit rows are fewer than codes, and each unit row names a code at `extraUnitsLevel`
            // for that classifier.
            QVERIFY(unit->rows.size() <
                    static_cast<size_t>(tree.level.size())); // not every code has one
            for (const QStringList& row : unit->rows)
                QCOMPARE(tree.level.value(row[0]), extraUnitsLevel(index));
        }
        if (index == OK_P || index == OK_D) {
            const bool professions = index == OK_P;
            const SideTableData* lookup = side(data, names[0]);
            const SideTableData* okz = side(data, names[1]);
            QCOMPARE(lookup->columns.value(0),
                     professions ? QStringLiteral("OK_P") : QStringLiteral("OK_D"));
            QCOMPARE(okz->columns.size(), qsizetype(3));
            QSet<QString> keys;
            for (const QStringList& row : lookup->rows)
                keys.insert(row[0]);
            // Every code finds its issue (two characters) or category (one) after the second space.
            for (const QStringList& row : data.rows) {
                // `section` with start 2 returns everything after the second space. For `12345 6
                // 78`, the tail is `78`, so OK_P looks up key `78` and OK_D looks up key `7`.
                const QString tail = row[0].section(QLatin1Char(' '), 2);
                QVERIFY2(keys.contains(tail.left(professions ? 2 : 1)), qPrintable(row[0]));
            }
            for (const QStringList& row : okz->rows)
                QVERIFY2(tree.level.contains(row[0]), qPrintable(row[0]));
        }
    }
}

void TestDemoGenerator::bigSizes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("codes");
    QTest::addColumn<int>("widest");
    // `widest` is the smallest largest fan-out required. OKVED, with 0, has no requirement, while
    // TNVDR and TNVD need some parent with at least 10000 children.
    QTest::newRow("OKVED 300000") << int(OKVED) << 300000 << 0;
    QTest::newRow("TNVDR 300000") << int(TNVDR) << 300000 << 10000;
    QTest::newRow("TNVD 30000") << int(TNVD) << 30000 << 10000;
}

void TestDemoGenerator::bigSizes()
{
    QFETCH(int, index);
    QFETCH(int, codes);
    QFETCH(int, widest);

    QElapsedTimer timer;
    timer.start();
    const ClassifierData data = generateDemoClassifier(index, codes);
    qInfo("%s: %d codes generated in %lld ms", qPrintable(data.table), int(data.rows.size()),
          timer.elapsed());
    QCOMPARE(int(data.rows.size()), codes);
    const std::vector<Violation> violations = validateClassifierData(data);
    QVERIFY2(violations.empty(),
             violations.empty() ? "" : qPrintable(violations.front().toString()));
    const Tree tree = treeOf(data);
    QCOMPARE(int(tree.level.size()), codes);
    qsizetype most = 0;
    // Skipping the empty key leaves top-level rows out, so `most` counts only real parents.
    for (auto it = tree.children.cbegin(); it != tree.children.cend(); ++it)
        if (!it.key().isEmpty())
            most = std::max(most, it.value().size());
    QVERIFY2(most >= widest, qPrintable(QString::number(most)));

    // The whole size goes into a keyed database in one transaction within seconds.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(data.table + QStringLiteral(".db"));
    timer.restart();
    // The same key string is passed when the file is opened below, so the database can be read
    // back.
    writeClassifierDatabase(data, path, "bench-key");
    qInfo("%s: written in %lld ms", qPrintable(data.table), timer.elapsed());
    Database db;
    db.open(path, Database::Mode::ReadOnly, "bench-key");
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + data.table).toInt(), codes);
    // Recomputes the largest fan-out from the stored REL_KOD column, leaving out empty parents. It
    // must equal `most`, which shows that the write kept every parent link.
    QCOMPARE(db.scalar(QStringLiteral(
                           "SELECT max(n) FROM (SELECT count(*) AS n FROM %1 WHERE REL_KOD <> '' "
                           "GROUP BY REL_KOD)")
                           .arg(data.table))
                 .toInt(),
             int(most));
}

QTEST_GUILESS_MAIN(TestDemoGenerator)
#include "tst_demogenerator.moc"
