#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <span>

namespace ravk::admin
{

// A section of a classifier: its letter, the divisions (the first two digits of a code) it
// holds, and its name.
struct Section {
    char letter;
    int from;
    int to;
    const char16_t* name;

    QString title() const { return QString::fromUtf16(name); }
};

// The sections of one edition of a classifier, as the program's own data has them: what a table
// without section rows gets its sections from. The divisions of an edition leave gaps (ОКВЭД2
// has no division 04 or 34), which tell one edition from another.
struct SectionSet {
    const char16_t* edition; // for messages: "ОКВЭД2 (ОК 029-2014)"
    std::span<const Section> sections;

    QString label() const { return QString::fromUtf16(edition); }
    // The section whose divisions hold the code's first two digits; nothing when none does.
    QChar sectionOf(QStringView code) const;
    // The section with this letter; nullptr when the edition has none.
    const Section* find(QChar letter) const;
};

// The editions of ОКВЭД (2014, then 2001), of ОКПД2 and of ОКДП.
std::span<const SectionSet> okvedSectionSets();
std::span<const SectionSet> okpdSectionSets();
std::span<const SectionSet> okdpSectionSets();

} // namespace ravk::admin
