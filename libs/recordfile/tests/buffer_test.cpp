// Buffers: refills from trickling sources, bit positions, growth, descriptor
// retries and lost output.

#include <recordfile/tests/test_support.h>

#include <recordfile/korfile_buffer.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Hands out 1 to 3 bytes per read.
class Trickle : public KorFileReadBuffer {
public:
    explicit Trickle(const std::string& data) : KorFileReadBuffer(100), m_data(data) {}
    // Returns the number of bytes stored, at most room, and 0 once the data is used up. With room
    // 256, a pick of 3 and one byte left, it stores 1.
    int64_t readSource(unsigned char* destination, int64_t room) override
    {
        int64_t n = std::min<int64_t>({room, m_pick(m_random), int64_t(m_data.size() - m_at)});
        std::memcpy(destination, m_data.data() + m_at, size_t(n));
        m_at += size_t(n);
        return n;
    }

private:
    std::string m_data;
    // Never passes m_data.size(), so the unsigned subtraction in readSource() can't wrap.
    size_t m_at = 0;
    std::mt19937 m_random{7};
    std::uniform_int_distribution<int> m_pick{1, 3};
};

// The same seed gives the same bytes on each run. Zero bytes can occur, so results are compared as
// sized strings, not as C strings.
std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, 0);
    for (char& c : s)
        c = char(random());
    return s;
}

TEST(KorFileReadBuffer, TrickleSourceWithRandomReservesKeepsEveryByte)
{
    const std::string data = randomBytes(200000, 3);
    Trickle buffer(data);
    EXPECT_EQ(buffer.capacity(), 256);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> size(1, 5000);
    std::string copy;
    int32_t largest = buffer.capacity();
    for (;;) {
        const int want = size(random);
        int64_t available = 0;
        // A null return means that no data is left and is the only way out of the loop.
        const unsigned char* p = buffer.reserve(want, &available, nullptr);
        if (!p)
            break;
        // A reserve may fall short only at the end, when the bytes already copied plus those on
        // offer make up the whole data.
        ASSERT_TRUE(available >= want || copy.size() + size_t(available) == data.size());
        // Drawn independently of want, so bytes often stay unread and the next reserve must offer
        // them again, in order, before new ones.
        const int64_t take = std::min<int64_t>(available, size(random));
        copy.append(reinterpret_cast<const char*>(p), size_t(take));
        buffer.advance(take, 0);
        largest = std::max(largest, buffer.capacity());
    }
    EXPECT_EQ(copy, data);
    // Growth follows the largest request, not the size of the data.
    EXPECT_LE(largest, 16384);
}

TEST(KorFileReadBuffer, LargeRequestGrowsAndKeepsUnreadBytesInOrder)
{
    const std::string data = randomBytes(3000, 5);
    std::istringstream in(data);
    KorFileInputStream buffer(&in, 256);
    int64_t available = 0;
    buffer.reserve(10, &available, nullptr);
    buffer.advance(5, 0);
    // Asks for more than the capacity of 256 while earlier bytes are still unread. If the first
    // fill took 256 bytes, 251 remain after the advance and at least 49 new ones must land right
    // behind them.
    const unsigned char* p = buffer.reserve(300, &available, nullptr);
    ASSERT_GE(available, 300);
    EXPECT_GE(buffer.capacity(), 600);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 300), data.substr(5, 300));
}

TEST(KorFileInputBuffer, AdvanceNormalisesBits)
{
    const char text[] = "abcdef";
    KorFileInputBuffer buffer(text);
    // Positions act as one bit count: 2 bytes and 1 bit are 17 bits. Going back 3 gives 14, which
    // is byte 1, bit 6, and adding 13 gives 27, which is byte 3, bit 3. advance() returns the bit
    // part.
    buffer.advance(2, 1);
    EXPECT_EQ(buffer.position(), 2);
    EXPECT_EQ(buffer.bitOffset(), 1);
    EXPECT_EQ(buffer.advance(0, -3), 6);
    EXPECT_EQ(buffer.position(), 1);
    EXPECT_EQ(buffer.advance(0, 13), 3);
    EXPECT_EQ(buffer.position(), 3);
    // Moving past the end is accepted, and the next reserve reports it with null and zero
    // available bytes.
    buffer.advance(100, 0);
    int64_t available = -1;
    EXPECT_EQ(buffer.reserve(1, &available, nullptr), nullptr);
    EXPECT_EQ(available, 0);
}

TEST(KorFileInputBufferFd, InterruptedReadIsRetried)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct sigaction action {};
    // An empty handler is enough to interrupt the read. With the default action SIGUSR1 would end
    // the process, and an ignored signal would interrupt nothing.
    action.sa_handler = [](int) {};
    action.sa_flags = 0; // no restart: read fails with EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    KorFileInputBufferFd buffer(fds[0], 256);
    // Taken before the writer starts, since pthread_self() inside the lambda would name the writer
    // thread.
    const pthread_t reader = pthread_self();
    std::atomic<bool> done{false};
    // Sends up to five signals 20 ms apart, then the data, so reserve() has to survive about 100
    // ms of interruptions.
    std::thread writer([&] {
        // Interrupt the blocked read a few times before data arrives.
        for (int i = 0; i < 5 && !done; ++i) {
            usleep(20000);
            pthread_kill(reader, SIGUSR1);
        }
        EXPECT_EQ(write(fds[1], "hello", 5), 5);
        close(fds[1]);
    });
    int64_t available = 0;
    const unsigned char* p = buffer.reserve(5, &available, nullptr);
    done = true;
    // Join before the assertion below: a failed ASSERT leaves the function, and destroying a
    // joinable thread terminates the process. It also ensures that no signal arrives after the old
    // handler is restored.
    writer.join();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size_t(available)), "hello");
    close(fds[0]);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(KorFileWriteBuffer, CapacityIsPowerOfTwoAndGrowsForLargeReserves)
{
    std::ostringstream out;
    KorFileOstreamBuffer buffer(&out, 300);
    EXPECT_EQ(buffer.capacity(), 512);
    KorFileOstreamBuffer small(&out, 1);
    EXPECT_EQ(small.capacity(), 256);
    const std::string data = randomBytes(70000, 9);
    int32_t available = 0;
    // 1000 bytes don't fit in the capacity of 512, so this reserve has to grow the buffer.
    unsigned char* p = buffer.reserve(1000, &available, nullptr);
    EXPECT_GE(available, 1000);
    std::memcpy(p, data.data(), 1000);
    buffer.advance(1000, 0);
    buffer.writeBytes(data.data() + 1000, data.size() - 1000);
    EXPECT_TRUE(buffer.finish());
    EXPECT_EQ(out.str(), data);
}

TEST(KorFileWriteBuffer, PartialByteIsCompletedByFlush)
{
    std::ostringstream out;
    KorFileOstreamBuffer buffer(&out, 256);
    unsigned char* p = buffer.reserve(2, nullptr, nullptr);
    p[0] = 'A';
    p[1] = 0x80;
    // Marks one full byte and one bit as written. flush() must then put out the started byte as a
    // whole, giving two bytes.
    buffer.advance(1, 1);
    buffer.flush();
    EXPECT_EQ(out.str(), std::string("A\x80", 2));
}

TEST(KorFileOutput, LostOutputSetsFailedFlag)
{
    {
        // This device opens normally but fails each write for lack of space, so the flag is still
        // clear before the first write.
        KorFileOstreamBuffer2 full("/dev/full", 256);
        EXPECT_FALSE(full.failed());
        const std::string data(100000, 'x');
        full.writeBytes(data.data(), data.size());
        EXPECT_FALSE(full.finish());
        EXPECT_TRUE(full.failed());
    }
    {
        // Here the open itself fails, so the flag is set at once, and later writes must still be
        // accepted without a crash.
        KorFileOstreamBuffer2 missing("/nonexistent-dir/sub/out.rec", 256);
        EXPECT_TRUE(missing.failed());
        missing.writeBytes("abc", 3);
        EXPECT_FALSE(missing.finish());
    }
    {
        std::ostringstream bad;
        bad.setstate(std::ios::badbit);
        KorFileOstreamBuffer buffer(&bad, 256);
        // Three bytes fit in the buffer, so the loss need not show before finish().
        buffer.writeBytes("abc", 3);
        EXPECT_FALSE(buffer.finish());
    }
    {
        const std::string path = testing::TempDir() + "korfile-ok.bin";
        KorFileOstreamBuffer2 ok(path.c_str(), 256);
        ok.writeBytes("abc", 3);
        // The file is read back while the buffer object still exists, so finish() itself must have
        // delivered the bytes.
        EXPECT_TRUE(ok.finish());
        std::ifstream in(path, std::ios::binary);
        std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(back, "abc");
        std::remove(path.c_str());
    }
}

TEST(KorFileOutputBuffer, FixedAreaOverflowEndsProcess)
{
    // Runs in a child process, because the overflow exits with code 2. After 4 of the 8 bytes are
    // used, 4 remain and a request for 5 can't be met. The empty pattern accepts whatever is
    // printed.
    EXPECT_EXIT(
        {
            unsigned char area[8];
            KorFileOutputBuffer buffer(area, 8);
            buffer.reserve(4, nullptr, nullptr);
            buffer.advance(4, 0);
            buffer.reserve(5, nullptr, nullptr);
        },
        testing::ExitedWithCode(2), "");
}

TEST(KorFileHeaderWords, NewestMatchAndReplaceInPlace)
{
    KorFileHeaderWords words;
    words.put("version=1");
    words.put("flag");
    words.put("format=1");
    words.put("version=2");
    // The second "version" takes over the slot of the first, so four puts leave three words in
    // their old order.
    ASSERT_EQ(words.words().size(), 3u);
    EXPECT_EQ(words.words()[0], "version=2");
    EXPECT_STREQ(words.value("version"), "2");
    // A word without '=' has an empty value, which differs from the null of an absent word. Names
    // must match in full, so "vers" doesn't find "version".
    EXPECT_STREQ(words.value("flag"), "");
    EXPECT_EQ(words.value("vers"), nullptr);
    EXPECT_EQ(words.value("missing"), nullptr);
}

} // namespace
