// The scanner reads legacy set files and user formulas: every token must come
// out as the language defines it (a keyword glued to a word, a number cut
// before a dangling exponent, a string holding an escaped quote), and no
// length or byte sequence may end the process or run past its buffer.

#include <zp2d/cmdlang/tests/tracecapture.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace {

using ZpcsTest::tokens;

// The text ends at its first zero byte, so an input containing one cannot be a row here and has a
// test of its own.
struct TokenCase {
    const char* text;
    const char* expected;
};

// The rows fix where a token ends. A point needs digits after it but not before: ".5" is a float,
// while "1." is an integer and a point. The longest keyword wins, so "log100" is LOG10 and 0. An
// escaped quote continues a string only if another quote follows; otherwise it closes it, leaving
// the backslash in the text. Integers above 2147483647 stay at that value, and a float too large
// for a double becomes inf.
const TokenCase kTokenCases[] = {
    {"-5", "'-' INT=5"},
    {"- 5", "'-' INT=5"},
    {"2.5E-3", "FLOAT=0.0025"},
    {"2.5e+3", "FLOAT=2500"},
    {"1e5", "FLOAT=100000"},
    {".5", "FLOAT=0.5"},
    {"1.E3", "INT=1 '.' 'E' INT=3"},
    {"1.", "INT=1 '.'"},
    {"1e", "INT=1 'e'"},
    {"1.5e", "FLOAT=1.5 'e'"},
    {"1e+", "INT=1 'e' '+'"},
    {"0x1p3", "INT=0 X INT=1 'p' INT=3"},
    {"\"a\\\"b\"", "STRING=a\\\"b"},
    {"\"x\" \"y\"", "STRING=x STRING=y"},
    {"\"x\"\"y\"", "STRING=x STRING=y"},
    {"\"a\\\" b", "STRING=a\\ 'b'"},
    {"\"ab", "'\"' 'a' 'b'"},
    {"\"two\nlines\"", "STRING=two\nlines"},
    {"\"\"", "STRING="},
    {"# rest of line\nx", "COMMENT=# rest of line '\\n' X"},
    {"a#b", "'a' COMMENT=#b"},
    {"onx", "ONOFF=on X"},
    {"off", "ONOFF=off"},
    {"ON", "'O' 'N'"},
    {"\r\n", "'\\r' '\\n'"},
    {"colorx", "COLOR X"},
    {"zoomin", "ZOOM 'i' 'n'"},
    {"x1", "X INT=1"},
    {"log100", "LOG10 INT=0"},
    {"Title", "'T' 'i' 't' 'l' 'e'"},
    {"sinh sin sign", "SINH SIN SIGN"},
    {"outputs out outline", "OUTPUTS OUT OUTLINE"},
    {"materials mat colour color", "MAT MAT COLOR COLOR"},
    {"increment incr bg background fg foreground", "INCR INCR BG BG FG FG"},
    {"annot annotation", "ANNOT ANNOT"},
    {"2147483647 2147483648 99999999999999999999", "INT=2147483647 INT=2147483647 INT=2147483647"},
    {"1e400", "FLOAT=inf"},
    {" \t \t", ""},
    {"\xe9\x01", "'\\xe9' '\\x01'"},
};

TEST(Scanner, TokensAndValues)
{
    // One buffer per row, created and deleted inside tokens(), so a failing row does not disturb
    // the next.
    for (const TokenCase& c : kTokenCases)
        EXPECT_EQ(tokens(c.text), c.expected) << "input: " << c.text;
}

// The keyword table, in the language's own words.
const char* const kKeywordTable =
    "258 \"app_exit\", 259 \"save\", 260 \"outputs\", 261 \"interpolation\", 262 \"cie\", 263 \"shift\", "
    "264 \"print\", 265 \"sort\", 266 \"hide\", 267 \"inputs\", 268 \"x\", 269 \"y\", 270 \"z\", 271 \"xygraph\", "
    "272 \"xsection\", 273 \"draw\", 274 \"polar\", 275 \"probe\", 276 \"load\", 277 \"delete\", 278 \"select\", "
    "279 \"all\", 280 \"spc\", 281 \"none\", 282 \"auto\", 283 \"show\", 284 \"zoom\", 285 \"normal\", 286 \"view\", "
    "287 \"mesh\", 288 \"edges\", 289 \"mat\" and \"materials\", 290 \"vectors\", 291 \"measured\", 292 \"cutline\", "
    "293 \"light\", 294 \"points\", 295 \"grid\", 296 \"rsm\", 297 \"hrx\", 298 \"at\", 299 \"electrodes\", "
    "300 \"junctions\", 301 \"profile\", 302 \"dydx\", 303 \"contours\", 304 \"axes\", 305 \"label\", 306 \"key\", "
    "307 \"opaque\", 308 \"right\", 309 \"max\", 310 \"min\", 311 \"nsteps\", 312 \"incr\" and \"increment\", "
    "313 \"left\", 314 \"impurity\", 315 \"electrical\", 316 \"previous\", 317 \"out\", 318 \"mag\", 319 \"style\", "
    "320 \"type\", 321 \"lines\", 322 \"fill\", 323 \"linear\", 324 \"outline\", 325 \"color\" and \"colour\", "
    "326 \"apply\", 327 \"to\", 328 \"cosh\", 329 \"from\", 330 \"xscale\", 331 \"yscale\", 332 \"zscale\", "
    "333 \"xaxis\", 334 \"yaxis\", 335 \"window\", 336 \"sinh\", 337 \"convert\", 338 \"beam\", 339 \"scale\", "
    "340 \"footer\", 341 \"eval\", 342 \"zaxis\", 343 \"title\", 344 \"main\", 345 \"sub\", "
    "346 \"annot\" and \"annotation\", 347 \"hypot\", 348 \"function\", 349 \"range\", 350 \"background\" and \"bg\", "
    "351 \"fg\" and \"foreground\", 352 \"angle\", 353 \"replace\", 354 \"overlay\", 355 \"dark\", 356 \"border\", "
    "357 \"quit\", 358 \"width\", 359 \"reset\", 360 \"help\", 361 \"regions\", 362 \"user\", 363 \"asin\", "
    "364 \"graph\", 365 \"size\", 366 \"threed\", 367 \"log\", 368 \"log10\", 369 \"exp\", 370 \"acos\", 371 \"mark\", "
    "372 \"sequence\", 373 \"abs\", 374 \"sin\", 375 \"cos\", 376 \"tan\", 377 \"atan\", 378 \"frequency\", "
    "379 \"zero\", 380 \"sqrt\", 381 \"smith\", 382 \"group\", 383 \"duplicate\", 384 \"depletion\", 385 \"sign\", "
    "386 \"region\", 387 \"param\"";

// Reads the table above back as data: each entry gives a code and one or two spellings, and each
// spelling is scanned alone, first as written and then in capitals.
TEST(Scanner, EveryKeywordSpellingHasItsCode)
{
    // The iterator keeps references into this string, so it has to be a named object that outlives
    // the loop.
    const std::string table = kKeywordTable;
    // The third group is the optional second spelling after "and", which shares the code: 289
    // stands for both "mat" and "materials". Digits and the underscore are allowed for words such
    // as "log10" and "app_exit".
    const std::regex entry(R"((\d+) \"([a-z_0-9]+)\"(?: and \"([a-z_0-9]+)\")?)");
    int spellings = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it) {
        const int code = std::stoi((*it)[1]);
        // Group 2 is always present in a match; group 3 is unmatched for words with a single
        // spelling.
        for (int group = 2; group <= 3; ++group) {
            if (!(*it)[group].matched)
                continue;
            ++spellings;
            const std::string word = (*it)[group];
            Zp2d::zpcs_yy_scan_bytes(word.data(), int(word.size()));
            Zp2d::ZpcsSemantic v;
            EXPECT_EQ(Zp2d::zpcs_yylex(v), code) << word;
            // The end must follow at once. Without this check, a keyword that matched only the
            // front of the word would pass if its code happened to fit.
            EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_END) << word;
            Zp2d::zpcs_yy_delete_buffer(Zp2d::zpcs_yy_current_buffer());
            // Keywords are lower-case only.
            std::string upper = word;
            // toupper is undefined for negative values other than EOF, hence the cast before the
            // call.
            for (char& ch : upper)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            Zp2d::ZpcsBuffer* b = Zp2d::zpcs_yy_scan_bytes(upper.data(), int(upper.size()));
            // In capitals the word must fall apart into single characters, whose codes lie below
            // 256. An integer is allowed too because of LOG10, which gives 'L', 'O', 'G' and 10.
            for (int t = Zp2d::zpcs_yylex(v); t != Zp2d::ZPCS_END; t = Zp2d::zpcs_yylex(v))
                EXPECT_TRUE(t < 256 || t == Zp2d::ZPCS_INT) << upper << " gave " << Zp2d::zpcs_tokenName(t);
            Zp2d::zpcs_yy_delete_buffer(b);
        }
    }
    // Guards against the pattern silently skipping entries: the codes 258 to 387 make 130 words,
    // and six of them have a second spelling, so 136.
    EXPECT_EQ(spellings, 136);
}

// Each input is far longer than an ordinary token, and what follows it must still be read
// correctly.
TEST(Scanner, LongTokensAreCutOrSkippedNeverFatal)
{
    // Of the 600 characters 509 are kept and 91 dropped. The X after the string shows that the
    // dropped part was consumed up to the closing quote and did not come out as further tokens.
    const std::string longText(600, 'q');
    EXPECT_EQ(tokens("\"" + longText + "\" x"), "STRING=" + longText.substr(0, 509) + " X");
    // The limit of 511 includes the '#', so 510 of the 1000 letters remain. The line break is not
    // part of the comment and stays a token.
    const std::string comment = "#" + std::string(1000, 'c');
    EXPECT_EQ(tokens(comment + "\nx"), "COMMENT=" + comment.substr(0, 511) + " '\\n' X");
    EXPECT_EQ(tokens(std::string(20000, ' ') + "7"), "INT=7");
    // A number is not cut like a string: all its digits belong to one token, whose value stops at
    // the largest int.
    EXPECT_EQ(tokens(std::string(10000, '9')), "INT=2147483647");
    // The value is 1e-10001, below the range of a double, so it becomes 0 while remaining a single
    // token.
    EXPECT_EQ(tokens("0." + std::string(10000, '0') + "1"), "FLOAT=0");
}

// Follows the order a nested evaluation needs: scan the inner text, delete its buffer, then switch
// back to the outer one.
TEST(Scanner, InnerBufferHandsTheOuterInputBack)
{
    const std::string outerText = "eval 1 2";
    Zp2d::ZpcsBuffer* outer = Zp2d::zpcs_yy_scan_bytes(outerText.data(), int(outerText.size()));
    Zp2d::ZpcsSemantic v;
    EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_EVAL);
    const std::string innerText = "x y";
    // Scanning a second text makes its buffer the current one while the outer one waits, already
    // read past "eval".
    Zp2d::ZpcsBuffer* inner = Zp2d::zpcs_yy_scan_bytes(innerText.data(), int(innerText.size()));
    EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_X);
    Zp2d::zpcs_yy_delete_buffer(inner);
    // The outer buffer kept its reading position, so the next token is the 1 after "eval" and not
    // "eval" again.
    Zp2d::zpcs_yy_switch_to_buffer(outer);
    EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_INT);
    EXPECT_EQ(v.intValue, 1);
    Zp2d::zpcs_yy_delete_buffer(outer);
    EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_END); // no buffer: end of input, no console read
}

TEST(Scanner, ZeroByteEndsTheInput)
{
    // An array with an explicit length of 3, because a C string would stop at the zero and hide
    // the 'y' from the scanner.
    const char bytes[] = {'x', '\0', 'y'};
    Zp2d::ZpcsBuffer* b = Zp2d::zpcs_yy_scan_bytes(bytes, 3);
    Zp2d::ZpcsSemantic v;
    EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_X);
    // The 'y' behind the zero must not appear as a token, although it lies within the given
    // length.
    EXPECT_EQ(Zp2d::zpcs_yylex(v), Zp2d::ZPCS_END);
    Zp2d::zpcs_yy_delete_buffer(b);
}

} // namespace
