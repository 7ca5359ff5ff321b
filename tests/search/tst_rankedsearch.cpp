#include "classifier/classifiers.h"
#include "classifier/nameindex.h"
#include "classifier/searchfold.h"
#include "fixture.h"
#include "install/demogenerator.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "search/rankedsearch.h"

#include <QHash>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

Q_DECLARE_METATYPE(ravk::MatchKind)

namespace
{

std::shared_ptr<const NameIndex> indexOf(int classifier, const std::vector<Row>& rows,
                                         const QStringList& textColumns = {})
{
    Database db;
    db.openMemory();
    const QString table = tableNameAt(classifier);
    createClassifierTable(db, table, textColumns, rows);
    return std::make_shared<const NameIndex>(loadNameIndex(db, classifier, table));
}

// The index of a real data set, built once per run; null when the data is not there.
std::shared_ptr<const NameIndex> realIndex(const QString& folder, int classifier)
{
    static QHash<QString, std::shared_ptr<const NameIndex>> built;
    if (built.contains(folder))
        return built.value(folder);
    const QString table = tableNameAt(classifier);
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/") + folder + QLatin1Char('/') +
                         table + QStringLiteral(".csv");
    std::shared_ptr<const NameIndex> index;
    if (QFile::exists(path))
        index = indexOf(classifier, rowsFromCsv(path));
    built.insert(folder, index);
    return index;
}

QStringList firstCodes(const RankedSearch& s, int n)
{
    QStringList codes;
    for (size_t i = 0; i < s.matches().size() && codes.size() < n; ++i)
        codes << s.row(i).code;
    return codes;
}

RankedSearch searched(const std::shared_ptr<const NameIndex>& index, const QString& typed)
{
    RankedSearch s(index, typed);
    s.findCodesAndWordStarts();
    s.findInsideWords();
    return s;
}

// Levels 1 to 3 in the ОКВЭД convention, names chosen to show each kind of match.
std::vector<Row> fixtureRows()
{
    return {
        {u("A"), 1, QString(), u("Сельское хозяйство"), {u("Включает растениеводство")}},
        {u("A 01"), 2, u("A"), u("Растениеводство и животноводство"), {}},
        {u("A 01.1"), 3, u("A 01"), u("Выращивание однолетних культур"), {}},
        {u("A 01.2"), 3, u("A 01"), u("Выращивание многолетних культур"), {}},
        {u("A 02"), 2, u("A"), u("Лесоводство и лесозаготовки, ели и сосны"), {}},
        {u("B"), 1, QString(), u("Добыча полезных ископаемых"), {}},
        {u("B 05"), 2, u("B"), u("Добыча угля"), {u("Включает добычу антрацита")}},
        {u("C"), 1, QString(), u("Обрабатывающие производства"), {}},
        {u("C 10"), 2, u("C"), u("Производство пищевых продуктов, ёлочных игрушек"), {}},
        {u("C 10.1"), 3, u("C 10"), u("Переработка и консервирование мяса"), {}},
        {u("C 11"), 2, u("C"), u("Производство напитков"), {u("Культуры дрожжей")}},
        {u("C 12"), 2, u("C"), u("Непроизводственные услуги"), {}},
    };
}

} // namespace

class TestRankedSearch : public QObject
{
    Q_OBJECT

  private slots:
    void realData_data();
    void realData();
    void kindsInOrderEachCodeOnce();
    void levelsFirstThenCodes();
    void foldsCaseAndYo_data();
    void foldsCaseAndYo();
    void singleCharacterLooksAtCodesOnly();
    void marksWhatMatched();
    void descriptionsAfterNames();
    void descriptionScanStopsWhenCancelled();
    void codeStartsAcrossSpellings_data();
    void codeStartsAcrossSpellings();
    void buildsFromUnorderedRows();
    void everyDemoClassifier_data();
    void everyDemoClassifier();
};

void TestRankedSearch::realData_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<MatchKind>("kind");

    const auto row = [](const char* name, const char* folder, int classifier, const char* typed,
                        QStringList first, MatchKind kind) {
        QTest::newRow(name) << QString::fromLatin1(folder) << classifier << u(typed) << first
                            << kind;
    };
    // ТН ВЭД: a ten-digit code written in every customary way, a heading, a code's beginning.
    const QStringList salmon{u("0302140000")};
    row("tnved blanks", "tnved2022", TNVDR, "0302 14 000 0", salmon, MatchKind::Code);
    row("tnved digits", "tnved2022", TNVDR, "0302140000", salmon, MatchKind::Code);
    row("tnved subheading", "tnved2022", TNVDR, "030214", salmon, MatchKind::Code);
    row("tnved subheading blank", "tnved2022", TNVDR, "0302 14", salmon, MatchKind::Code);
    row("tnved heading", "tnved2022", TNVDR, "0302", {u("0302"), u("0302111000")}, MatchKind::Code);
    row("tnved beginning", "tnved2022", TNVDR, "03021", {u("0302111000"), u("0302112000")},
        MatchKind::CodeStart);
    // Words in either order, whole or begun; the higher level and then the code comes first.
    row("tnved words", "tnved2022", TNVDR, "лосось атлантический",
        {u("0302140000"), u("0303130000")}, MatchKind::WordStart);
    row("tnved words reversed and begun", "tnved2022", TNVDR, "атлант лосос",
        {u("0302140000"), u("0303130000")}, MatchKind::WordStart);
    // ОКПД: the code, and a beginning that is no code.
    row("okpd code", "okpd2014", OKPD, "01.11.11", {u("01.11.11")}, MatchKind::Code);
    row("okpd beginning", "okpd2014", OKPD, "01.11.11.1", {u("01.11.11.110"), u("01.11.11.120")},
        MatchKind::CodeStart);
    row("okpd word, level 8 before 9", "okpd2014", OKPD, "лосось",
        {u("03.22.10.280"), u("03.22.20.280"), u("03.12.12.121")}, MatchKind::WordStart);
    row("okpd stray quote", "okpd2014", OKPD, "\"лосось",
        {u("03.22.10.280"), u("03.22.20.280"), u("03.12.12.121")}, MatchKind::WordStart);
    row("okpd quote inside", "okpd2014", OKPD, "лосось\" балт'",
        {u("03.12.12.121"), u("03.12.20.111")}, MatchKind::WordStart);
    // ё in the name, е typed; е in the name, ё typed.
    row("okpd yo in name", "okpd2014", OKPD, "массажеры", {u("32.50.21.150")},
        MatchKind::WordStart);
    row("okpd yo in both", "okpd2014", OKPD, "твёрдым покрыт", {u("23.12.11.110")},
        MatchKind::WordStart);
    row("okpd yo typed", "okpd2014", OKPD, "чёрная смород", {u("01.25.19.110")},
        MatchKind::WordStart);
    // ОКВЭД: with and without the section letter, Latin or Cyrillic.
    const QStringList growing{u("A 01.11")};
    row("okved stored", "okved2014", OKVED, "A 01.11", growing, MatchKind::Code);
    row("okved no blank", "okved2014", OKVED, "a01.11", growing, MatchKind::Code);
    row("okved cyrillic letter", "okved2014", OKVED, "А 01.11", growing, MatchKind::Code);
    row("okved without letter", "okved2014", OKVED, "01.11", growing, MatchKind::Code);
    row("okved beginning without letter", "okved2014", OKVED, "01.1",
        {u("A 01.1"), u("A 01.11"), u("A 01.12")}, MatchKind::Code);
}

void TestRankedSearch::realData()
{
    QFETCH(QString, folder);
    QFETCH(int, classifier);
    QFETCH(QString, typed);
    QFETCH(QStringList, first);
    QFETCH(MatchKind, kind);
    const std::shared_ptr<const NameIndex> index = realIndex(folder, classifier);
    if (!index)
        QSKIP("the real classifier data is not present");
    const RankedSearch s = searched(index, typed);
    QCOMPARE(firstCodes(s, static_cast<int>(first.size())), first);
    QCOMPARE(s.matches().front().kind, kind);
}

void TestRankedSearch::kindsInOrderEachCodeOnce()
{
    // "культур": A 01.1 and A 01.2 have a word beginning with it, no code begins with it, C 11
    // has it only in its description (not searched here); "ство" stands inside words only.
    const auto index = indexOf(OKVED, fixtureRows());
    {
        const RankedSearch s = searched(index, u("культур"));
        QCOMPARE(firstCodes(s, 10), (QStringList{u("A 01.1"), u("A 01.2")}));
    }
    {
        // "A 01" is a code; A 01.1 and A 01.2 begin with it; no name holds the words "a" and
        // "01", so nothing comes after.
        const RankedSearch s = searched(index, u("A 01"));
        QCOMPARE(firstCodes(s, 10), (QStringList{u("A 01"), u("A 01.1"), u("A 01.2")}));
        QCOMPARE(s.matches()[0].kind, MatchKind::Code);
        QCOMPARE(s.matches()[1].kind, MatchKind::CodeStart);
    }
    {
        // Word beginnings ("производства", "Производство") come before a word that holds the
        // typed one inside ("Непроизводственные"), each code once.
        const RankedSearch s = searched(index, u("произв"));
        QCOMPARE(firstCodes(s, 10), (QStringList{u("C"), u("C 10"), u("C 11"), u("C 12")}));
        QCOMPARE(s.matches()[0].kind, MatchKind::WordStart);
        QCOMPARE(s.matches()[2].kind, MatchKind::WordStart);
        QCOMPARE(s.matches()[3].kind, MatchKind::InsideWord);
    }
    {
        // Inside words only, in code order within the level.
        const RankedSearch s = searched(index, u("водство"));
        QCOMPARE(firstCodes(s, 10), (QStringList{u("A 01"), u("A 02"), u("C 10"), u("C 11")}));
        for (const SearchMatch& m : s.matches())
            QCOMPARE(m.kind, MatchKind::InsideWord);
    }
}

void TestRankedSearch::levelsFirstThenCodes()
{
    // Codes given out of order; within a kind the higher level comes first, then the code.
    const std::vector<Row> rows{
        {u("C 10.1"), 3, u("C 10"), u("Мясо"), {}},
        {u("A 01"), 2, u("A"), u("Мясо птицы"), {}},
        {u("B"), 1, QString(), u("Мясная продукция"), {}},
        {u("A"), 1, QString(), u("Корма"), {}},
        {u("C 10"), 2, u("C"), u("Мясо и мясные продукты"), {}},
        {u("C"), 1, QString(), u("Иное"), {}},
    };
    const RankedSearch s = searched(indexOf(OKVED, rows), u("мяс"));
    QCOMPARE(firstCodes(s, 10), (QStringList{u("B"), u("A 01"), u("C 10"), u("C 10.1")}));
}

void TestRankedSearch::foldsCaseAndYo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::newRow("yo in the name, e typed") << u("елочн") << u("C 10");
    QTest::newRow("yo typed and in the name") << u("ЁЛОЧНЫХ") << u("C 10");
    QTest::newRow("yo typed, e in the name") << u("ЁЛИ сосн") << u("A 02");
    QTest::newRow("capital e typed") << u("ЕЛОЧНЫХ ИГР") << u("C 10");
    QTest::newRow("upper case") << u("ДОБЫЧА УГЛЯ") << u("B 05");
    QTest::newRow("mixed order and case") << u("Угля доб") << u("B 05");
}

void TestRankedSearch::foldsCaseAndYo()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    const RankedSearch s = searched(indexOf(OKVED, fixtureRows()), typed);
    QCOMPARE(firstCodes(s, 1), QStringList{code});
    QCOMPARE(s.matches().front().kind, MatchKind::WordStart);
}

void TestRankedSearch::singleCharacterLooksAtCodesOnly()
{
    const auto index = indexOf(OKVED, fixtureRows());
    // "в" begins many words, but a single character finds codes only: the Cyrillic letter
    // stands for the Latin section B.
    const RankedSearch s = searched(index, u("в"));
    QCOMPARE(firstCodes(s, 10), (QStringList{u("B"), u("B 05")}));
    QVERIFY(s.codesOnly());
    // A letter that is no code finds nothing.
    QVERIFY(searched(index, u("ж")).matches().empty());
}

void TestRankedSearch::marksWhatMatched()
{
    const auto index = indexOf(OKVED, fixtureRows());
    {
        // Whole words that the typed words begin; "ёлочных" folded matches "елоч".
        const RankedSearch s = searched(index, u("елоч произ"));
        const SearchRow r = s.row(0);
        QCOMPARE(r.code, u("C 10"));
        QCOMPARE(r.name, u("Производство пищевых продуктов, ёлочных игрушек"));
        QCOMPARE(r.nameMarks, (QList<std::pair<int, int>>{{0, 12}, {32, 7}}));
        QCOMPARE(r.codeMark, (std::pair<int, int>(0, 0)));
    }
    {
        // Inside a word: the typed part only, every time it stands there.
        const RankedSearch s = searched(index, u("одство"));
        const SearchRow r = s.row(0);
        QCOMPARE(r.code, u("A 01"));
        QCOMPARE(r.name, u("Растениеводство и животноводство"));
        QCOMPARE(r.nameMarks, (QList<std::pair<int, int>>{{9, 6}, {26, 6}}));
    }
    {
        // Codes: the whole code typed, or the part a beginning covers (after the letter when
        // the code was found without it).
        const RankedSearch exact = searched(index, u("a01.1"));
        QCOMPARE(exact.row(0).code, u("A 01.1"));
        QCOMPARE(exact.row(0).codeMark, (std::pair<int, int>(0, 6)));
        const RankedSearch start = searched(index, u("A 0"));
        QCOMPARE(start.row(0).code, u("A 01"));
        QCOMPARE(start.row(0).codeMark, (std::pair<int, int>(0, 3)));
        const RankedSearch rest = searched(index, u("0"));
        QCOMPARE(rest.row(0).code, u("A 01"));
        QCOMPARE(rest.row(0).codeMark, (std::pair<int, int>(2, 1)));
    }
}

void TestRankedSearch::descriptionsAfterNames()
{
    Database db;
    db.openMemory();
    createClassifierTable(db, tableNameAt(OKVED), {u("GROUP_NAME"), u("ISKL")}, fixtureRows());
    const auto index =
        std::make_shared<const NameIndex>(loadNameIndex(db, OKVED, tableNameAt(OKVED)));
    RankedSearch s(index, u("культур"));
    s.findCodesAndWordStarts();
    s.findInsideWords();
    QVERIFY(s.findInDescriptions(db, tableNameAt(OKVED), {}));
    // A 01.1 and A 01.2 by their names; C 11 by its description only.
    QCOMPARE(firstCodes(s, 10), (QStringList{u("A 01.1"), u("A 01.2"), u("C 11")}));
    QCOMPARE(s.matches().back().kind, MatchKind::Description);
    QVERIFY(s.row(2).nameMarks.isEmpty());
    QCOMPARE(matchKindNote(MatchKind::Description), u("в описании"));
    // Every word must stand in the texts; a code found by its name is not found again.
    RankedSearch both(index, u("включает добыч"));
    both.findCodesAndWordStarts();
    both.findInsideWords();
    QVERIFY(both.findInDescriptions(db, tableNameAt(OKVED), {}));
    QCOMPARE(firstCodes(both, 10), QStringList{u("B 05")});
}

void TestRankedSearch::descriptionScanStopsWhenCancelled()
{
    std::vector<Row> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                        1,
                        QString(),
                        u("Код"),
                        {u("текст описания")}});
    Database db;
    db.openMemory();
    createClassifierTable(db, tableNameAt(OKZ), {u("PRIM")}, rows);
    const auto index = std::make_shared<const NameIndex>(loadNameIndex(db, OKZ, tableNameAt(OKZ)));
    RankedSearch s(index, u("описания"));
    int asked = 0;
    QVERIFY(!s.findInDescriptions(db, tableNameAt(OKZ), [&] { return ++asked >= 2; }));
    QVERIFY(s.matches().empty());
    QCOMPARE(asked, 2); // it stopped at the second check, long before the end
    QVERIFY(s.findInDescriptions(db, tableNameAt(OKZ), [] { return false; }));
    QCOMPARE(s.matches().size(), rows.size());
}

void TestRankedSearch::codeStartsAcrossSpellings_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // Stored codes with blanks are found by beginnings typed without them, and the other way.
    QTest::newRow("okp without blank")
        << int(OKP) << u("0111") << QStringList{u("01 1100"), u("01 1110")};
    QTest::newRow("okp with blank")
        << int(OKP) << u("01 11") << QStringList{u("01 1100"), u("01 1110")};
    QTest::newRow("tnvd blanks typed")
        << int(TNVD) << u("0101 1") << QStringList{u("010110"), u("0101101000")};
    QTest::newRow("okdp letter, no blank")
        << int(OKDP) << u("a01") << QStringList{u("A 0100000"), u("A 0110000")};
    QTest::newRow("okdp rest only") << int(OKDP) << u("011") << QStringList{u("A 0110000")};
}

void TestRankedSearch::codeStartsAcrossSpellings()
{
    QFETCH(int, classifier);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    std::vector<Row> rows;
    switch (classifier) {
    case OKP:
        rows = {{u("01 0000"), 1, QString(), u("Один"), {}},
                {u("01 1100"), 2, u("01 0000"), u("Два"), {}},
                {u("01 1110"), 3, u("01 1100"), u("Три"), {}},
                {u("02 1100"), 2, u("01 0000"), u("Четыре"), {}}};
        break;
    case TNVD:
        rows = {{u("01"), 1, QString(), u("Один"), {}},
                {u("0101"), 2, u("01"), u("Два"), {}},
                {u("010110"), 3, u("0101"), u("Три"), {}},
                {u("0101101000"), 4, u("010110"), u("Четыре"), {}},
                {u("0102"), 2, u("01"), u("Пять"), {}}};
        break;
    default:
        rows = {{u("A 0000000"), 1, QString(), u("Один"), {}},
                {u("A 0100000"), 2, u("A 0000000"), u("Два"), {}},
                {u("A 0110000"), 3, u("A 0100000"), u("Три"), {}},
                {u("B 0200000"), 2, u("A 0000000"), u("Четыре"), {}}};
    }
    const auto index = indexOf(classifier, rows);
    QStringList found;
    for (int id : index->codesBeginningWith(typed))
        found << index->code(id);
    QCOMPARE(found, codes);
}

void TestRankedSearch::buildsFromUnorderedRows()
{
    // The builder puts rows given in any order into code order; the words follow their codes.
    NameIndex::Builder b(OKZ);
    b.add(u("3"), 1, u("Третий"));
    b.add(u("1"), 1, u("Первый код"));
    b.add(u("12"), 2, u("Второй код"));
    b.add(u("2"), 1, u("Второй"));
    const NameIndex index = b.finish();
    QCOMPARE(index.size(), 4);
    QStringList order;
    for (int id = 0; id < index.size(); ++id)
        order << index.code(id) + QLatin1Char(':') + index.name(id).toString();
    QCOMPARE(order,
             (QStringList{u("1:Первый код"), u("2:Второй"), u("3:Третий"), u("12:Второй код")}));
    QStringList second;
    for (int id : index.namesWithWordsBeginning({u("втор")}))
        second << index.code(id);
    QCOMPARE(second, (QStringList{u("2"), u("12")}));
    QCOMPARE(index.idOf(u("12")), 3);
    QCOMPARE(index.level(3), 2);
}

void TestRankedSearch::everyDemoClassifier_data()
{
    QTest::addColumn<int>("classifier");
    for (int k = 0; k < kClassifierCount; ++k)
        QTest::newRow(tableNameAt(k).toLatin1().constData()) << k;
}

void TestRankedSearch::everyDemoClassifier()
{
    // On the demonstration data of each classifier (its code conventions), a code typed as
    // stored or in lower case is the first match, its first characters find it among the codes
    // that begin so, and the first two words of its name find it among the names.
    QFETCH(int, classifier);
    const admin::ClassifierData data = admin::generateDemoClassifier(classifier, 1500);
    NameIndex::Builder b(classifier);
    for (const QStringList& r : data.rows)
        b.add(r[0], r[1].toInt(), r[3]);
    const auto index = std::make_shared<const NameIndex>(b.finish());
    QCOMPARE(index->size(), static_cast<int>(data.rows.size()));
    int checked = 0;
    for (size_t i = 0; i < data.rows.size(); i += 61) {
        const QString code = data.rows[i][0];
        const QString name = data.rows[i][3];
        for (const QString& typed : {code, code.toLower()}) {
            const RankedSearch s = searched(index, typed);
            QVERIFY2(!s.matches().empty(), qPrintable(typed));
            QCOMPARE(s.row(0).code, code);
            QCOMPARE(s.matches().front().kind, MatchKind::Code);
        }
        const QString start = code.left(std::max<qsizetype>(1, code.size() - 2));
        bool found = false;
        for (int id : index->codesBeginningWith(start))
            found = found || index->code(id) == code;
        QVERIFY2(found, qPrintable(start + u(" -> ") + code));
        QStringList words;
        forEachSearchWord(name, [&](qsizetype position, qsizetype length) {
            if (length >= 2 && words.size() < 2)
                words << name.mid(position, length);
        });
        const RankedSearch byName = searched(index, words.join(QLatin1Char(' ')));
        found = false;
        for (size_t m = 0; m < byName.matches().size() && !found; ++m)
            found = index->code(byName.matches()[m].id) == code;
        QVERIFY2(found, qPrintable(words.join(QLatin1Char(' ')) + u(" -> ") + code));
        ++checked;
    }
    QVERIFY(checked >= 10);
}

QTEST_GUILESS_MAIN(TestRankedSearch)
#include "tst_rankedsearch.moc"
