#include <utility/dw_string.h>
#include <utility/dw_stringquoted.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <string>
#include <vector>

namespace {

const DW_StringTokenQuoted* quoted(const DW_String& s) { return dynamic_cast<const DW_StringTokenQuoted*>(s.token()); }

std::string textOf(const DW_String& s) { return s.text() ? std::string(s.text(), s.length()) : std::string(); }

// Marks of every byte, blank written as '_' and 0 as '0'.
std::string marksOf(const DW_String& s)
{
    std::string m;
    for (uint32_t i = 0; i < s.length(); ++i) {
        const char c = s.token()->markAt(i);
        m += c == 0 ? '0' : c == ' ' ? '_' : c;
    }
    return m;
}

DW_String marked(const char* text, char mark)
{
    DW_String s;
    s.appendMarkedString(DW_String::fromCString(text), mark);
    return s;
}

TEST(MarkedText, AppendStdStringGivesAnUnmarkedMarkedToken)
{
    DW_String s;
    s.appendStdString("abc");
    ASSERT_NE(quoted(s), nullptr);
    EXPECT_EQ(textOf(s), "abc");
    EXPECT_FALSE(s.token()->hasMarks());
    EXPECT_EQ(marksOf(s), "000");
    s.appendStdString("");
    s.appendStdString("de");
    EXPECT_EQ(textOf(s), "abcde");
    EXPECT_EQ(quoted(s)->markCount(), 0u);
}

TEST(MarkedText, MarkingAppends)
{
    // A marked character on an empty token sets the uniform mark only.
    DW_String a;
    a.appendMarkedCharacter('x', 'q');
    ASSERT_NE(quoted(a), nullptr);
    EXPECT_EQ(quoted(a)->uniformMark(), 'q');
    EXPECT_EQ(quoted(a)->markCount(), 0u);
    a.append("yz", 2);
    EXPECT_EQ(textOf(a), "xyz");
    EXPECT_EQ(marksOf(a), "q__");

    // Old unmarked bytes keep mark 0.
    DW_String b = DW_String::fromCString("cd");
    b.appendMarkedString(DW_String::fromCString("ab"), 'q');
    ASSERT_NE(quoted(b), nullptr);
    EXPECT_EQ(textOf(b), "cdab");
    EXPECT_EQ(marksOf(b), "00qq");

    // Repeated bytes take the uniform mark.
    DW_String c = marked("ab", 'q');
    EXPECT_EQ(quoted(c)->markCount(), 0u);
    c.appendRepeated('-', 3);
    EXPECT_EQ(textOf(c), "ab---");
    EXPECT_EQ(marksOf(c), "qqqqq");

    // Same mark again records nothing; another mark materialises.
    DW_String d = marked("ab", 'q');
    d.appendMarkedCharacter('c', 'q');
    EXPECT_EQ(quoted(d)->markCount(), 0u);
    d.appendMarkedCharacter('d', 'r');
    EXPECT_EQ(marksOf(d), "qqqr");
    d.appendMarkedString(DW_String(), 'z'); // empty handle: unchanged
    EXPECT_EQ(textOf(d), "abcd");

    // appendString carries the other's marks, whatever it holds...
    DW_String e;
    e.appendStdString("12");
    e.appendString(marked("ab", 'q'));
    EXPECT_EQ(marksOf(e), "00qq");
    // ... into a marked-text token only: other kinds append the bytes.
    DW_String plain = DW_String::fromCString("12");
    plain.appendString(marked("ab", 'q'));
    EXPECT_EQ(quoted(plain), nullptr);
    EXPECT_EQ(textOf(plain), "12ab");
    DW_String f = marked("xy", 'q');
    f.appendString(marked("z", 'q'));
    EXPECT_EQ(quoted(f)->markCount(), 0u);
    EXPECT_EQ(marksOf(f), "qqq");
    f.appendString(d);
    EXPECT_EQ(textOf(f), "xyzabcd");
    EXPECT_EQ(marksOf(f), "qqqqqqr");
}

TEST(MarkedText, FindMark)
{
    DW_String u = marked("xyz", 'q');
    EXPECT_EQ(u.token()->findMark('q'), 0u);
    EXPECT_EQ(u.token()->findMark('r'), DW_npos);
    DW_String a;
    a.appendStdString("x");
    a.appendMarkedString(DW_String::fromCString("yz"), 'q');
    EXPECT_EQ(marksOf(a), "0qq");
    EXPECT_EQ(a.token()->findMark('q'), 1u);
    EXPECT_EQ(a.token()->findMark('r'), DW_npos);
    EXPECT_EQ(a.token()->findMark(0), 0u);
    DW_String plain = DW_String::fromCString("abc");
    EXPECT_EQ(plain.token()->findMark(0), DW_npos); // other kinds have no marks
}

TEST(MarkedText, ChangesThroughOneHolderLeaveTheOtherIntact)
{
    DW_String a = marked("ab", 'q');
    a.appendMarkedCharacter('c', 'r');
    DW_String b(a); // shares, or copies the editable inner text
    a.appendMarkedCharacter('d', 's');
    a.replace(0, 1, "Z", 1);
    EXPECT_EQ(textOf(a), "Zbcd");
    EXPECT_EQ(marksOf(a), "_qrs");
    EXPECT_EQ(textOf(b), "abc");
    EXPECT_EQ(marksOf(b), "qqr");

    // A shared token (count 2) is copied on write and loses one holder.
    DW_String c(b);
    ASSERT_EQ(c.token(), b.token());
    EXPECT_EQ(b.token()->referenceCount(), 2);
    c.appendMarkedCharacter('!', 'x');
    EXPECT_NE(c.token(), b.token());
    EXPECT_EQ(b.token()->referenceCount(), 1);
    EXPECT_EQ(textOf(b), "abc");
    EXPECT_EQ(marksOf(c), "qqrx");
}

TEST(MarkedText, ReplaceKeepsMarksBesideTheText)
{
    DW_String a = marked("hello", 'q');
    a.replace(1, 3, "XY", 2);
    EXPECT_EQ(textOf(a), "hXYo");
    EXPECT_EQ(marksOf(a), "q__q");

    // No new bytes changes nothing: neither text nor marks are removed.
    a.replace(1, 2, "", 0);
    a.replace(1, 2, nullptr, 3);
    a.replaceCString(0, 2, nullptr);
    a.replaceString(1, 2, DW_String());
    a.replaceString(1, 2, DW_String::fromCString(""));
    EXPECT_EQ(textOf(a), "hXYo");
    EXPECT_EQ(marksOf(a), "q__q");

    // Beyond the end the position is clamped, for the text and the marks.
    DW_String b = marked("ab", 'q');
    DW_String source = marked("c", 'r');
    source.appendMarkedCharacter('d', 's');
    b.replaceString(7, 0, source);
    EXPECT_EQ(textOf(b), "abcd");
    EXPECT_EQ(marksOf(b), "qqrs");
    EXPECT_EQ(quoted(b)->markCount(), b.length());

    // A marked source without a mark array gives blank marks to its bytes...
    DW_String c = marked("abc", 'q');
    c.replaceString(1, 1, marked("XY", 'r'));
    EXPECT_EQ(textOf(c), "aXYc");
    EXPECT_EQ(marksOf(c), "q__q");
    // ... unless both are uniform with the same mark: nothing is recorded.
    DW_String d = marked("abc", 'q');
    d.replaceString(1, 1, marked("XY", 'q'));
    EXPECT_EQ(marksOf(d), "qqqq");
    EXPECT_EQ(quoted(d)->markCount(), 0u);

    // Count -k keeps the last k bytes.
    DW_String e = marked("abc", 'q');
    e.appendMarkedCharacter('d', 'r');
    e.replace(0, uint32_t(-1), "X", 1);
    EXPECT_EQ(textOf(e), "Xd");
    EXPECT_EQ(marksOf(e), "_r");
}

TEST(MarkedText, ReserveAndSettle)
{
    DW_String a = marked("abcdef", 'q');
    a.appendMarkedCharacter('g', 'r');
    a.reserve(3, 100);
    EXPECT_EQ(textOf(a), "abc");
    EXPECT_EQ(marksOf(a), "qqq");
    EXPECT_GE(quoted(a)->markCapacity(), 100u);

    DW_String b(a);
    DW_String c(b);
    c.reserve(2, DW_npos); // shared: a new token with the first two bytes
    EXPECT_EQ(textOf(c), "ab");
    EXPECT_EQ(marksOf(c), "qq");
    EXPECT_EQ(textOf(b), "abc");

    // Settling hands the plain text to the holder; the marks go.
    a.settle();
    EXPECT_EQ(quoted(a), nullptr);
    EXPECT_EQ(textOf(a), "abc");
    EXPECT_FALSE(a.token()->hasMarks());
}

TEST(MarkedText, SelfAppend)
{
    DW_String a = marked("ab", 'q');
    a.appendMarkedCharacter('c', 'r');
    a.appendString(a);
    EXPECT_EQ(textOf(a), "abcabc");
    EXPECT_EQ(marksOf(a), "qqrqqr");
    a.appendMarkedString(a, 's');
    EXPECT_EQ(textOf(a), "abcabcabcabc");
    EXPECT_EQ(marksOf(a), "qqrqqrssssss");
}

// Random sequences of operations against a model of text and marks; after
// each step the mark array is empty or as long as the text, and copies taken
// earlier still show what they showed.
TEST(MarkedText, RandomOperationsKeepTheInvariant)
{
    std::mt19937 rng(7);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const char markSet[] = {0, ' ', 'q', 'r'};
    auto norm = [](char m) { return m == ' ' ? char(0) : m; };

    for (int round = 0; round < 200; ++round) {
        DW_String s;
        s.appendStdString("a");
        std::string text = "a";
        std::string marks(1, 0);
        std::vector<std::pair<DW_String, std::pair<std::string, std::string>>> snapshots;
        for (int step = 0; step < 40; ++step) {
            const DW_StringTokenQuoted* q = quoted(s);
            ASSERT_NE(q, nullptr);
            const bool hasArray = q->markCount() > 0;
            const char uniform = norm(q->uniformMark());
            std::string piece(size_t(1 + pick(4)), char('a' + pick(26)));
            const char mark = markSet[pick(4)];
            switch (pick(8)) {
            case 0:
                s.append(piece.data(), uint32_t(piece.size()));
                text += piece;
                marks.append(piece.size(), 0);
                break;
            case 1: {
                const uint32_t n = uint32_t(pick(3));
                s.appendRepeated('-', n);
                text.append(n, '-');
                marks.append(n, hasArray ? char(0) : uniform);
                break;
            }
            case 2:
                s.appendMarkedCharacter('m', mark);
                text += 'm';
                marks += norm(mark);
                break;
            case 3:
                s.appendMarkedString(DW_String::fromCString(piece.c_str()), mark);
                text += piece;
                marks.append(piece.size(), norm(mark));
                break;
            case 4: {
                DW_String other = marked(piece.c_str(), mark);
                other.appendMarkedCharacter('!', markSet[pick(4)]);
                const std::string om = [&] {
                    std::string m;
                    for (uint32_t i = 0; i < other.length(); ++i)
                        m += norm(other.token()->markAt(i));
                    return m;
                }();
                s.appendString(other);
                text += textOf(other);
                marks += om;
                break;
            }
            case 5:
            case 6: {
                const uint32_t L = uint32_t(text.size());
                uint32_t pos = uint32_t(pick(int(L) + 3));
                int32_t cnt = pick(5) - 1;
                const bool withSource = pick(2);
                DW_String source = withSource ? marked(piece.c_str(), mark) : DW_String();
                if (withSource)
                    s.replaceString(pos, uint32_t(cnt), source);
                else
                    s.replace(pos, uint32_t(cnt), piece.data(), uint32_t(piece.size()));
                uint32_t count;
                if (pos > L) {
                    pos = L;
                    count = 0;
                } else if (cnt < 0) {
                    count = (L - pos > uint32_t(-cnt)) ? L - pos - uint32_t(-cnt) : 0;
                } else {
                    count = std::min(uint32_t(cnt), L - pos);
                }
                const char sourceUniform = norm(mark);
                const char newMark = withSource && !hasArray && sourceUniform == uniform ? uniform : char(0);
                text.replace(pos, count, piece);
                marks.replace(pos, count, std::string(piece.size(), newMark));
                break;
            }
            case 7:
                snapshots.push_back({s, {text, marks}});
                break;
            }
            ASSERT_EQ(textOf(s), text) << "round " << round << " step " << step;
            const DW_StringTokenQuoted* after = quoted(s);
            ASSERT_NE(after, nullptr);
            ASSERT_TRUE(after->markCount() == 0 || after->markCount() == s.length());
            std::string now;
            for (uint32_t i = 0; i < s.length(); ++i)
                now += norm(s.token()->markAt(i));
            ASSERT_EQ(now, marks) << "round " << round << " step " << step;
        }
        for (const auto& snap : snapshots) {
            EXPECT_EQ(textOf(snap.first), snap.second.first);
            std::string m;
            for (uint32_t i = 0; i < snap.first.length(); ++i)
                m += norm(snap.first.token()->markAt(i));
            EXPECT_EQ(m, snap.second.second);
        }
    }
}

// Holders on several threads copy, change and drop handles of one shared
// token: counts change under the kind's lock, so the token is freed once and
// the shared text never changes.
TEST(MarkedText, HoldersOnSeveralThreads)
{
    DW_String shared = marked("shared", 'q');
    DW_String extra(shared); // count 2 from here on
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 2000; ++i) {
                DW_String mine(shared);
                if (i % 3 == 0)
                    mine.appendMarkedCharacter(char('a' + t), 'r');
                DW_String again(mine);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(textOf(shared), "shared");
    EXPECT_EQ(marksOf(shared), "qqqqqq");
    EXPECT_EQ(shared.token()->referenceCount(), 2);
}

} // namespace
