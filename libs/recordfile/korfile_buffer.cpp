/*
 * Holds the header word list and the byte buffers beneath the record readers and writers. Both
 * directions work in two steps: reserve gives a pointer to bytes that can be read or filled, and
 * advance moves the position by the bytes and bits used. Input buffers refill from memory, a
 * stream or a descriptor through readSource; output buffers empty themselves through flushData and
 * writeSink. A pointer from reserve is good until the next reserve or flush, which may move or
 * replace the array. Output failures are kept in m_failed and reported by finish, which has to be
 * called before the buffer is destroyed.
 */
#include <recordfile/korfile_buffer.h>

#include <recordfile/korfile_services.h>

#include <platform/dw_files.h>
#include <platform/dw_savefile.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <unistd.h>

// ---- header words

namespace {
bool nameMatches(const std::string& word, const char* name, std::size_t nameLength)
{
    // The name must be the whole word or be followed by =, so the name ab matches ab and ab=1 but
    // not abc=1.
    return word.compare(0, nameLength, name) == 0 && (word.size() == nameLength || word[nameLength] == '=');
}
} // namespace

const std::string* KorFileHeaderWords::find(const char* name) const
{
    const std::size_t n = std::strlen(name);
    // Searches from the back, so the last of several words with one name counts. The pointer
    // refers into the list and does not outlast a change to it.
    for (auto it = m_words.rbegin(); it != m_words.rend(); ++it)
        if (nameMatches(*it, name, n))
            return &*it;
    return nullptr;
}

const char* KorFileHeaderWords::value(const char* name) const
{
    const std::string* word = find(name);
    if (!word)
        return nullptr;
    const std::size_t n = std::strlen(name);
    // A word without = gives an empty value, which callers can tell from the null of a missing
    // word. The + 1 steps over the = sign.
    return word->size() == n ? "" : word->c_str() + n + 1;
}

void KorFileHeaderWords::put(const std::string& word)
{
    // Without = in the word, substr takes all of it as the name. A match is replaced where it
    // stands, so x=2 takes the place of x=1 or of a bare x, and the order of the words is kept.
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    for (auto it = m_words.rbegin(); it != m_words.rend(); ++it)
        if (nameMatches(*it, name.c_str(), name.size())) {
            *it = word;
            return;
        }
    m_words.push_back(word);
}

// ---- input

KorFileInputBase::~KorFileInputBase() = default;

int32_t KorFileInputBase::streamKind(int32_t* headerConsumed)
{
    if (!m_headerScanned) {
        // Set before the scan, so that a call made from within parseHeader does not start another
        // one.
        m_headerScanned = 1;
        parseHeader();
    }
    if (headerConsumed)
        *headerConsumed = m_headerConsumed;
    return m_kind;
}

KorFileInputBuffer::KorFileInputBuffer(const char* text)
    : m_data(reinterpret_cast<const unsigned char*>(text)), m_length(text ? int64_t(std::strlen(text)) : 0)
{
}

KorFileInputBuffer::KorFileInputBuffer(const void* data, int64_t length)
    : m_data(static_cast<const unsigned char*>(data)), m_length(data ? length : 0)
{
}

const unsigned char* KorFileInputBuffer::reserve(int64_t, int64_t* available, int32_t* bitOffset)
{
    // Memory cannot be refilled, so the requested count is ignored and the caller has to look at
    // available. At the end the result is null with 0 bytes.
    const int64_t held = m_length - m_position;
    if (available)
        *available = held > 0 ? held : 0;
    if (bitOffset)
        *bitOffset = m_bitOffset;
    lastBitOffset = m_bitOffset;
    lastReserved = held > 0 ? m_data + m_position : nullptr;
    return lastReserved;
}

int32_t KorFileInputBuffer::advance(int64_t bytes, int64_t bits)
{
    int64_t total = int64_t(m_bitOffset) + bits;
    // Rounds down for negative totals too, which keeps the bit offset in 0 to 7. Offset 3 moved by
    // -5 bits gives total -2, byteMove -1 and a new offset of 6.
    int64_t byteMove = total >= 0 ? total / 8 : -((-total + 7) / 8);
    m_bitOffset = int32_t(total - byteMove * 8);
    m_position += bytes + byteMove;
    // A move beyond either end stops at that end, on a byte boundary.
    if (m_position < 0) {
        m_position = 0;
        m_bitOffset = 0;
    } else if (m_position > m_length) {
        m_position = m_length;
        m_bitOffset = 0;
    }
    lastBitOffset = m_bitOffset;
    return m_bitOffset;
}

KorFileReadBuffer::KorFileReadBuffer(int32_t capacity)
    : KorFileInputBuffer(nullptr, 0), m_capacity(capacity < 256 ? 256 : capacity)
{
    m_array = new unsigned char[m_capacity];
    m_data = m_array;
}

KorFileReadBuffer::~KorFileReadBuffer()
{
    delete[] m_array;
}

const unsigned char* KorFileReadBuffer::reserve(int64_t n, int64_t* available, int32_t* bitOffset)
{
    // Requests beyond this stay partial; no reader asks for more than a
    // text chunk at a time.
    if (n > (int64_t(1) << 29))
        n = int64_t(1) << 29;
    // A source may deliver less than asked for, so this repeats until n bytes are held or the
    // source ends.
    while (!m_endOfSource && m_length - m_position < n) {
        const int64_t held = m_length - m_position;
        if (m_capacity < 2 * n) {
            int64_t capacity = m_capacity;
            // n is at most 2^29 here, so the doubling starts from less than 2^30 and its result
            // still fits the 32-bit m_capacity.
            while (capacity < 2 * n)
                capacity *= 2;
            auto* array = new unsigned char[capacity];
            std::memcpy(array, m_array + m_position, size_t(held));
            delete[] m_array;
            m_array = array;
            m_capacity = int32_t(capacity);
        } else if (m_position > 0) {
            // The unread bytes move to the front to make room behind them. The areas may overlap,
            // hence memmove.
            std::memmove(m_array, m_array + m_position, size_t(held));
        }
        m_data = m_array;
        m_position = 0;
        m_length = held;
        // Fewer than n bytes are held and the capacity is at least 2 * n, so there is room for
        // more than n bytes and readSource is not asked for zero.
        const int64_t got = readSource(m_array + m_length, m_capacity - m_length);
        // An error is treated like the end of the data. The flag stays set, so the source is not
        // asked again.
        if (got <= 0)
            m_endOfSource = 1;
        else
            m_length += got;
    }
    return KorFileInputBuffer::reserve(n, available, bitOffset);
}

KorFileInputStream::KorFileInputStream(std::istream* stream, int32_t capacity)
    : KorFileReadBuffer(capacity), m_stream(stream)
{
}

int64_t KorFileInputStream::readSource(unsigned char* destination, int64_t room)
{
    if (!m_stream || !m_stream->good())
        return 0;
    // A short read sets the stream's fail state but still delivers bytes, which gcount reports;
    // the next call then returns 0.
    m_stream->read(reinterpret_cast<char*>(destination), room);
    return m_stream->gcount();
}

KorFileInputStream2::KorFileInputStream2(const char* path, int32_t capacity)
    : KorFileInputStream(nullptr, capacity), m_file(new DW_ifstream(path, std::ios::in | std::ios::binary))
{
    // The base is constructed before m_file exists, so it starts with a null stream and gets the
    // real one here.
    m_stream = m_file;
}

KorFileInputStream2::~KorFileInputStream2()
{
    delete m_file;
}

bool KorFileInputStream2::isOpen() const
{
    return m_file->is_open();
}

KorFileInputBufferFd::KorFileInputBufferFd(int descriptor, int32_t capacity)
    : KorFileReadBuffer(capacity), m_descriptor(descriptor)
{
}

int64_t KorFileInputBufferFd::readSource(unsigned char* destination, int64_t room)
{
    ssize_t r;
    // A read interrupted by a signal is repeated. Other errors return a negative count, which
    // reserve takes as the end.
    do
        r = ::read(m_descriptor, destination, size_t(room));
    while (r < 0 && errno == EINTR);
    return r;
}

// ---- output

KorFileOutputBase::~KorFileOutputBase() = default;

void KorFileOutputBase::writeBytes(const void* data, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (length > 0) {
        // Pieces of at most 4096 bytes keep the request to reserve small whatever the length. The
        // bit offset is not asked for, so this is meant for a position on a byte boundary.
        const int32_t want = length > 4096 ? 4096 : int32_t(length);
        int32_t available = 0;
        unsigned char* out = reserve(want, &available, nullptr);
        const int32_t n = available < want ? available : want;
        std::memcpy(out, p, size_t(n));
        advance(n, 0);
        p += n;
        length -= size_t(n);
    }
}

bool KorFileOutputBase::finish()
{
    // Flushing comes first, because a failure on the last bytes shows only then.
    flush();
    return !m_failed;
}

KorFileOutputBuffer::KorFileOutputBuffer(void* data, int32_t capacity)
    : m_data(static_cast<unsigned char*>(data)), m_capacity(capacity)
{
}

unsigned char* KorFileOutputBuffer::reserve(int32_t n, int32_t* available, int32_t* bitOffset)
{
    // The memory is the caller's and cannot grow, so a request that does not fit ends in an error
    // exit instead of returning less than n bytes.
    if (freeBytes() < n)
        DW_exitWithLevel(2, 16, "KorFileOutputBuffer - Output buffer overflow.");
    if (available)
        *available = freeBytes();
    if (bitOffset)
        *bitOffset = m_bitOffset;
    lastReserved = m_data + m_position;
    lastBitOffset = m_bitOffset;
    return lastReserved;
}

int32_t KorFileOutputBuffer::advance(int32_t bytes, int32_t bits)
{
    int32_t total = m_bitOffset + bits;
    int32_t byteMove = total >= 0 ? total / 8 : -((-total + 7) / 8);
    m_bitOffset = total - byteMove * 8;
    m_position += bytes + byteMove;
    // Only the lower end is checked; callers must not advance beyond what reserve made available.
    if (m_position < 0) {
        m_position = 0;
        m_bitOffset = 0;
    }
    lastBitOffset = m_bitOffset;
    return m_bitOffset;
}

void KorFileOutputBuffer::flush()
{
    // A byte that is partly filled counts as a whole one from here on, so that it is written out
    // with the rest.
    if (m_bitOffset) {
        ++m_position;
        m_bitOffset = 0;
    }
    flushData();
}

void KorFileOutputBuffer::flushData() {}

namespace {
int32_t powerOfTwoAtLeast(int64_t n)
{
    // The result is at least 256: 300 gives 512, and 8192 stays 8192.
    int64_t c = 256;
    while (c < n)
        c *= 2;
    return int32_t(c);
}
} // namespace

KorFileWriteBuffer::KorFileWriteBuffer(int32_t capacity)
{
    m_capacity = powerOfTwoAtLeast(capacity);
    m_data = new unsigned char[m_capacity];
}

KorFileWriteBuffer::~KorFileWriteBuffer()
{
    // Does not flush. The derived class and its writeSink are already gone at this point, so flush
    // or finish must have run before.
    delete[] m_data;
}

unsigned char* KorFileWriteBuffer::reserve(int32_t n, int32_t* available, int32_t* bitOffset)
{
    if (freeBytes() < n) {
        // Emptying the array is tried first; it grows only when its capacity is below twice the
        // request. With capacity 256 and n = 4096 the new array has 8192 bytes.
        if (m_position > 0)
            flushData();
        if (m_capacity < 2 * int64_t(n)) {
            const int32_t capacity = powerOfTwoAtLeast(2 * int64_t(n));
            auto* data = new unsigned char[capacity];
            // m_position is 0 by now, so what remains to copy is at most the one byte with pending
            // bits.
            std::memcpy(data, m_data, size_t(m_position + (m_bitOffset ? 1 : 0)));
            delete[] m_data;
            m_data = data;
            m_capacity = capacity;
        }
    }
    if (available)
        *available = freeBytes();
    if (bitOffset)
        *bitOffset = m_bitOffset;
    lastReserved = m_data + m_position;
    lastBitOffset = m_bitOffset;
    return lastReserved;
}

void KorFileWriteBuffer::flushData()
{
    writeSink(m_data, m_position);
    // Only whole bytes were written. The partly filled byte moves to the front with m_bitOffset
    // unchanged, so later bits continue in it.
    if (m_bitOffset)
        m_data[0] = m_data[m_position];
    m_position = 0;
}

KorFileOstreamBuffer::KorFileOstreamBuffer(std::ostream* stream, int32_t capacity)
    : KorFileWriteBuffer(capacity), m_stream(stream)
{
}

void KorFileOstreamBuffer::writeSink(const unsigned char* data, int32_t count)
{
    if (count <= 0)
        return;
    // Once the stream has failed, further bytes are dropped and the caller learns of it from
    // finish.
    if (!m_stream || m_stream->bad() || m_stream->fail()) {
        m_failed = true;
        return;
    }
    m_stream->write(reinterpret_cast<const char*>(data), count);
    if (!*m_stream)
        m_failed = true;
}

void KorFileOstreamBuffer::flush()
{
    KorFileOutputBuffer::flush();
    if (m_stream && !m_failed) {
        // The stream may hold bytes of its own, so some write errors appear only when it is
        // flushed.
        m_stream->flush();
        if (!*m_stream)
            m_failed = true;
    }
}

KorFileOstreamBuffer2::KorFileOstreamBuffer2(const char* path, int32_t capacity)
    : KorFileOstreamBuffer(nullptr, capacity), m_file(new DW_SaveFile(path))
{
    if (!m_file->isOpen()) {
        // The constructor reports nothing itself; with m_failed set, writeSink skips its writes
        // and finish returns false.
        m_failed = true;
        m_errorText = m_file->errorString();
    }
}

KorFileOstreamBuffer2::~KorFileOstreamBuffer2()
{
    // Neither flushes nor commits, so finish must have been called for the buffered bytes to reach
    // the file.
    delete m_file;
}

void KorFileOstreamBuffer2::writeSink(const unsigned char* data, int32_t count)
{
    // Stopping after the first failure also keeps its message in m_errorText.
    if (count <= 0 || m_failed)
        return;
    if (!m_file->write(data, static_cast<std::size_t>(count))) {
        m_failed = true;
        m_errorText = m_file->errorString();
    }
}

void KorFileOstreamBuffer2::flush()
{
    // Hands the bytes to the save file without committing it, so flushing midway does not complete
    // the file.
    KorFileOutputBuffer::flush();
}

bool KorFileOstreamBuffer2::finish()
{
    // The last bytes must reach the save file before the outcome is decided. After any failure the
    // file is discarded rather than committed incomplete, and true is returned only when the
    // commit itself succeeded.
    flush();
    if (m_failed) {
        m_file->discard();
        return false;
    }
    if (!m_file->commit()) {
        m_failed = true;
        m_errorText = m_file->errorString();
    }
    return !m_failed;
}
