/*
 * Checks the string handle and the tokens behind it. A handle holds one reference to a token, and
 * copies share that token until one of them is changed. The token kind decides how a change is
 * made: a normal token has a small inline buffer, an editable one grows, the one made by substring
 * is replaced when changed, and a permanent one is neither counted nor changed. The tests
 * therefore check the token's identity, kind and reference count as well as the text. A null text,
 * the empty handle, is kept apart from the empty text throughout.
 */
#include <utility/dw_string.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <typeinfo>
#include <string>
#include <thread>
#include <vector>

namespace {

// Uses the length rather than the terminator, so zero bytes inside a text are compared too, and
// gives a null text a form that differs from the empty one.
std::string bytes(const DW_String& s)
{
    return s.text() ? std::string(s.text(), s.length()) : std::string("<null>");
}

// The empty handle has a null token, for which dynamic_cast gives null, so the answer is false for
// every kind.
template <typename Kind>
bool is(const DW_String& s)
{
    return dynamic_cast<Kind*>(s.token()) != nullptr;
}

// Reserving 64 bytes first makes the token editable, and the append then fills it in place.
// Copying such a handle gives a normal token, so callers depend on the return handing over s
// itself.
DW_String editable(const char* text)
{
    DW_String s;
    s.reserve(0, 64);
    s.appendCString(text);
    return s;
}

TEST(StringToken, NormalKeepsShortTextsInline)
{
    const DW_String seven = DW_String::fromCString("abcdefg");
    ASSERT_TRUE(is<DW_StringTokenNormal>(seven));
    auto* t7 = static_cast<DW_StringTokenNormal*>(seven.token());
    EXPECT_TRUE(t7->isInline());
    // Seven bytes and the terminator just fill the 8 inline bytes; one byte more needs a separate
    // buffer of exactly 9.
    EXPECT_EQ(t7->bufferSize(), 8u);
    EXPECT_EQ(bytes(seven), "abcdefg");

    const DW_String eight = DW_String::fromCString("abcdefgh");
    auto* t8 = static_cast<DW_StringTokenNormal*>(eight.token());
    EXPECT_FALSE(t8->isInline());
    EXPECT_EQ(t8->bufferSize(), 9u);
    EXPECT_EQ(bytes(eight), "abcdefgh");
}

TEST(StringToken, NormalAppendsInPlaceOnlyUpToSixBytes)
{
    struct Case {
        const char* added;
        const char* result;
        bool inPlace;
    };
    // The limit for appending in place is one byte below what fits inline: "ab" with "defg" makes
    // 6 and stays, with "defgh" it makes 7 and moves to an editable token.
    const Case cases[] = {{"c", "abc", true}, {"defg", "abdefg", true}, {"defgh", "abdefgh", false}};
    for (const Case& c : cases) {
        DW_String s = DW_String::fromCString("ab");
        DW_StringToken* before = s.token();
        s.appendCString(c.added);
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(s.token() == before, c.inPlace) << c.added;
        EXPECT_EQ(is<DW_StringTokenEdit>(s), !c.inPlace) << c.added;
    }
}

TEST(StringToken, ChangingASharedTokenCopiesIt)
{
    // Runs once with a normal token and once with the kind that substring makes. The change must
    // leave a's text alone and give back b's reference to the shared token.
    for (int kind = 0; kind < 2; ++kind) {
        DW_String a = kind == 0 ? DW_String::fromCString("ab") : DW_String::substring("abc", 0, 2);
        DW_String b(a);
        ASSERT_EQ(a.token(), b.token());
        EXPECT_EQ(a.token()->referenceCount(), 2);
        b.appendCString("x");
        EXPECT_EQ(bytes(a), "ab");
        EXPECT_EQ(bytes(b), "abx");
        EXPECT_NE(a.token(), b.token());
        EXPECT_EQ(a.token()->referenceCount(), 1);
    }
}

TEST(StringToken, EditGrowsByPowersOfTwoForSingleBytesAndExactlyOtherwise)
{
    DW_String s;
    s.reserve(0, 0);
    auto* edit = static_cast<DW_StringTokenEdit*>(s.token());
    EXPECT_EQ(s.text(), nullptr); // nothing written yet
    // Each capacity includes the terminator: 1 + 1 = 2, 2 + 1 = 3 rounded up to 4, 3 + 1 = 4, and
    // 4 + 1 = 5 rounded up to 8.
    const uint32_t expected[] = {2, 4, 4, 8};
    for (uint32_t capacity : expected) {
        s.append("x", 1);
        EXPECT_EQ(edit->capacity(), capacity);
    }
    s.appendCString("0123456789");
    // Several bytes at once get just what they need: 4 + 10 + 1 = 15. The token stays the same
    // while its buffer grows.
    EXPECT_EQ(edit->capacity(), 15u);
    EXPECT_EQ(s.token(), edit);
    EXPECT_EQ(bytes(s), "xxxx0123456789");
}

TEST(StringToken, AppendingOwnTextAppendsItOnce)
{
    DW_String normal = DW_String::fromCString("abc");
    normal.appendString(normal);
    EXPECT_EQ(bytes(normal), "abcabc");

    // The 60 bytes fit the reserved 64, but 120 do not, so the buffer has to grow while it is also
    // the source. The length must be read once, before it changes.
    DW_String edit = editable("0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij");
    edit.appendString(edit);
    EXPECT_EQ(edit.length(), 120u);
    EXPECT_EQ(bytes(edit).substr(60), bytes(edit).substr(0, 60));
}

TEST(StringToken, ChangesFromTheTokensOwnBytes)
{
    DW_String inlineText = DW_String::fromCString("abc");
    inlineText.append(inlineText.text(), 2);
    EXPECT_EQ(bytes(inlineText), "abcab");

    DW_String edit = editable("hello world");
    edit.replace(0, 5, edit.text() + 6, 5); // same length: in place
    EXPECT_EQ(bytes(edit), "world world");
    // The source covers all 11 bytes and so spans the insertion point at 5: its second half is the
    // very tail that has to move right to make room.
    edit.replace(5, 0, edit.text(), 11);    // growing past the capacity
    EXPECT_EQ(bytes(edit), "worldworld world world");
    edit.replaceString(0, 0, edit);
    EXPECT_EQ(bytes(edit), "worldworld world worldworldworld world world");
    // The text is 44 bytes long here, so removing 40 leaves "orld" behind the new "x".
    edit.replace(0, 40, "x", 1);            // shrinking
    EXPECT_EQ(bytes(edit), "xorld");
    edit.append(edit.text() + 1, 4);
    EXPECT_EQ(bytes(edit), "xorldorld");
}

TEST(StringHandle, Substring)
{
    struct Case {
        uint32_t position;
        uint32_t count;
        const char* result; // null: the empty handle
    };
    // Position 5 is the end of "hello" and still gives an empty text; 6 is past it and gives the
    // empty handle. A count that is too large is cut to what is left.
    const Case cases[] = {{5, 3, ""}, {6, 0, nullptr}, {1, DW_npos, "ello"}, {0, 0, ""},
                          {1, 2, "el"}, {4, 100, "o"}, {2, 0xFFFFFFF0u, "llo"}};
    for (const Case& c : cases) {
        const DW_String s = DW_String::substring("hello", c.position, c.count);
        if (!c.result) {
            EXPECT_TRUE(s.isEmptyHandle()) << c.position;
        } else {
            ASSERT_FALSE(s.isEmptyHandle()) << c.position;
            EXPECT_EQ(bytes(s), c.result) << c.position << "," << c.count;
            EXPECT_TRUE(is<DW_StringTokenGiveCustody>(s));
        }
    }
    EXPECT_TRUE(DW_String::substring(nullptr, 0, 1).isEmptyHandle());
}

TEST(StringHandle, JoinStopsAtTheFirstNull)
{
    EXPECT_EQ(bytes(DW_String::join("a", "b", nullptr, "c")), "ab");
    EXPECT_EQ(bytes(DW_String::join("a", "b", "c", "d", "e", "f", "g", nullptr)), "abcdefg");
    EXPECT_EQ(bytes(DW_String::join("a", "b", "c", "d", "e", nullptr)), "abcde");
    EXPECT_EQ(bytes(DW_String::join("", "")), "");
    // A null first argument gives the empty handle, while joining empty texts above gives an empty
    // text.
    EXPECT_TRUE(DW_String::join(nullptr, "b").isEmptyHandle());
}

TEST(StringHandle, ReplaceGivesTheSameTextForEveryKind)
{
    struct Case {
        const char* text;
        uint32_t position;
        uint32_t count;
        const char* added;
        std::string result;
    };
    // A position past the end fills the gap with zero bytes: "!" at 7 in "hello" adds two of them,
    // for a length of 8. The count uint32_t(-1) differs from other large counts in that it spares
    // the last byte, so "abc" becomes "Xc".
    const Case cases[] = {
        {"hello", 1, 3, "X", "hXo"},
        {"hello", 7, 0, "!", std::string("hello\0\0!", 8)},
        {"abc", 0, uint32_t(-1), "X", "Xc"},
        {"hello", 3, 10, "X", "helX"},  // a range past the end replaces through the end
        {"hello", 1, 3, "XYZ", "hXYZo"}, // same length: in place for the editable kind
        {"hello", 0, 5, "", ""},
        {"hello", 2, 0, "--", "he--llo"},
    };
    for (const Case& c : cases) {
        // One handle for each token kind: normal, custody, editable and permanent. The result must
        // not depend on which one holds the text.
        const DW_String kinds[] = {DW_String::fromCString(c.text), DW_String::substring(c.text, 0, DW_npos),
                                   editable(c.text), DW_String::fromLiteral(c.text)};
        for (const DW_String& original : kinds) {
            DW_String s(original);
            if (is<DW_StringTokenEdit>(original)) // its copy is compact; change the original itself
                s = editable(c.text);
            s.replaceCString(c.position, c.count, c.added);
            EXPECT_EQ(bytes(s), c.result) << c.text << " " << c.position << " " << c.count << " " << c.added << " kind "
                                          << typeid(*original.token()).name();
            EXPECT_EQ(s.length(), c.result.size());
        }
    }
}

TEST(StringHandle, CopyingAnEditableToken)
{
    const DW_String xyz = editable("xyz");
    const DW_String copy(xyz);
    EXPECT_TRUE(is<DW_StringTokenNormal>(copy));
    EXPECT_EQ(bytes(copy), "xyz");

    DW_String empty = editable("abc");
    // Cutting to nothing keeps the editable token and its buffer, so the text is empty but not
    // null. That is why its copy is the shared empty token, while the copy of a buffer never
    // written to is the empty handle.
    empty.reserve(0, DW_npos); // cut to the empty text
    ASSERT_TRUE(is<DW_StringTokenEdit>(empty));
    ASSERT_NE(empty.text(), nullptr);
    const DW_String emptyCopy(empty);
    EXPECT_EQ(emptyCopy.token(), DW_String::emptyToken());
    EXPECT_TRUE(emptyCopy.token()->isPermanent());

    DW_String unwritten;
    unwritten.reserve(0, 16);
    EXPECT_TRUE(DW_String(unwritten).isEmptyHandle());

    DW_String settled = editable("abc");
    // settle changes the handle's own token to the compact kind, as copying does for the copy.
    settled.settle();
    EXPECT_TRUE(is<DW_StringTokenNormal>(settled));
    EXPECT_EQ(bytes(settled), "abc");
}

TEST(StringHandle, Reserve)
{
    DW_String cut = DW_String::fromCString("abcdef");
    DW_StringToken* token = cut.token();
    // Keeping 3 bytes needs 4 with the terminator, which the inline buffer has, so the token is
    // not replaced.
    cut.reserve(3, 0); // a capacity not above the length means length + 1: fits inline
    EXPECT_EQ(cut.token(), token);
    EXPECT_EQ(bytes(cut), "abc");

    DW_String grown = DW_String::fromCString("abcdef");
    grown.reserve(2, 100);
    ASSERT_TRUE(is<DW_StringTokenEdit>(grown));
    EXPECT_EQ(static_cast<DW_StringTokenEdit*>(grown.token())->capacity(), 100u);
    EXPECT_EQ(bytes(grown), "ab");

    // 4294967295 on the base kinds follows the normal kind's 2 * keep + 1.
    DW_String custody = DW_String::substring("hello", 0, DW_npos);
    custody.reserve(2, DW_npos);
    ASSERT_TRUE(is<DW_StringTokenEdit>(custody));
    EXPECT_EQ(static_cast<DW_StringTokenEdit*>(custody.token())->capacity(), 5u);
    EXPECT_EQ(bytes(custody), "he");
}

TEST(StringHandle, PrintAndStream)
{
    const auto printed = [](const DW_String& s) {
        std::ostringstream out;
        s.print(out);
        return out.str();
    };
    EXPECT_EQ(printed(DW_String()), "(null)");
    EXPECT_EQ(printed(DW_String::fromCString("")), "");
    EXPECT_EQ(printed(DW_String::substring("a\0b", 0, 1)), "a");
    DW_String withZeros = DW_String::fromCString("ab");
    // The text has 2 bytes, so writing at 4 leaves zero bytes at 2 and 3; print must go by the
    // length to get past them.
    withZeros.replace(4, 0, "c", 1);
    EXPECT_EQ(printed(withZeros), std::string("ab\0\0c", 5));

    std::ostringstream empty;
    const DW_String fromEmpty = DW_String::fromStream(&empty);
    EXPECT_FALSE(fromEmpty.isEmptyHandle());
    EXPECT_EQ(fromEmpty.length(), 0u);
    std::ostringstream out;
    out << "x=" << 42;
    EXPECT_EQ(bytes(DW_String::fromStream(&out)), "x=42");
    EXPECT_TRUE(DW_String::fromStream(nullptr).isEmptyHandle());
}

TEST(StringHandle, AssignAndPairs)
{
    DW_String a = DW_String::fromCString("one");
    DW_String b = DW_String::fromCString("two");
    a.assign(b);
    EXPECT_EQ(a.token(), b.token());
    EXPECT_EQ(b.token()->referenceCount(), 2);
    // Assigning a handle to itself must leave the count at 2: neither a lost nor an extra
    // reference.
    a.assign(a);
    EXPECT_EQ(b.token()->referenceCount(), 2);
    a.assignCString(nullptr);
    EXPECT_TRUE(a.isEmptyHandle());
    EXPECT_EQ(b.token()->referenceCount(), 1);

    DW_StringPair p, q;
    q.first = DW_String::fromCString("k");
    p.assign(q);
    EXPECT_EQ(p.first.token(), q.first.token());
    EXPECT_TRUE(p.second.isEmptyHandle());
}

TEST(StringHandle, AppendStdStringAndMarkedAppendsKeepTheText)
{
    DW_String s;
    s.appendStdString("abc");
    s.appendStdString("");
    EXPECT_EQ(bytes(s), "abc");
    // The second argument does not show up in the text.
    s.appendMarkedCharacter('d', 'q');
    s.appendMarkedString(DW_String::fromCString("ef"), 'q');
    EXPECT_EQ(bytes(s), "abcdef");
}

TEST(StringHandle, OpenFile)
{
    std::string name = testing::TempDir() + "dwstringXXXXXX";
    // mkstemp replaces the X characters in place, so it needs the string's writable buffer, and it
    // creates the file. The descriptor is closed because openFile opens the file again by name.
    const int fd = mkstemp(name.data());
    ASSERT_NE(fd, -1);
    close(fd);
    const DW_String handle = DW_String::fromCString(name.c_str());
    FILE* f = handle.openFile("w");
    ASSERT_NE(f, nullptr);
    std::fputs("written", f);
    std::fclose(f);
    f = handle.openFile("r");
    ASSERT_NE(f, nullptr);
    char line[16] = {};
    EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(line, "written");
    std::remove(name.c_str());
    EXPECT_EQ(DW_String().openFile("r"), nullptr);
}

TEST(PermanentToken, NeverCountedOrChanged)
{
    static const char literal[] = "Microns";
    const DW_String s = DW_String::fromLiteral(literal);
    DW_StringToken* t = s.token();
    EXPECT_TRUE(t->isPermanent());
    EXPECT_TRUE(t->isTableEntry());
    EXPECT_EQ(t->referenceCount(), -1);
    EXPECT_EQ(t->share(), t);
    // Releasing a permanent token has no effect; the text is read again below to show that it is
    // still there.
    t->release();
    EXPECT_STREQ(s.text(), literal);

    DW_String changed(s);
    changed.appendCString(" per second");
    // The permanent token cannot take the bytes, so the changed handle moves to an editable token
    // and s keeps the old one.
    EXPECT_TRUE(is<DW_StringTokenEdit>(changed));
    EXPECT_EQ(bytes(changed), "Microns per second");
    EXPECT_STREQ(literal, "Microns");
    EXPECT_EQ(s.token(), t);
    EXPECT_TRUE(DW_String::fromLiteral(nullptr).isEmptyHandle());
    // Asked again, a literal gives the same token: readers that name their
    // quantities on every load do not grow the process.
    EXPECT_EQ(DW_String::fromLiteral(literal).token(), t);
    // This literal is a different array from the one above, so the token is found by its text and
    // not by its address.
    EXPECT_EQ(DW_String::fromLiteral("Microns").token(), t);
}

TEST(PermanentToken, InterningGivesOneTokenPerText)
{
    EXPECT_EQ(DW_String::intern("errno"), DW_String::intern("errno"));
    EXPECT_NE(DW_String::intern("errno"), DW_String::intern("Errno"));
    EXPECT_EQ(DW_String::intern(""), DW_String::emptyToken());
    EXPECT_EQ(DW_String::intern(nullptr), nullptr);
    static const char* const spaced[] = {"a b", "a  b"};
    // Texts are matched byte for byte: case and the number of spaces both count.
    EXPECT_NE(DW_String::intern(spaced[0]), DW_String::intern(spaced[1]));
}

TEST(PermanentToken, ConcurrentInterningAgrees)
{
    static std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back("t" + std::to_string(i * 7919 % 1000) + (i % 3 ? "x" : ""));
    std::vector<std::vector<DW_StringToken*>> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread appends only to its own inner vector and the outer one is already at full
        // size, so no lock is needed. The index is captured by value because the loop goes on
        // changing it.
        threads.emplace_back([t, &seen] {
            for (const std::string& text : texts)
                seen[t].push_back(DW_String::intern(text.c_str()));
        });
    }
    for (std::thread& th : threads)
        th.join();
    // Equal pointers, not just equal texts, show that racing threads got one token per text.
    for (int t = 1; t < 8; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_STREQ(seen[0][i]->text(), texts[i].c_str());
}

TEST(StringToken, ReferenceCountsSurviveConcurrentCopies)
{
    const DW_String kinds[] = {DW_String::fromCString("shared text"), DW_String::substring("custody", 0, DW_npos)};
    for (const DW_String& shared : kinds) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&shared] {
                // Each pass takes two references, one by copying and one by assigning, and drops
                // both at its end. After a million passes over 8 threads only the array's own
                // reference may remain; a lost update would show as another count.
                for (int i = 0; i < 125000; ++i) {
                    DW_String copy(shared);
                    DW_String another;
                    another.assign(copy);
                }
            });
        }
        for (std::thread& th : threads)
            th.join();
        EXPECT_EQ(shared.token()->referenceCount(), 1);
    }
}

// A length that wraps 32 bits fails with the reason, the text unchanged;
// the process goes on.
TEST(String, LengthsThatWouldWrapFailWithTheReason)
{
    DW_String s = DW_String::fromCString("abcdefghij");
    try {
        // 10 + 0xFFFFFFF8 is 2 more than 32 bits can hold and would wrap to a length of 2. The
        // check has to come before anything is written, since the text must survive.
        s.appendRepeated('x', 0xFFFFFFF8u);
        ADD_FAILURE() << "no failure";
    } catch (const std::bad_alloc& e) {
        EXPECT_NE(std::string(e.what()).find(": size overflow"), std::string::npos) << e.what();
    }
    EXPECT_STREQ(s.text(), "abcdefghij");
    DW_String t = DW_String::fromLiteral("abc");
    try {
        // Here the sum of position and added length wraps: 0xFFFFFFFE + 2 gives 0.
        t.replace(0xFFFFFFFEu, 0, "xy", 2);
        ADD_FAILURE() << "no failure";
    } catch (const std::bad_alloc& e) {
        EXPECT_NE(std::string(e.what()).find(": size overflow"), std::string::npos) << e.what();
    }
    EXPECT_STREQ(t.text(), "abc");
}

} // namespace
