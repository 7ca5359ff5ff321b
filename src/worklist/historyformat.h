#pragma once

#include "worklist/workinglist.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace ravk
{

// The forms of the history's files (see HistoryFolder for where they live and how they are
// written).
//
// A step file: "RAVKHST2", then its header (number, time, label, codes, marked codes,
// fingerprint), then its list compressed, then an MD5 sum over all before it: enough to read the
// history back without its index. Files of the older form ("RAVKHST1": the list alone, written
// before steps carried a header) are still read; the index is their only header.
//
// The index: "RAVKHIX1", the next step number, the position, then each step's header as above
// with its file's size, then an MD5 sum over all before it.

// What a step of the history is, apart from its list: what the index tells of it, and what its
// own file's header tells again, so that the history can be read back without the index.
struct HistoryStepInfo {
    quint64 id = 0; // the step's number, which names its file ("17.step")
    QString label;
    QDateTime time;
    int codes = 0;
    int marked = 0;
    QByteArray fingerprint; // of the codes and marks
    qint64 bytes = 0;       // its file's size, as the index last knew it
};

// The list of a step as its file holds it.
struct HistoryStepContent {
    QStringList codes;
    QByteArray marks; // one bit a code, in the order of the codes
    QString unmarked;
    QString marked;
    bool unmarkedDerived = true; // the set is the one the codes and marks give
    bool markedDerived = true;
    QStringList statement; // with the sets' places marked (see historyfolder.cpp)
};

// A step file read back.
struct HistoryStepFile {
    bool hasHeader = false; // the older form has none: the index is its header
    HistoryStepInfo info;   // without a header: the codes and marked codes alone
    HistoryStepContent content;
};

// An index read back.
struct HistoryIndex {
    quint64 nextId = 1;
    int position = -1;
    std::vector<HistoryStepInfo> steps;
};

// A step file is never larger than this (a list of a hundred thousand codes takes a small part
// of it); a larger one, or one whose list would uncompress to more, is not the history's.
inline constexpr qint64 kHistoryStepBytes = qint64(256) << 20;

QByteArray encodeHistoryStep(const HistoryStepInfo& info, const ListState& state);
// None when the bytes are not a whole step file of either form (checksum, header, list).
std::optional<HistoryStepFile> parseHistoryStep(const QByteArray& bytes);
QByteArray encodeHistoryIndex(const std::vector<HistoryStepInfo>& steps, quint64 nextId,
                              int position);
// None, and `why` for the log, when the bytes are not a whole index.
std::optional<HistoryIndex> parseHistoryIndex(const QByteArray& bytes, QString& why);

// The two sets a list's rows and marks describe, as a capture builds them.
void derivedCodeSets(const ListState& state, QString& unmarked, QString& marked);
// The statement of a step with its sets put back in their places.
QStringList statementWithSets(const QStringList& lines, const QString& unmarked,
                              const QString& marked);
// Whether the code at `i` of a step's content is marked.
bool stepMarkAt(const QByteArray& marks, qsizetype i);
// The fingerprint of a list of `count` codes (`codeAt`) and its marks: equal for equal codes and
// marks, the same on every run.
QByteArray listFingerprint(int count, const std::function<QStringView(int)>& codeAt,
                           const std::vector<char>& marks);

// The fingerprint of a step's list, as listFingerprint gives it for the list it was made from.
QByteArray stepContentFingerprint(const HistoryStepContent& content);

} // namespace ravk
