#pragma once

#include "install/classifierdata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace ravk::bench
{

// The classifier the benchmark works on, installed in a temporary installation, and the codes
// that shape its scenarios.
struct BenchClassifier {
    int index = 0;
    QString table;
    QString dbPath;
    QByteArray key;
    admin::FileLayout layout;
    // The same data unencrypted, written with the engine's default settings: the absolute floor.
    QString plainPath;
    int total = 0;

    // Every code in code order.
    QStringList codes;
    // A third of the codes (every third one, so every branch and level is in it): the working
    // list of the large-list scenarios.
    QStringList listCodes;

    // A code with a very wide level below it, its parent, and how many children it has.
    QString wideParent;
    QString wideGrandParent;
    int wideChildren = 0;
    // A level-1 code with about a third of the classifier below it, and the size of that subtree.
    QString bigRoot;
    int bigSubtree = 0;
    int maxLevel = 0;

    QString origin; // how the data came about, for the report
};

// The shape the scenarios need, measured on any classifier data.
struct Shape {
    QString widestParent;
    int widestChildren = 0;
    QString nearestRoot; // the level-1 code whose subtree is nearest to a third of the codes
    int nearestSubtree = 0;
};

// Builds the classifier of `codes` codes, writes it in `layout` with the installation's key and
// registers it; writes the plain copy beside it. It tries the demonstration generator's OKVED
// first; when that lacks a level of at least a thirtieth of the codes under one code (10,000 of
// 300,000) or a subtree of about a third of them, it builds a commodity classifier (TNVD, four
// levels) of that shape instead. Needs an initialised installation.
BenchClassifier buildInstalledClassifier(int codes, QTextStream& log,
                                         const admin::FileLayout& layout);

} // namespace ravk::bench
