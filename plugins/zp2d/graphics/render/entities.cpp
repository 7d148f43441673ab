// The symbol entities of plot texts and the legacy tilde codes. Both are
// replaced before a text is measured or drawn, tilde codes first.

#include <zp2d/graphics/render/draw.h>

#include <utility>

namespace Zp2d {

namespace {

struct Entity {
    const char* name;
    char16_t code;
};

// In table order, column by column; case matters ("<Alpha>" and "<alpha>"
// differ, "<ALPHA>" is no entity and stays).
const Entity kEntities[] = {
    {"<alpha>", 0x03B1},   {"<beta>", 0x03B2},    {"<gamma>", 0x03B3},  {"<delta>", 0x03B4},
    {"<epsilon>", 0x03B5}, {"<zeta>", 0x03B6},    {"<eta>", 0x03B7},    {"<theta>", 0x03B8},
    {"<iota>", 0x03B9},    {"<kappa>", 0x03BA},   {"<lambda>", 0x03BB}, {"<mu>", 0x03BC},
    {"<nu>", 0x03BD},      {"<xi>", 0x03BE},      {"<omicron>", 0x03BF}, {"<pi>", 0x03C0},
    {"<rho>", 0x03C1},     {"<sigma>", 0x03C3},   {"<tau>", 0x03C4},    {"<upsilon>", 0x03C5},
    {"<phi>", 0x03C6},     {"<chi>", 0x03C7},     {"<psi>", 0x03C8},    {"<omega>", 0x03C9},
    {"<angstrom>", 0x00E5},
    {"<not>", 0x00AC},     {"<plusmn>", 0x00B1},  {"<middot>", 0x00B7}, {"<rarr>", 0x2192},
    {"<forall>", 0x2200},  {"<part>", 0x2202},    {"<exist>", 0x2203},  {"<empty>", 0x2205},
    {"<nabla>", 0x2207},   {"<isin>", 0x2208},    {"<notin>", 0x2209},  {"<prod>", 0x220F},
    {"<sum>", 0x2211},     {"<radic>", 0x221A},   {"<infin>", 0x221E},  {"<and>", 0x2227},
    {"<or>", 0x2228},      {"<cap>", 0x2229},     {"<cup>", 0x222A},    {"<int>", 0x222B},
    {"<asymp>", 0x2248},   {"<ne>", 0x2260},      {"<equiv>", 0x2261},  {"<le>", 0x2264},
    {"<ge>", 0x2265},      {"<subset>", 0x2282},  {"<supset>", 0x2283}, {"<deg>", 0x00B0},
    {"<times>", 0x00D7},   {"<lfloor>", 0x230A},  {"<rfloor>", 0x230B}, {"<lceil>", 0x2308},
    {"<rceil>", 0x2309},
    {"<Alpha>", 0x0391},   {"<Beta>", 0x0392},    {"<Gamma>", 0x0393},  {"<Delta>", 0x0394},
    {"<Epsilon>", 0x0395}, {"<Zeta>", 0x0396},    {"<Eta>", 0x0397},    {"<Theta>", 0x0398},
    {"<Iota>", 0x0399},    {"<Kappa>", 0x039A},   {"<Lambda>", 0x039B}, {"<Mu>", 0x039C},
    {"<Nu>", 0x039D},      {"<Xi>", 0x039E},      {"<Omicron>", 0x039F}, {"<Pi>", 0x03A0},
    {"<Rho>", 0x03A1},     {"<Sigma>", 0x03A3},   {"<Tau>", 0x03A4},    {"<Upsilon>", 0x03A5},
    {"<Phi>", 0x03A6},     {"<Chi>", 0x03A7},     {"<Psi>", 0x03A8},    {"<Omega>", 0x03A9},
    {"<Angstrom>", 0x212B},
};
static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == 83, "83 symbol entities");

// The legacy tilde codes of data labels and units, in order; every "~" left
// afterwards is removed ("cm~@/Vs" is "cm2/Vs", "~m" the markup of mu).
const std::pair<const char*, const char*> kTildeCodes[] = {
    {"~m", "<mu>"}, {"~!", "1"}, {"~@", "2"}, {"~#", "3"}, {"~$", "4"}, {"~%", "5"},
    {"~^", "6"},    {"~&", "7"}, {"~*", "8"}, {"~(", "9"}, {"~)", "0"}, {"~V", "<deg>"},
};

QString tildeCodes(QString text)
{
    if (!text.contains(QLatin1Char('~')))
        return text;
    for (const auto& [code, replacement] : kTildeCodes)
        text.replace(QLatin1String(code), QLatin1String(replacement));
    text.remove(QLatin1Char('~'));
    return text;
}

} // namespace

void grf_replaceEntities(QString& text)
{
    if (!text.contains(QLatin1Char('<')))
        return;
    for (const Entity& e : kEntities)
        text.replace(QLatin1String(e.name), QString(QChar(e.code)));
}

QString grf_plotText(const QString& text)
{
    QString out = tildeCodes(text);
    grf_replaceEntities(out);
    return out;
}

} // namespace Zp2d
