/*
 * Builds a sample statement from a grammar rule by writing one word for each of its symbols, in
 * rule order, joined by single spaces.
 */
#include <zp2d/setfile/tests/statementforms.h>

#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/cmdlang/zpcs_tokens.h>

#include <QStringList>

namespace SetFileTest {

QString statementForm(const Zp2d::ZpcsRule& rule)
{
    using namespace Zp2d;
    QStringList words;
    for (int i = 0; i < rule.length; ++i) {
        // A symbol that is neither a value class nor a keyword is taken as its own character code,
        // so 44 comes out as a comma.
        const int s = rule.symbols[i];
        if (s == kZpcsExpr || s == ZPCS_INT || s == ZPCS_FLOAT)
            words << QStringLiteral("1");
        else if (s == ZPCS_STRING)
            words << QStringLiteral("\"1\"");
        else if (s == ZPCS_ONOFF)
            words << QStringLiteral("on");
        else if (s == ZPCS_COMMENT)
            words << QStringLiteral("# a comment");
        else if (const char* spelling = zpcs_keywordSpelling(s))
            words << QLatin1String(spelling);
        else
            words << QString(QChar(s));
    }
    return words.join(QLatin1Char(' '));
}

} // namespace SetFileTest
