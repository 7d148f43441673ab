/*
 * Checks the status type through its public interface: which kinds are errors, how copies and
 * assignments share a record, and how the full text is built. Equal text pointers serve as proof
 * that two statuses share one record. The memory tests swap the process-wide allocator and put the
 * previous one back before other texts are built.
 */
#include <errorstatus/status.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using QKor::Error::Status;

namespace {

Status makeRead() { return Status(3, "Zephrane", 6, "Can Not Read File", "Unable to read the file\n\"a.str\".\n"); }

TEST(Status, KindsAndIsError)
{
    struct Case { int kind; bool error; };
    // Includes both ends of the error range, 0 and 3, and the values -1 and 10 outside the
    // documented kinds, which are kept as given but are no errors.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false},
                          {5, false}, {6, false}, {7, false}, {8, false}, {-1, false}, {10, false}};
    for (const Case& c : cases) {
        Status s(c.kind, "Zephrane", 1, "t", "x");
        EXPECT_EQ(s.kind(), c.kind);
        EXPECT_EQ(s.isError(), c.error) << "kind " << c.kind;
    }
    Status none;
    EXPECT_EQ(none.kind(), 9);
    EXPECT_FALSE(none.isError());
    EXPECT_STREQ(none.title(), "");
    EXPECT_STREQ(none.text(), "");
    EXPECT_STREQ(none.module(), "");
    EXPECT_STREQ(none.fullText(), "");
}

TEST(Status, CopiesShareAndOutliveTheOriginal)
{
    Status* first = new Status(makeRead());
    Status copy(*first);
    const char* title = copy.title();
    EXPECT_EQ(title, first->title()); // shared record, not a copy of the bytes
    delete first;
    EXPECT_STREQ(copy.title(), "Can Not Read File");
    EXPECT_STREQ(copy.text(), "Unable to read the file\n\"a.str\".\n");
}

TEST(Status, AssignmentCases)
{
    Status a = makeRead();
    Status& self = a;
    a = self; // self-assignment frees nothing
    EXPECT_STREQ(a.title(), "Can Not Read File");

    Status b(a);
    const char* before = b.text();
    b = a; // two copies of one record
    EXPECT_EQ(b.text(), before);

    Status other(4, "Zephrane", 11, "Empty Planar Structure", "The 3D Planar Structure is empty");
    // Drops b's share of the first record, whose count goes from 2 to 1.
    b = other; // a's record must survive: a still holds it
    EXPECT_STREQ(a.title(), "Can Not Read File");
    EXPECT_EQ(b.code(), 11);

    // By now a is the last holder of the first record, so this assignment frees it.
    a = Status(); // a no-record status over a recorded one
    EXPECT_EQ(a.kind(), 9);
    EXPECT_FALSE(a.hasRecord());
    EXPECT_STREQ(other.title(), "Empty Planar Structure");
}

TEST(Status, FullText)
{
    Status s = makeRead();
    // Copied into a string, because the next fullText() call frees the buffer behind the pointer.
    const std::string first = s.fullText();
    EXPECT_EQ(first, "Zephrane: error code: 6\nCan Not Read FileUnable to read the file\n\"a.str\".\n");
    EXPECT_EQ(std::string(s.fullText()), first);

    // The temporary lives to the end of the full expression, long enough for the string to copy
    // its text. The first line has 8 + 14 + 2 + 1 = 25 characters.
    EXPECT_EQ(std::string(Status(3, "Zephrane", -5, "T", "x").fullText()).substr(0, 25),
              "Zephrane: error code: -5\n");
    EXPECT_STREQ(Status(3, "Zephrane", 7, nullptr, nullptr).fullText(), "Zephrane: error code: 7\n");
    EXPECT_STREQ(Status(3, nullptr, 7, nullptr, nullptr).fullText(), ": error code: 7\n");
}

int g_failLarge = 0;
void* failLargeAllocations(unsigned long bytes)
{
    // Lets the cut-down request of 1023 characters and a zero pass, and refuses the whole text of
    // the test below: 24 + 1 + 5000 + 1 = 5026 bytes.
    if (bytes > 1024) {
        ++g_failLarge;
        return nullptr;
    }
    return std::malloc(bytes);
}
void* failAllAllocations(unsigned long) { return nullptr; }

TEST(Status, FullTextWithoutMemoryIsCutAndNeverShared)
{
    const std::string longText(5000, 'x');
    Status a(3, "Zephrane", 1, "A", longText.c_str());
    Status b(3, "Zephrane", 2, "B", longText.c_str());
    auto previous = QKor::Error::detail::setTextAllocator(&failLargeAllocations);
    const char* ta = a.fullText();
    const char* tb = b.fullText();
    QKor::Error::detail::setTextAllocator(previous);
    // One refusal for each of the two statuses.
    EXPECT_GE(g_failLarge, 2);
    EXPECT_NE(ta, tb);
    EXPECT_EQ(std::string(ta).size(), 1023u);
    EXPECT_EQ(std::string(ta).substr(0, 24), "Zephrane: error code: 1\n");
    EXPECT_EQ(std::string(tb).substr(0, 24), "Zephrane: error code: 2\n");

    previous = QKor::Error::detail::setTextAllocator(&failAllAllocations);
    // Both the whole and the cut-down request fail, which leaves the constant empty text.
    EXPECT_STREQ(a.fullText(), "");
    QKor::Error::detail::setTextAllocator(previous);
    // The cut text was not kept: with memory available again, the next call builds all 5025
    // characters.
    EXPECT_EQ(std::string(a.fullText()).size(), 24u + 1 + 5000);
}

TEST(Status, TravelsAsAnException)
{
    try {
        throw makeRead();
    } catch (const std::exception& e) {
        // The cast finds the status behind the base reference, so a handler for std::exception can
        // still reach the code.
        const Status* s = dynamic_cast<const Status*>(&e);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->code(), 6);
    }
}

} // namespace
