#pragma once
// Spreadsheets: a one- or two-input table ("#spreadsheet", a header, rows)
// converted into a comma-separated file in HRX table form, "<base>.spr.csv"
// in the working directory, which the file opener then loads instead.

#include <QString>

#include <vector>

class QTextStream;

struct SpreadsheetHeader {
    QString axis1;  // the row variable
    QString axis2;  // the second input; empty in a one-input spreadsheet
    QString output;
    std::vector<double> axis2Values; // one per value column of a two-input spreadsheet
};

// Converts and returns the name of the file to load next: the input name
// when it cannot be opened, else the output name; empty when the output
// could not be written (an old file of its name is then kept as it was).
// error is empty on success, else the first problem found.
QString spreadsheetToCsv(const QString& inputName, QString* error);
void readSpreadsheetHeader(QTextStream& in, const QString& inputName, int* lineNumber, SpreadsheetHeader* header,
                           QString* error);
// The next row's values, or atEnd when no non-blank line is left.
void readSpreadsheetRow(QTextStream& in, int* lineNumber, const QString& inputName, std::vector<double>* values,
                        QString* error, bool* atEnd);
// The next line that is not blank, simplified; empty at the end. Every
// physical line read counts when lineNumber is given.
QString nextNonBlankLine(QTextStream& in, int* lineNumber);
