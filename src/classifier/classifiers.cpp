/*
 * Holds the fixed data of the classifiers in tables that share one index: names and titles, text
 * columns, level titles, card layouts and side tables. Each table is a function-local static built
 * on its first call. The table lookups by index fall back to the first row for an index out of
 * range, while Classifier::info indexes by its id directly. Every table's rows must stay in one
 * order, since descriptionCaption, sideTables and the others pick classifiers by the same
 * constants that index the rows.
 */
#include "classifiers.h"

#include "platform/utf8.h"

namespace ravk
{

const std::array<ClassifierInfo, kClassifierCount>& classifiers()
{
    // The OK_P and OK_D rows share this one title.
    static const QString profTitle = u(
        "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОФЕССИЙ РАБОЧИХ, ДОЛЖНОСТЕЙ СЛУЖАЩИХ И ТАРИФНЫХ РАЗРЯДОВ");
    static const std::array<ClassifierInfo, kClassifierCount> table = {{
        {"OKDP_VD", u("ОКДП виды деятельности"),
         u("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, ПРОДУКЦИИ И УСЛУГ. "
           "Часть 1")},
        {"OKDP", u("ОКДП продукция и услуги"),
         u("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, ПРОДУКЦИИ И УСЛУГ. "
           "Часть 2")},
        {"OKP", u("ОКП"), u("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОДУКЦИИ (ОКП). Рег. № ОК 005-93")},
        {"OKONX", u("ОКОНХ"), u("ОБЩЕСОЮЗНЫЙ КЛАССИФИКАТОР ОТРАСЛЕЙ НАРОДНОГО ХОЗЯЙСТВА")},
        {"OKVED", u("ОКВЭД"), u("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ")},
        {"OKOF", u("ОКОФ"), u("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ОСНОВНЫХ ФОНДОВ")},
        {"OKZ", u("ОКЗ"), u("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ЗАНЯТИЙ")},
        {"OK_P", u("ОКПДТР рабочие"), profTitle},
        {"OK_D", u("ОКПДТР служащие"), profTitle},
        {"TNVD", u("ТН ВЭД СНГ"),
         u("ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ СОДРУЖЕСТВА НЕЗАВИСИМЫХ "
           "ГОСУДАРСТВ")},
        {"ENAO", u("ЕНАО"),
         u("ЕДИНЫЕ НОРМЫ АМОРТИЗАЦИОННЫХ ОТЧИСЛЕНИЙ НА ПОЛНОЕ ВОССТАНОВЛЕНИЕ ОСНОВНЫХ ФОНДОВ")},
        {"TNVDR", u("ТН ВЭД РФ"),
         u("ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ РОССИЙСКОЙ ФЕДЕРАЦИИ")},
        {"EKPS", u("ЕКПС"), u("ЕДИНЫЙ КОДИФИКАТОР ПРЕДМЕТОВ СНАБЖЕНИЯ (Р 50.5.002-2001)")},
        {"OKPD", u("ОКПД"),
         u("Общероссийский классификатор продукции по видам экономической деятельности")},
    }};
    return table;
}

const ClassifierInfo& classifierAt(int index)
{
    // An index out of range gives the first row: classifierAt(-1) and
    // classifierAt(kClassifierCount) both return the OKDP_VD entry.
    return classifiers().at(
        static_cast<size_t>(index >= 0 && index < kClassifierCount ? index : 0));
}

QString tableNameAt(int index)
{
    return QString::fromLatin1(classifierAt(index).tableName);
}

QString Classifier::table() const
{
    return QString::fromLatin1(info().tableName);
}

const ClassifierInfo& Classifier::info() const
{
    // No range fallback here: m_id must be one of the table's indexes.
    return classifiers()[static_cast<size_t>(m_id)];
}

std::optional<Classifier> findClassifier(const QString& tableName)
{
    for (int i = 0; i < kClassifierCount; ++i) {
        // An exact, case-sensitive comparison: "OKPD" is found, "okpd" is not;
        // classifierTableFromName is the lookup that ignores case.
        if (tableName == QLatin1String(classifiers()[static_cast<size_t>(i)].tableName))
            return Classifier(static_cast<ClassifierId>(i));
    }
    return std::nullopt;
}

QString shortTitleOf(const QString& tableName)
{
    const std::optional<Classifier> c = findClassifier(tableName);
    // An unknown table name is given back as it came, so the caller still has a text to show.
    return c ? c->shortTitle() : tableName;
}

const std::vector<TextColumn>& textColumns(int index)
{
    // One row per classifier in the order of classifiers(); a row lists the text columns with
    // their titles, and an empty row means the classifier has none.
    static const std::array<std::vector<TextColumn>, kClassifierCount> table = {{
        {{u("GROUP_NAME"), u("Описание группировки")}, {u("ISKL"), u("Исключения")}},
        {},
        {{u("NB1"), u("Примечание")},
         {u("NB2"), u("ПП РФ N 908")},
         {u("NB3"), u("ПП РФ N 19")},
         {u("NB4"), u("ПП РФ N 766")}},
        {{QString(), u("Описание группировки")}},
        {{u("GROUP_NAME"), u("Описание группировки")}, {u("ISKL"), u("Исключения")}},
        {{u("AMRT"), u("Группа амортизации")}, {u("PRIM"), u("Примечание")}},
        {{QString(), u("Примечание")}},
        {},
        {},
        {{QString(), u("Примечание к коду")}},
        {{u("PRIM"), u("Примечание")}},
        {{QString(), u("Примечания")}},
        {{u("INCLUDE"), u("Описание группировки")},
         {u("EXCLUDE"), u("Исключения")},
         {u("NB"), u("Федеральные органы")}},
        {{u("Include"), u("Группировка включает")}, {u("Exclude"), u("Группировка не включает")}},
    }};
    return table.at(static_cast<size_t>(index >= 0 && index < kClassifierCount ? index : 0));
}

const QStringList& levelTitles(int index)
{
    // One list per classifier; TNVD has four titles and TNVDR six, the same numbers
    // extraUnitsLevel gives for them.
    static const std::array<QStringList, kClassifierCount> table = {{
        {u("Раздел"), u("Подраздел"), u("Группа"), u("Подгруппа")},
        {u("Раздел"), u("Подраздел"), u("Группа"), u("Класс"), u("Подкласс"), u("Вид")},
        {u("Класс"), u("Подкласс"), u("Группа"), u("Подгруппа/вид")},
        {u("Отрасли/подотрасли"), u("Группировки")},
        {u("Раздел"), u("Класс"), u("Подкласс"), u("Группа"), u("Подгруппа"), u("Вид")},
        {u("Раздел"), u("Подраздел"), u("Класс"), u("Подкласс"), u("Вид")},
        {u("Укрупненная группа"), u("Подгруппа"), u("Составная группа"), u("Базовая группа")},
        {u("Профессия")},
        {u("Должность")},
        {u("Группа"), u("Позиция"), u("Субпозиция"), u("Подсубпозиция")},
        {u("Раздел"), u("Подраздел"), u("Группа")},
        {u("Группа"), u("Позиция"), u("Субпозиция"), u("Подсубпозиция"), u("- Подсубпозиция"),
         u("-- Подсубпозиция")},
        {u("Группа"), u("Класс")},
        {u("Раздел"), u("Подраздел"), u("Класс"), u("Подкласс"), u("Группа"), u("Подгруппа"),
         u("Вид"), u("Категория"), u("Подкатегория")},
    }};
    return table.at(static_cast<size_t>(index >= 0 && index < kClassifierCount ? index : 0));
}

bool hasDescription(int index)
{
    // Only OKDP has no description; every other index, out-of-range ones too, counts as having
    // one.
    return index != OKDP;
}

QString descriptionCaption(int index)
{
    // OKP and OKOF have captions of their own; every other index, OKDP included, gets the default
    // caption.
    switch (index) {
    case OKP:
        return u("Примечания");
    case OKOF:
        return u("Группа амортизации");
    default:
        return u("Описание группировки. Исключения");
    }
}

const QStringList& descriptionTitles(int index)
{
    // Built once from the titles of textColumns; OK_P and OK_D have no text columns and get two
    // titles of their own instead, so for them descriptionColumnCount is 0 while this list has two
    // entries.
    static const std::array<QStringList, kClassifierCount> table = [] {
        std::array<QStringList, kClassifierCount> t;
        for (int i = 0; i < kClassifierCount; ++i) {
            for (const TextColumn& c : textColumns(i))
                t[static_cast<size_t>(i)] << c.title;
        }
        t[OK_P] = QStringList{u("Номер выпуска ЕТКС"), u("ОКЗ")};
        t[OK_D] = QStringList{u("Категория"), u("ОКЗ")};
        return t;
    }();
    return table.at(static_cast<size_t>(index >= 0 && index < kClassifierCount ? index : 0));
}

int descriptionColumnCount(int index)
{
    // Counts the entries of textColumns, not the titles of descriptionTitles.
    return static_cast<int>(textColumns(index).size());
}

bool trimsDescriptions(int index)
{
    // True only for OKP and EKPS; an out-of-range index gives false.
    return index == OKP || index == EKPS;
}

const CardLayout& cardLayout(int index)
{
    // One row of eight numbers per classifier, in CardLayout's field order; the rows follow the
    // order of classifiers() like the other tables.
    static const std::array<CardLayout, kClassifierCount> table = {{
        {115, 4, 104, 64, 64, 2, 54, 128},
        {115, 6, 154, 78, 70, 2, 54, 128},
        {115, 4, 104, 105, 64, 4, 104, 90},
        {115, 2, 54, 128, 64, 1, 29, 128},
        {115, 6, 154, 64, 64, 2, 54, 128},
        {115, 5, 129, 78, 70, 2, 54, 128},
        {115, 4, 104, 112, 40, 1, 29, 80},
        {132, 1, 29, 90, 90, 2, 54, 128},
        {132, 1, 29, 90, 90, 2, 54, 90},
        {115, 4, 104, 90, 64, 1, 29, 110},
        {115, 3, 79, 64, 64, 1, 29, 90},
        {115, 6, 154, 94, 66, 1, 29, 94},
        {115, 2, 54, 64, 64, 3, 79, 128},
        {124, 9, 229, 98, 78, 2, 54, 156},
    }};
    return table.at(static_cast<size_t>(index >= 0 && index < kClassifierCount ? index : 0));
}

const std::vector<SideTable>& sideTables(int index)
{
    // Every list is static, so the returned reference stays valid after the call; this empty one
    // serves each classifier without side tables.
    static const std::vector<SideTable> none;
    static const std::vector<SideTable> tnvd = {{u("_UNIT"), u("K_O_D")}};
    static const std::vector<SideTable> okp = {{u("_ETKC"), u("OK_P")}, {u("_OKZ"), u("OK_P")}};
    static const std::vector<SideTable> okd = {{u("_KT"), u("OK_D")}, {u("_OKZ"), u("OK_D")}};
    // TNVD and TNVDR share one list; OK_P and OK_D each have two pairs, with their own table name
    // as the second part of each pair.
    switch (index) {
    case TNVD:
    case TNVDR:
        return tnvd;
    case OK_P:
        return okp;
    case OK_D:
        return okd;
    default:
        return none;
    }
}

int extraUnitsLevel(int index)
{
    // Non-zero only for TNVD and TNVDR, 4 and 6, the counts of their level titles; 0 for every
    // other index.
    if (index == TNVD)
        return 4;
    if (index == TNVDR)
        return 6;
    return 0;
}

} // namespace ravk
