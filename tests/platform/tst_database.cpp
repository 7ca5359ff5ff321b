/*
 * Tests for the `Database` wrapper. `initTestCase` writes one encrypted file that the key and open
 * tests then reopen, and open failures are checked to report without revealing the key. Other
 * tests check page sizes for keyed and plain files and the engine's LIKE, which folds case across
 * Unicode and must agree with `unicodeLike` for fixed cases and random patterns. The last tests
 * cover statement counting and the types of returned values.
 */
#include "platform/db/database.h"
#include "platform/db/unicodelike.h"
#include "platform/utf8.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;

namespace
{
// Used both to create the keyed file and to reopen it. `refusedOpen` checks that no error text
// contains it.
const QByteArray kKey("s3cr3t-Ключ-42");

// Each value is one way an open must fail; `refusedOpen` sets up the path, key and page size for
// it.
enum class OpenCase {
    WrongKey,
    NoKey,
    NotADatabase,
    NotADatabaseWithKey,
    Missing,
    WrongPageSize,
    NotAPageSize,
    PageSizeTooLarge
};
} // namespace

// Needed so `QTest::addColumn<OpenCase>` can store the enum in the test data.
Q_DECLARE_METATYPE(OpenCase)

class TestDatabase : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void keyedFileIsEncrypted();
    void refusedOpen_data();
    void refusedOpen();
    void pageSizeOfNewFile();
    void like_data();
    void like();
    void likeAgreesWithReference_data();
    void likeAgreesWithReference();
    void likeOverRows();
    void likeWithReboundPattern();
    void likeEscapeMustBeOneCharacter();
    void statementCountCounts();
    void valuesKeepTheirTypes();

  private:
    QString m_keyed;
    // A `QTemporaryDir` removes its directory and files when destroyed, so each run starts without
    // the files made here.
    QTemporaryDir m_dir;
};

void TestDatabase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_keyed = m_dir.filePath(QStringLiteral("keyed.db"));
    Database db;
    // `Mode::Create` with a key writes a new encrypted file at `m_keyed`.
    db.open(m_keyed, Database::Mode::Create, kKey);
    db.exec(QStringLiteral("CREATE TABLE OKVED(K_O_D TEXT, INTERPRET TEXT)"));
    Statement ins(db, QStringLiteral("INSERT INTO OKVED VALUES (?1, ?2)"));
    ins.bind(1, QStringLiteral("A 01"));
    ins.bind(2, u("Растениеводство"));
    // An insert yields no row, so `step` is expected to return false.
    QVERIFY(!ins.step());
}

void TestDatabase::keyedFileIsEncrypted()
{
    QFile f(m_keyed);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A plain SQLite file begins with the `"SQLite format 3"` header. An encrypted one must not,
    // and 16 bytes make the check meaningful.
    QVERIFY(bytes.size() >= 16);
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    // Neither the schema nor the text is stored in clear.
    QVERIFY(!bytes.contains("CREATE TABLE"));
    QVERIFY(!bytes.contains(u("Растениеводство").toUtf8()));

    Database db;
    db.open(m_keyed, Database::Mode::ReadOnly, kKey);
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A 01'")).toString(),
        u("Растениеводство"));
    // The lookup ignores case: `"okved"` finds the table created as `OKVED`.
    QVERIFY(db.tableExists(QStringLiteral("okved")));
    QVERIFY(!db.tableExists(QStringLiteral("OKP")));
}

void TestDatabase::refusedOpen_data()
{
    QTest::addColumn<OpenCase>("which");
    QTest::newRow("wrong key") << OpenCase::WrongKey;
    QTest::newRow("no key") << OpenCase::NoKey;
    QTest::newRow("not a database") << OpenCase::NotADatabase;
    QTest::newRow("not a database, with key") << OpenCase::NotADatabaseWithKey;
    QTest::newRow("missing file") << OpenCase::Missing;
    QTest::newRow("wrong page size") << OpenCase::WrongPageSize;
    // The cipher library crashes or loops on these: they must never reach it.
    QTest::newRow("not a page size") << OpenCase::NotAPageSize;
    QTest::newRow("page size too large") << OpenCase::PageSizeTooLarge;
}

void TestDatabase::refusedOpen()
{
    QFETCH(OpenCase, which);

    const QString text = m_dir.filePath(QStringLiteral("text.db"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of `'x'` form a file of page size that is not a database.
        f.write(QByteArray(4096, 'x'));
    }
    QString path = m_keyed;
    QByteArray key = kKey;
    int pageSize = 0;
    switch (which) {
    case OpenCase::WrongKey:
        key = "s3cr3t-Ключ-43";
        break;
    case OpenCase::NoKey:
        key.clear();
        break;
    case OpenCase::NotADatabase:
        path = text;
        key.clear();
        break;
    case OpenCase::NotADatabaseWithKey:
        path = text;
        break;
    case OpenCase::Missing:
        path = m_dir.filePath(QStringLiteral("none.db"));
        break;
    case OpenCase::WrongPageSize:
        // The keyed file was written without a page size, and opening it with 4096 must be
        // refused.
        pageSize = 4096;
        break;
    case OpenCase::NotAPageSize:
        pageSize = 3000;
        break;
    case OpenCase::PageSizeTooLarge:
        // 3000 is not a power of two, and 131072 is above SQLite's largest page size of 65536.
        pageSize = 131072;
        break;
    }

    Database db;
    bool thrown = false;
    try {
        db.open(path, Database::Mode::ReadOnly, key, pageSize);
    } catch (const DatabaseError& e) {
        thrown = true;
        QVERIFY(!e.message().isEmpty());
        // Neither the whole key nor its first part may appear in the message or in `what()`.
        QVERIFY2(!e.message().contains(QString::fromUtf8(kKey)), qPrintable(e.message()));
        QVERIFY(!e.message().contains(QStringLiteral("s3cr3t")));
        QVERIFY(!QByteArray(e.what()).contains("s3cr3t"));
    }
    QVERIFY(thrown);
    QVERIFY(!db.isOpen());
    // A read-only open of a missing path must not create the file.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.db"))));
}

// An encrypted file is read with the page size it was written with, which its header does not
// tell; a plain file's header says it.
void TestDatabase::pageSizeOfNewFile()
{
    const QString keyed = m_dir.filePath(QStringLiteral("keyed-16k.db"));
    const QString plain = m_dir.filePath(QStringLiteral("plain-16k.db"));
    for (const QString& path : {keyed, plain}) {
        Database db;
        // Both files are written with 16384-byte pages, and only the keyed one gets a key.
        db.open(path, Database::Mode::Create, path == keyed ? kKey : QByteArray(), 16384);
        db.exec(QStringLiteral("CREATE TABLE T(A); INSERT INTO T VALUES (1)"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 16384);
    }
    // An encrypted file is stored in whole pages, so its size is a multiple of the page size it
    // was written with.
    QCOMPARE(QFileInfo(keyed).size() % 16384, 0);
    Database db;
    db.open(keyed, Database::Mode::ReadOnly, kKey, 16384);
    QCOMPARE(db.scalar(QStringLiteral("SELECT A FROM T")).toInt(), 1);
    // Without the page size the keyed file cannot be read, even with the right key.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.open(keyed, Database::Mode::ReadOnly, kKey));
    db.open(plain, Database::Mode::ReadOnly);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 16384);
}

void TestDatabase::like_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("pattern");
    QTest::addColumn<bool>("withEscape");
    QTest::addColumn<QVariant>("escape");
    QTest::addColumn<QVariant>("expected"); // invalid: NULL

    const QVariant none;
    // Wraps a UTF-8 literal in a `QVariant` so text and NULL cases share the `QVariant` columns.
    const auto s = [](const char* t) { return QVariant(QString::fromUtf8(t)); };

    QTest::newRow("cyrillic upper text")
        << s("ТРАКТОР") << s("трактор") << false << none << QVariant(1);
    QTest::newRow("cyrillic upper pattern")
        << s("трактор") << s("ТРАКТОР") << false << none << QVariant(1);
    QTest::newRow("cyrillic inside")
        << s("Производство Тракторов") << s("%трактор%") << false << none << QVariant(1);
    QTest::newRow("cyrillic differs")
        << s("трактор") << s("трактар") << false << none << QVariant(0);
    QTest::newRow("yo upper/lower") << s("ЁЛКА") << s("ёлка") << false << none << QVariant(1);
    QTest::newRow("yo lower/upper") << s("ёлка") << s("Ёлка") << false << none << QVariant(1);
    QTest::newRow("latin case") << s("Abc") << s("aBC") << false << none << QVariant(1);
    QTest::newRow("no implicit prefix")
        << s("трактора") << s("трактор") << false << none << QVariant(0);
    QTest::newRow("% alone, empty text") << s("") << s("%") << false << none << QVariant(1);
    QTest::newRow("% at both ends")
        << s("xxтрактор") << s("%ТРАКТОР%") << false << none << QVariant(1);
    // The first `ab` is followed by `c`, so the match must retry `%` at the second `ab` before `d`
    // can match.
    QTest::newRow("% needs backtracking")
        << s("abcabd") << s("%ab%d") << false << none << QVariant(1);
    QTest::newRow("% cannot skip end") << s("abcabe") << s("%ab%d") << false << none << QVariant(0);
    QTest::newRow("_ one cyrillic letter") << s("кот") << s("к_т") << false << none << QVariant(1);
    QTest::newRow("_ not zero letters") << s("кт") << s("к_т") << false << none << QVariant(0);
    QTest::newRow("_ not two letters") << s("коот") << s("к_т") << false << none << QVariant(0);
    QTest::newRow("_ and %") << s("01.11.1") << s("01._%") << false << none << QVariant(1);
    QTest::newRow("escape %") << s("10%") << s("10!%") << true << s("!") << QVariant(1);
    QTest::newRow("escaped % is literal") << s("100") << s("10!%") << true << s("!") << QVariant(0);
    QTest::newRow("escape _") << s("a_b") << s("a!_b") << true << s("!") << QVariant(1);
    QTest::newRow("escaped _ is literal") << s("axb") << s("a!_b") << true << s("!") << QVariant(0);
    QTest::newRow("escape escape") << s("a!b") << s("a!!b") << true << s("!") << QVariant(1);
    QTest::newRow("cyrillic escape letter")
        << s("50%") << s("50ж%") << true << s("ж") << QVariant(1);
    QTest::newRow("% unescaped with escape clause")
        << s("10 и более") << s("10%") << true << s("!") << QVariant(1);
    QTest::newRow("quote in bound pattern")
        << s("O'Brien & Co") << s("%'BRIEN%") << false << none << QVariant(1);
    QTest::newRow("quote in pattern, not in text")
        << s("OBrien") << s("%'brien%") << false << none << QVariant(0);
    // `аба%ба` needs `аба` followed by a separate `ба`. In `аба` these would share letters, so it
    // fails, while `абаба` has room for both.
    QTest::newRow("prefix and suffix may not overlap")
        << s("аба") << s("аба%ба") << false << none << QVariant(0);
    QTest::newRow("prefix and suffix meet")
        << s("абаба") << s("аба%ба") << false << none << QVariant(1);
    QTest::newRow("middle parts in order")
        << s("зерно, бобы") << s("%БОБ%зерн%") << false << none << QVariant(0);
    QTest::newRow("no % is equality") << s("ЗЕРНО") << s("зерно") << false << none << QVariant(1);
    QTest::newRow("empty pattern, empty text") << s("") << s("") << false << none << QVariant(1);
    QTest::newRow("empty pattern") << s("x") << s("") << false << none << QVariant(0);
    QTest::newRow("letter that folds to ASCII")
        << s("\u017Fад") << s("sад") << false << none << QVariant(1);
    QTest::newRow("Greek and Latin-1 fold")
        << s("ΣΟΦΊΑ ÄRGER") << s("%σοφία ärger") << false << none << QVariant(1);
    // U+1D11E takes two UTF-16 units yet counts as the one character `_` stands for.
    QTest::newRow("outside the basic plane")
        << s("a\U0001D11Eb") << s("a_b") << false << none << QVariant(1);
    QTest::newRow("escape clause without the escape in the pattern")
        << s("ЗЕРНО") << s("%рн%") << true << s("!") << QVariant(1);
    // When the text, pattern or escape is NULL, the result is NULL rather than 0.
    QTest::newRow("null text") << none << s("%") << false << none << none;
    QTest::newRow("null pattern") << s("abc") << none << false << none << none;
    QTest::newRow("null escape") << s("abc") << s("abc") << true << none << none;
}

void TestDatabase::like()
{
    QFETCH(QVariant, text);
    QFETCH(QVariant, pattern);
    QFETCH(bool, withEscape);
    QFETCH(QVariant, escape);
    QFETCH(QVariant, expected);

    Database db;
    db.openMemory();
    Statement st(db, withEscape ? QStringLiteral("SELECT ?1 LIKE ?2 ESCAPE ?3")
                                : QStringLiteral("SELECT ?1 LIKE ?2"));
    st.bind(1, text);
    st.bind(2, pattern);
    if (withEscape)
        st.bind(3, escape);
    QVERIFY(st.step());
    const QVariant result = st.value(0);
    // A NULL result is checked first, since `toInt()` would turn it into 0 and hide the
    // difference.
    QCOMPARE(result.isNull(), expected.isNull());
    if (expected.isNull())
        return;
    QCOMPARE(result.toInt(), expected.toInt());

    // The function for code outside SQL agrees.
    const QChar esc = withEscape ? escape.toString().at(0) : QChar();
    QCOMPARE(unicodeLike(pattern.toString(), text.toString(), esc), expected.toInt() == 1);
}

void TestDatabase::likeAgreesWithReference_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds give the same random texts and patterns on every run, so a failure can be
    // reproduced.
    for (quint32 seed = 1; seed <= 4; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Random patterns over a small alphabet (Cyrillic and Latin letters of both cases, ё, a letter
// outside the basic plane, the wildcards and an escape character) against random texts: the
// function the engine calls gives what the plain character-by-character comparison gives, for a
// pattern that stays the same over many rows and for one that changes with every row.
void TestDatabase::likeAgreesWithReference()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    const QStringList alphabet = {u("а"), u("А"), u("б"), u("Б"),          u("ё"), u("Ё"), u("a"),
                                  u("A"), u("b"), u(" "), u("\U0001D11E"), u("ß"), u("!")};
    const auto randomText = [&](int maxLength, bool wildcards) {
        QString t;
        // The length is drawn from 0 to `maxLength`, so empty texts and patterns occur too.
        const int length = static_cast<int>(rng.bounded(static_cast<quint32>(maxLength + 1)));
        for (int i = 0; i < length; ++i) {
            // Picks 0–12 take an alphabet entry, 13 and 14 give `%`, and 15 gives `_`. Without
            // wildcards only the 13 alphabet entries are drawn. The alphabet includes `!`, so
            // escaped queries meet it in texts and patterns alike.
            const quint32 pick = rng.bounded(wildcards ? 16u : 13u);
            t += pick < 13 ? alphabet[pick] : (pick == 15 ? u("_") : u("%"));
        }
        return t;
    };
    Database db;
    db.openMemory();
    db.exec(QStringLiteral("CREATE TABLE T(P, X)"));
    Statement insert(db, QStringLiteral("INSERT INTO T VALUES (?1, ?2)"));
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << randomText(8, false);
    QStringList patterns;
    for (int i = 0; i < 60; ++i)
        patterns << randomText(5, true);
    for (int i = 0; i < texts.size(); ++i) {
        insert.reset();
        // Row `i` stores pattern `i % 60` as `P` for the per-row check after the counts.
        insert.bind(1, patterns[i % patterns.size()]);
        insert.bind(2, texts[i]);
        insert.step();
    }
    // The reference count runs `unicodeLike` over every text in memory, independent of the engine.
    const auto expectedCount = [&](const QString& pattern, QChar escape) {
        int n = 0;
        for (const QString& t : texts)
            n += unicodeLike(pattern, t, escape) ? 1 : 0;
        return n;
    };
    Statement count(db, QStringLiteral("SELECT count(*) FROM T WHERE X LIKE ?1"));
    Statement escaped(db, QStringLiteral("SELECT count(*) FROM T WHERE X LIKE ?1 ESCAPE '!'"));
    for (const QString& pattern : patterns) {
        count.reset();
        count.bind(1, pattern);
        QVERIFY(count.step());
        QVERIFY2(count.value(0).toInt() == expectedCount(pattern, QChar()), qPrintable(pattern));
        escaped.reset();
        escaped.bind(1, pattern);
        QVERIFY(escaped.step());
        QVERIFY2(escaped.value(0).toInt() == expectedCount(pattern, QLatin1Char('!')),
                 qPrintable(pattern));
    }
    // A pattern of its own on every row.
    const RecordSet rows = db.query(QStringLiteral("SELECT P, X, X LIKE P FROM T"));
    for (int r = 0; r < rows.recordCount(); ++r) {
        // `X LIKE P` takes a different pattern on each row, and each result must equal the
        // reference with no escape.
        QVERIFY2(rows.at(r, 2).toBool() == unicodeLike(rows.textAt(r, 0), rows.textAt(r, 1)),
                 qPrintable(rows.textAt(r, 0) + QLatin1Char('/') + rows.textAt(r, 1)));
    }
}

void TestDatabase::likeOverRows()
{
    Database db;
    db.openMemory();
    db.exec(QStringLiteral("CREATE TABLE T(K_O_D TEXT, INTERPRET TEXT)"));
    Statement ins(db, QStringLiteral("INSERT INTO T VALUES (?1, ?2)"));
    const QStringList names = {u("ТРАКТОРЫ"), u("тракторы колёсные"), u("Прицепы к Тракторам"),
                               u("комбайны"), QString()};
    for (int i = 0; i < names.size(); ++i) {
        ins.reset();
        ins.bind(1, QString::number(i));
        // The null name is bound as NULL. `NULL LIKE` gives NULL, so that row is counted by
        // neither LIKE nor NOT LIKE: 3 + 1 of the 5 rows.
        ins.bind(2, names[i].isNull() ? QVariant() : QVariant(names[i]));
        ins.step();
    }
    // An index on the column must not let the engine's ASCII-only prefix optimisation take over.
    db.exec(QStringLiteral("CREATE INDEX IX ON T(INTERPRET)"));
    const RecordSet rows = db.query(
        QStringLiteral("SELECT K_O_D FROM T WHERE INTERPRET LIKE '%трактор%' ORDER BY K_O_D"));
    QCOMPARE(rows.recordCount(), 3);
    // Ordered by `K_O_D`, the third match is `"2"`, where `Тракторам` starts with a capital in the
    // middle of the name.
    QCOMPARE(rows.textAt(2, 0), QStringLiteral("2"));
    // Only names that start with the word match: rows 0 and 1, but not `"Прицепы к Тракторам"`.
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT count(*) FROM T WHERE INTERPRET LIKE 'трактор%'")).toInt(),
        2);
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT count(*) FROM T WHERE INTERPRET NOT LIKE '%трактор%'"))
            .toInt(),
        1);
}

// A prepared statement run again with another pattern must not match with the old one.
void TestDatabase::likeWithReboundPattern()
{
    Database db;
    db.openMemory();
    db.exec(QStringLiteral("CREATE TABLE T(N TEXT)"));
    db.exec(QString::fromUtf8("INSERT INTO T VALUES ('Трактор'), ('Комбайн'), ('Косилка')"));
    Statement st(db, QStringLiteral("SELECT count(*) FROM T WHERE N LIKE ?1"));
    const QStringList patterns = {u("трак%"), u("К%"), u("%а%"), u("нет")};
    // `"трак%"` matches `Трактор`, and `"К%"` matches `Комбайн` and `Косилка`. `"%а%"` matches all
    // three, and `"нет"` matches none.
    const QList<int> counts = {1, 2, 3, 0};
    for (int i = 0; i < patterns.size(); ++i) {
        st.reset();
        st.bind(1, patterns[i]);
        QVERIFY(st.step());
        QCOMPARE(st.value(0).toInt(), counts[i]);
    }
}

void TestDatabase::likeEscapeMustBeOneCharacter()
{
    Database db;
    db.openMemory();
    // An escape of two characters or of none is an error raised as `DatabaseError`.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             db.scalar(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE '!!'")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             db.scalar(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE ''")));
}

void TestDatabase::statementCountCounts()
{
    Database db;
    db.openMemory();
    // The counts are taken relative to `start`, so only the statements run below are counted.
    const int start = db.statementCount();
    db.exec(QStringLiteral("CREATE TABLE T(A)"));
    QCOMPARE(db.statementCount(), start + 1);
    db.query(QStringLiteral("SELECT * FROM T"));
    QCOMPARE(db.statementCount(), start + 2);
    db.scalar(QStringLiteral("SELECT count(*) FROM T"));
    QCOMPARE(db.statementCount(), start + 3);
    {
        Statement st(db, QStringLiteral("SELECT 1"));
        st.step();
        st.reset();
        st.step();
    }
    // A statement stepped, reset and stepped again still counts once.
    QCOMPARE(db.statementCount(), start + 4);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.query(QStringLiteral("SELECT * FROM Missing")));
    // A statement that fails is counted as well.
    QCOMPARE(db.statementCount(), start + 5);
}

void TestDatabase::valuesKeepTheirTypes()
{
    Database db;
    db.openMemory();
    const RecordSet rows = db.query(
        QString::fromUtf8("SELECT NULL AS N, 9007199254740993 AS I, 'ёЁ' AS T, 1.5 AS R, '' AS E"));
    QCOMPARE(rows.columns(), (QStringList{u("N"), u("I"), u("T"), u("R"), u("E")}));
    QVERIFY(rows.at(0, 0).isNull());
    QCOMPARE(rows.at(0, 1).typeId(), QMetaType::LongLong);
    QCOMPARE(rows.at(0, 1).toLongLong(), 9007199254740993LL);
    QCOMPARE(rows.at(0, 2).toString(), u("ёЁ"));
    QCOMPARE(rows.at(0, 3).toDouble(), 1.5);
    // An empty string comes back as a non-null empty `QString`, unlike the NULL in column 0.
    QVERIFY(!rows.at(0, 4).isNull());
    QCOMPARE(rows.at(0, 4).toString(), QString());
}

// No application object is created, since these tests need neither events nor a GUI.
QTEST_APPLESS_MAIN(TestDatabase)
#include "tst_database.moc"
