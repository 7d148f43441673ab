#pragma once
// The rows of the setup windows' lists: a quoted name, then numbers or
// words in fixed-width fields, read back by the first quote after the row's
// first character.

#include <QFont>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace Zp2d {

struct SetupRow {
    QString name;
    QStringList fields;
};

inline SetupRow parseSetupRow(const QString& row)
{
    SetupRow parsed;
    int quote = row.indexOf(QLatin1Char('"'), 1);
    if (quote < 0)
        quote = row.size();
    QString head = row.left(quote);
    QString tail = row.mid(quote);
    head.remove(QLatin1Char('"'));
    tail.remove(QLatin1Char('"'));
    parsed.name = head.simplified();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    parsed.fields = tail.simplified().split(blanks);
    return parsed;
}

// A number, or 0 for text that is not one.
inline double setupNumber(const QString& text)
{
    bool ok = false;
    const double x = text.toDouble(&ok);
    return ok ? x : 0.0;
}

// printf %g: six significant digits.
inline QString setupNumberText(double x)
{
    return QString::asprintf("%g", x);
}

// The lists' fixed-pitch font at the point size of the window.
inline QFont setupListFont(const QFont& windowFont)
{
    QFont courier(QStringLiteral("Courier"), windowFont.pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    return courier;
}

} // namespace Zp2d
