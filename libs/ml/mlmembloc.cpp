/*
 * Grows a byte buffer in whole blocks and hands out element addresses, which hold only until a
 * later growth moves the buffer.
 */
#include <ml/mlmembloc.h>

#include <cstring>
#include <new>

MLMemBloc::MLMemBloc(int elementSize, int blockSize)
    : m_elementSize(elementSize > 0 ? elementSize : 1), m_blockSize(blockSize > 0 ? blockSize : 1)
{
}

MLMemBloc::~MLMemBloc() { delete[] m_data; }

void MLMemBloc::resize(int n)
{
    if (n < 0)
        n = 0;
    const long long needed = (long long)n * m_elementSize;
    if (needed > m_capacity) {
        // Rounds up to blocks, which are counted in bytes: 10 elements of 12 bytes with a block
        // size of 50 need 120 and get 150.
        const long long blocks = (needed + m_blockSize - 1) / m_blockSize;
        const long long bytes = blocks * m_blockSize;
        if (bytes > 0x7FFFFFFF)
            throw std::bad_alloc();
        unsigned char* grown = new unsigned char[bytes];
        // Copies the old elements only; m_count still holds the old count.
        if (m_data)
            std::memcpy(grown, m_data, size_t(m_count) * m_elementSize);
        delete[] m_data;
        m_data = grown;
        m_capacity = int(bytes);
    }
    m_count = n;
}

void* MLMemBloc::append()
{
    resize(m_count + 1);
    return at(m_count - 1);
}
