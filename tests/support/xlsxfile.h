#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace ravk::test
{

// The entries of a zip archive, by name, each checked against its checksum. Empty, with `error`
// set, when the file is not a readable archive.
QMap<QString, QByteArray> readZip(const QString& path, QString* error = nullptr);

// One cell of a sheet as the file holds it.
struct XlsxCell {
    QString text;   // with the format's "_xHHHH_" escapes decoded
    QString type;   // the cell's t attribute: "inlineStr", "s", "str", "n" or empty
    int style = -1; // the s attribute, -1 when absent (also for gaps between cells)
};

// The parts of a one-sheet workbook that a report sets, read back from the file.
struct XlsxSheet {
    QString error; // empty when the file was read
    QStringList entries;
    QString sheetName;
    std::vector<std::vector<XlsxCell>> rows; // by row, then by column; gaps are empty cells
    QMap<int, double> widths;                // column (from 0) -> width
    QString paperSize;
    QString orientation;
    QMap<QString, double> margins; // left, right, top, bottom, header, footer (inches)
    QString oddFooter;
    QString printTitles; // the defined name _xlnm.Print_Titles
    // The cell formats of styles.xml, by style index: number format and border; and whether
    // each border has a thin line on all four sides.
    std::vector<int> numberFormats;
    std::vector<int> borderIds;
    std::vector<bool> thinBorders;

    // The cell texts as tab-separated lines, each ending in CR LF.
    QString text() const;
    int numberFormatOf(const XlsxCell& cell) const;
    bool thinBorderOf(const XlsxCell& cell) const;
};

XlsxSheet readXlsx(const QString& path);

} // namespace ravk::test
