/*
 * Lays a typed product code out under the mask and prepares the product lookup of the searches.
 * ValidEx strips the literals from the code, walks the mask putting them back, and refuses a code
 * that stops inside a level or runs past the mask.
 */
#include "host/product_code.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/lookup_query.h"

namespace host {

namespace {

bool allowed(QChar maskChar, QChar c)
{
    switch (maskChar.unicode()) {
    case '0':
    // The 128 limit keeps out digits of other scripts, which isDigit accepts too.
    case '9': return c.isDigit() && c.unicode() < 128;
    case '#': return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'L':
    case 'l': return c.isLetter();
    case 'A':
    case 'a': return c.isLetterOrNumber();
    default: return !c.isSpace();
    }
}

bool isMaskChar(QChar c)
{
    return QStringLiteral("09#LlAaCc").contains(c);
}

}  // namespace

QString ValidEx(const QString& code, const Picture& picture)
{
    const QString mask = picture.mask().section(QLatin1Char(';'), 0, 0);
    const QString typed = code.trimmed();
    if (mask.isEmpty())
        return typed;
    auto refuse = [&] {
        throw AbortError(hostMessages().Format(QStringLiteral("COD_MASCARA"), {typed, mask}));
    };
    // The characters typed, without the picture's literals, laid out level by level.
    QString bare;
    // Literals are dropped, so "1.01" and "101" both become "101" and come out as "1.01".
    for (QChar c : typed)
        if (isMaskChar(c) || !mask.contains(c))
            bare += c;
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < mask.size() && next < bare.size(); ++i) {
        const QChar m = mask.at(i);
        // These three add nothing to the result, and letters keep the case they were typed in.
        if (m == QLatin1Char('>') || m == QLatin1Char('<') || m == QLatin1Char('!'))
            continue;
        if (m == QLatin1Char('\\') && i + 1 < mask.size()) {
            out += mask.at(++i);
            continue;
        }
        if (!isMaskChar(m)) {
            out += m;
            continue;
        }
        if (!allowed(m, bare.at(next)))
            refuse();
        out += bare.at(next++);
        // A level is whole when the next mask character is a literal or the end.
        const bool lastOfLevel = i + 1 >= mask.size() || !isMaskChar(mask.at(i + 1));
        // Under "9.99.999", "1.0" is refused here: its characters run out at the first 9 of the
        // second level, and another 9 follows.
        if (next == bare.size() && !lastOfLevel)
            refuse();
    }
    // Characters left over mean the mask was too short, as for "1.01.0011" with seven digits
    // against six places. A code of literals alone, or an empty one, ends here too.
    if (next < bare.size() || bare.isEmpty())
        refuse();
    return out;
}

QString SQL_Pesquisa_Produto(const QString& branch, const QString& nameFilter, LookupQuery& products, bool reopen)
{
    if (products.hasParam(QStringLiteral("P_CDFILIAL")))
        products.ParamByName(QStringLiteral("P_CDFILIAL")) = branch;
    if (products.hasParam(QStringLiteral("P_NMPRODUTO")))
        products.ParamByName(QStringLiteral("P_NMPRODUTO")) = nameFilter;
    // The parameters are set first, so that the reopened lookup runs with them.
    if (reopen) {
        products.Close();
        products.Open();
    }
    const TMessages& m = hostMessages();
    QString line = m.Format(QStringLiteral("PROD_FILIAL"), {branch});
    if (!nameFilter.trimmed().isEmpty())
        line += m.Format(QStringLiteral("PROD_CONTENDO"), {nameFilter.trimmed()});
    return line;
}

}  // namespace host
